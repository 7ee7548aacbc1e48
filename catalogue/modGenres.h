#pragma once
#include <QString>
#include <QStringList>

// The ID3v1 genre table: 151 display names indexed by genre number.
namespace modGenres {
constexpr int GenreCount = 151;
}

// The display name of genre n (0 .. 150), otherwise the empty text.
QString GenreName(int n);

// GenreName(0) .. GenreName(150) in order: the entries of every genre list,
// so a list index is the genre number.
QStringList GenreList();
