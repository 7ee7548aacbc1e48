#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Play lengths of music files.
//
// MP3 files are measured here from their first MPEG audio frame (and a
// Xing/Info block when the frame carries one); every other file goes to the
// media length service. Nothing is cached: each call measures again.
//
// Every function has a second form that measures an object lying inside a
// bigger file (an embedded track in the database copy) as the byte range
// [offset, offset + length) of that file, read where it lies: nothing is
// copied. Such an object has no name of its own, so its kind is given by the
// extension `ext` it would be extracted with ("mp3", "wma", ...).
//
// A third form measures a byte range of a MediaSource: a file opened once
// for many such measurements (the database copy while the track list is
// filled), so that each range costs only the reads of its own bytes.

// A file opened once for reading byte ranges of it. Reads are positional
// (no shared file position), so one source serves several threads at once.
class MediaSource {
public:
    explicit MediaSource(const QString &path);
    ~MediaSource();
    MediaSource(const MediaSource &) = delete;
    MediaSource &operator=(const MediaSource &) = delete;

    const QString &path() const { return m_path; }
    // Whether path names a regular file, and its length in bytes then.
    bool isFile() const { return m_isFile; }
    quint64 size() const { return m_size; }
    // Whether the file is open for reading (a regular file that could be read).
    bool isOpen() const { return m_fd >= 0; }
    // Whether [offset, offset + length) lies inside the file.
    bool contains(quint64 offset, quint64 length) const
    {
        return m_isFile && offset <= m_size && length <= m_size - offset;
    }
    // Up to n bytes from pos into buf: the count read (short only at the end
    // of the file), -1 when the file is not open or the read fails.
    qint64 readAt(quint64 pos, char *buf, qint64 n) const;

private:
    QString m_path;
    int m_fd = -1;
    bool m_isFile = false;
    quint64 m_size = 0;
};

// The play length of the file FN: whole minutes, ":", the remaining seconds
// as two digits ("0:59", "4:10", "62:05"); "?" when it cannot be found. A
// name ending in ".mp3" (any case) is measured by getMP3Duration, any other
// by MP3PL.
QString num2time(const QString &FN);
QString num2time(const QString &path, quint64 offset, quint64 length, const QString &ext);
QString num2time(const MediaSource &src, quint64 offset, quint64 length, const QString &ext);

// The duration in seconds of an MP3 file; 0 when it cannot be read.
double getMP3Duration(const QString &strFilename);
double getMP3Duration(const QString &path, quint64 offset, quint64 length);
double getMP3Duration(const MediaSource &src, quint64 offset, quint64 length);

// The media length service: the length of a media file in milliseconds as
// decimal text, or a text with no number ("") when the file cannot be
// measured.
QString MP3PL(const QString &FN);
QString MP3PL(const QString &path, quint64 offset, quint64 length, const QString &ext);
QString MP3PL(const MediaSource &src, quint64 offset, quint64 length, const QString &ext);

// The play length of a track's music reference, the same text num2time gives
// for the file GetObject would make of it: a linked file where it lies, a
// pending copy in its temporary file, an embedded object as its byte range
// of CurTFile. An empty reference, a malformed one and a range that is not
// inside CurTFile give "?".
QString num2timeRef(const QString &ref, const QString &CurTFile);
// The same with the database copy already open as `CurT` (its path is
// CurTFile); linked and pending files are opened by name as above.
QString num2timeRef(const QString &ref, const MediaSource &CurT);

// The play lengths of many references, each the text num2timeRef gives for
// it, in the same order. CurTFile is opened once for all embedded objects,
// the MP3 measurements are spread over several threads, and the other kinds
// are measured on helper threads only, never on the calling thread.
QStringList num2timeRefs(const QStringList &refs, const QString &CurTFile);
