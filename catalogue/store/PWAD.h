#pragma once
#include "catalogue/store/ByteRuns.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Lump archives and a few file services.
//
// Layout of an archive: bytes 0-3 the header text; bytes 4-11 the offset of
// the directory, unsigned 64-bit little-endian; the lumps' data from byte 12
// back to back in lump order; then the directory: the lump count, unsigned
// 32-bit little-endian, and per lump its position and size (each unsigned
// 64-bit little-endian) and its name (8 bytes, NUL-padded).
//
// Failures (a missing or locked file, a file that is not an archive, a
// directory or lump that points past the end) raise RvError.
class PWAD {
public:
    PWAD(const QString &header = QStringLiteral("RVLD"), const QString &tempFolderName = QStringLiteral("Ravelune"),
         const QString &tempBaseName = QStringLiteral("Ravelune"));

    // Per-instance settings.
    QString header() const { return m_header; }
    void setHeader(const QString &h) { m_header = h; }
    QString tempFolderName() const { return m_tempFolder; }
    void setTempFolderName(const QString &f) { m_tempFolder = f; }
    QString tempBaseName() const { return m_tempBase; }
    void setTempBaseName(const QString &b) { m_tempBase = b; }

    // File services.
    bool FileExists(const QString &path) const;
    QByteArray ReadWholeFile(const QString &path) const;
    QByteArray ReadBytes(const QString &path, quint64 offset, quint64 length) const;
    // The same bytes written to destPath, creating or replacing it; streamed.
    void ReadBytes(const QString &path, quint64 offset, quint64 length, const QString &destPath) const;
    // A path in the private temporary folder where no file exists yet; the
    // same path again until a file exists there.
    QString TempFileName();
    // A new empty file under a fresh name in that folder, made by this call
    // and open for writing: its descriptor (the caller closes it) and its
    // path in path; -1 with errno set when no file could be made there.
    int CreateTempFile(QString &path);
    // The folder TempFileName uses: this running instance's own folder
    // inside the private folder named by tempFolderName (created when missing).
    QString TempFolder() const;

    // Reading an archive's directory.
    void OpenArchive(const QString &path);
    int LumpCount() const { return int(m_dir.size()); }
    // field 1: byte position, field 2: size of lump i (1-based).
    quint64 GetLumpField(int field, int i) const;
    QString LumpName(int i) const;
    // The data of the named lump (first of that name) of the archive at path.
    QByteArray ReadLumpByName(const QString &path, const QString &name);

    // Building an archive.
    void ClearLumps();
    // field 3: the name, field 5: the data of lump i (1-based) of the list.
    void SetLumpField(const QByteArray &value, int field, int i);
    // field 1 with i 0: the number of lumps of the list.
    void SetLumpField(qint64 count, int field, int i);
    // The data of lump i as runs of shared buffers, written without joining them.
    void SetLumpData(int i, ByteRuns data);
    // The data of lump i as a byte range of another file, read at write time.
    void SetLumpFileRange(int i, const QString &path, quint64 offset, quint64 length);
    // Lumps that are ranges of the file from become the same ranges of to.
    void MoveLumpRanges(const QString &from, const QString &to);
    quint64 LumpDataSize(int i) const;
    // Writes header, lumps and directory to path, replacing it. flushed: the
    // caller flushes path to disk afterwards, so writing may start early.
    void WriteArchive(const QString &path, bool flushed = false) const;

    struct DirEntry {
        quint64 position = 0;
        quint64 size = 0;
        QString name;
    };

private:
    struct Lump {
        QString name;
        ByteRuns data;
        QString file;          // non-empty: data is a range of this file
        quint64 offset = 0;
        quint64 length = 0;
        bool isRange() const { return !file.isEmpty(); }
    };
    void ensureLump(int i);
    QString tempCandidate(const QString &folder) const;

    QString m_header, m_tempFolder, m_tempBase;
    QString m_lastTemp;
    QVector<DirEntry> m_dir;
    QVector<Lump> m_lumps;
};
