// Any bytes as the end of an MP3 file: the ID3v1 reader answers a tag or
// none, and never crashes or reads past the trailer.
#include "dialogs/clsID3.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QString scratchFile()
{
    // Static, so every input reuses one file in one folder for the whole run.
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("fuzz.mp3"));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray padded(const QByteArray &text, int width)
{
    QByteArray f = text.left(width);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = scratchFile();
    writeBytes(file, bytes);
    clsID3 id3;
    id3.setFilename(file);
    const QString all = id3.Title() + id3.Artist() + id3.Album() + id3.Year() + id3.Comment();
    // An ID3v1 tag holds three 30-character fields, a 4-character year and a comment of at most 29
    // characters: 30*3+4+29 = 123 in all. The genre must be between 0 and 255.
    if (all.size() > 30 * 3 + 4 + 29 || id3.genre() < 0 || id3.genre() > 255)
        __builtin_trap();
    if (id3.isActive) {
        // When a tag was found, the setters must clip. All the text, up to 123 characters, is cut
        // to a 30-character title, and genre+256 (256 to 511) is kept at 255.
        id3.setTitle(all);
        id3.setGenre(id3.genre() + 256);
        if (id3.Title().size() != 30 || id3.genre() != 255)
            __builtin_trap();
    }
    (void)clsID3::decode(bytes);
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    QDir().mkpath(dir);
    // 3 + 30 + 30 + 30 + 4 + 29 + 1 + 1 = 128 bytes, a full trailer.
    const QByteArray tag = "TAG" + padded("Title", 30) + padded("Artist", 30) + padded("Album", 30) +
                           padded("1999", 4) + padded("Comment", 29) + QByteArray(1, '\x05') +
                           QByteArray(1, '\x11');
    writeBytes(dir + QStringLiteral("/tagged"), QByteArray(200, '\xFF') + tag);
    writeBytes(dir + QStringLiteral("/exact"), tag);
    // One byte short of a full trailer.
    writeBytes(dir + QStringLiteral("/short"), tag.left(127));
    writeBytes(dir + QStringLiteral("/untagged"), QByteArray(300, '\x55'));
    writeBytes(dir + QStringLiteral("/high-bytes"), "TAG" + QByteArray(125, '\x9F'));
}
