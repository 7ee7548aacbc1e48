#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// Reads the 128-byte ID3v1 trailer an MP3 file may end with:
//
//   offset  width  field
//     0       3    "TAG" (case counts)
//     3      30    title
//    33      30    artist
//    63      30    album
//    93       4    year
//    97      29    comment (byte 126, the track number of the 1.1 form, is not read)
//   127       1    genre number 0-255
//
// Text fields are one byte per character in Windows-1252; blanks are trimmed
// from both ends first, then every NUL is dropped wherever it stands. A read
// that finds no tag (no such regular file, a hidden one, a name not ending
// ".mp3" in any case, fewer than 128 bytes, no "TAG", a file that cannot be
// opened or read) leaves the reader answering nothing. Nothing is ever
// written to a file.
class clsID3 {
public:
    // The values of one tag as read, before any getter's test.
    struct Fields {
        QString title, artist, album, year, comment;
        int genre = 0;
    };
    // One read of path's tag, with the tests of setFilename; nothing when the
    // file has none. For a caller that uses the values at once (the scan),
    // which the getters would otherwise test the file for again each.
    static std::optional<Fields> read(const QString &path);

    // True after a read that found a tag.
    bool isActive = false;

    // Reads the tag of path: the only operation that touches a file.
    void setFilename(const QString &path);
    // The file whose tag the values come from; "" after a failed read.
    QString Filename() const { return m_filename; }

    // The held values while Filename() names an existing file at the moment
    // of the call; otherwise "" (genre 0).
    QString Title() const;
    QString Artist() const;
    QString Album() const;
    QString Year() const;
    QString Comment() const;
    int genre() const;

    // In memory only, and only while Filename() exists: the text is cut or
    // NUL-padded to its field's width; a genre outside 0-255 becomes 255.
    void setTitle(const QString &v);
    void setArtist(const QString &v);
    void setAlbum(const QString &v);
    void setYear(const QString &v);
    void setComment(const QString &v);
    void setGenre(int v);

    // Windows-1252 bytes as text, one character per byte.
    static QString decode(const QByteArray &bytes);
    // The existence test of reads and getters: a regular file that is not
    // hidden; an empty name never counts.
    static bool exists(const QString &path);

private:
    bool live() const { return exists(m_filename); }
    void put(QString &field, int offset, int width, const QString &v);

    QString m_filename;
    QString m_title, m_artist, m_album, m_year, m_comment;
    int m_genre = 13;
    QString m_trailer = QString(128, QChar(0));
};
