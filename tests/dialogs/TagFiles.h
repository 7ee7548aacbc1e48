#pragma once
// Music files made on the spot: some audio-like bytes and, optionally, an
// ID3v1 trailer built field by field.
#include "support/Headless.h"

#include <QByteArray>
#include <QString>

struct Tag {
    QByteArray title, artist, album, year, comment;
    int genre = 0;
    char track = 0;   // byte 126
};

// One field: the bytes given, cut or NUL-padded to width.
inline QByteArray field(const QByteArray &bytes, int width)
{
    QByteArray f = bytes.left(width);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

inline QByteArray trailer(const Tag &t)
{
    QByteArray b = "TAG" + field(t.title, 30) + field(t.artist, 30) + field(t.album, 30) + field(t.year, 4) +
                   field(t.comment, 29);
    b.append(t.track);
    b.append(char(static_cast<unsigned char>(t.genre)));
    return b;
}

// A small file standing in for an MP3's audio, then the trailer if any.
inline QByteArray musicBytes(const Tag *t, int audio = 400)
{
    QByteArray b(audio, '\x55');
    b[0] = '\xFF';
    b[1] = '\xFB';
    if (t)
        b += trailer(*t);
    return b;
}
