#pragma once
#include <QByteArray>
#include <QString>

namespace velloy {

// Removes the first key named key (letter case and surrounding blanks
// ignored) from the first section named section of INI text, taking its
// whole line with the line end. Every other byte stays as it was. Answers
// whether anything was removed.
bool removeIniKey(QByteArray &text, const QString &section, const QString &key);

// The same on a file, written back only when something changed. A missing
// file, section or key changes nothing. Answers false when the file exists
// but cannot be read or written.
bool removeIniKeyFromFile(const QString &file, const QString &section, const QString &key);

} // namespace velloy
