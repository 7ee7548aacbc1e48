/*
 * Reads and writes the lump archives laid out in PWAD.h, and offers whole-file and byte-range
 * reads and private temporary files. Reads of a whole file or a range go through openRead, so a
 * pipe or device is refused, and every stored range passes checkRange before a byte of it is
 * taken. OpenArchive fills m_dir, which GetLumpField, LumpName and ReadLumpByName then serve; the
 * Set* methods build m_lumps, which WriteArchive turns into header, data and directory. Lumps
 * given as file ranges are read only when written, so their source files must still hold those
 * bytes then.
 */
#include "catalogue/store/PWAD.h"
#include "catalogue/store/FileOps.h"
#include "platform/Errors.h"
#include "platform/FreshMemory.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

[[noreturn]] void notArchive(const QString &path, const char *why)
{
    throw RvError(RvError::BadFileFormat,
                  QStringLiteral("The file '%1' is not a database Ravelune can read, or it is damaged (%2)").arg(path, QString::fromLatin1(why)));
}

// Picks the error by cause: a missing file first, then a permission failure, else the generic
// access error carrying Qt's message.
RvError openError(const QFile &f, const QString &named)
{
    const QString path = fileops::shownName(named);
    if (!QFileInfo::exists(path))
        return RvError(RvError::FileNotFound, QStringLiteral("File not found: '%1'").arg(path));
    if (f.error() == QFileDevice::PermissionsError)
        return RvError(RvError::PermissionDenied, QStringLiteral("Permission denied: '%1'").arg(path));
    return RvError(RvError::PathFileAccess, QStringLiteral("Path/File access error: '%1' (%2)").arg(path, f.errorString()));
}

// Whole-file readers go through the one opening that refuses a named pipe,
// a device or a folder without waiting on it.
void openRead(QFile &f, const QString &path)
{
    if (!f.open(fileops::openForReading(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw openError(f, path);
}

// Tested as length > size - offset, after offset > size, so large values cannot wrap: offset 10
// and length 2^64-5 would sum to 5 and pass, but here they fail.
void checkRange(const QFile &f, const QString &path, quint64 offset, quint64 length)
{
    const quint64 size = quint64(f.size());
    if (offset > size || length > size - offset)
        throw RvError(RvError::BadFileFormat,
                      QStringLiteral("The file '%3' is damaged: bytes %1 to %2 of a stored file lie past its end")
                          .arg(offset).arg(offset + length).arg(fileops::shownName(path)));
}

} // namespace

PWAD::PWAD(const QString &header, const QString &tempFolderName, const QString &tempBaseName)
    : m_header(header), m_tempFolder(tempFolderName), m_tempBase(tempBaseName)
{
}

bool PWAD::FileExists(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    // A folder counts as absent; any other existing entry, regular or not, counts as present.
    return fi.exists() && !fi.isDir();
}

QByteArray PWAD::ReadWholeFile(const QString &path) const
{
    QFile f(path);
    openRead(f, path);
    QByteArray data = f.readAll();
    // readAll hands back what it got without failing, so the error state is checked afterwards.
    if (f.error() != QFileDevice::NoError)
        throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error reading '%1'").arg(fileops::shownName(path)));
    return data;
}

QByteArray PWAD::ReadBytes(const QString &path, quint64 offset, quint64 length) const
{
    QFile f(path);
    openRead(f, path);
    checkRange(f, path, offset, length);
    if (!f.seek(qint64(offset)))
        throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error reading '%1'").arg(fileops::shownName(path)));
    QByteArray data(qsizetype(length), Qt::Uninitialized);
    freshmemory::populate(data.data(), size_t(length));
    // A file that shrank after checkRange gives a short read, which is an error rather than a
    // shorter result.
    if (quint64(f.read(data.data(), qint64(length))) != length)
        throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error reading '%1'").arg(fileops::shownName(path)));
    return data;
}

void PWAD::ReadBytes(const QString &path, quint64 offset, quint64 length, const QString &destPath) const
{
    {
        // Opened only to check the range and closed before copyRange opens the file itself;
        // copyRange raises its own error if the file ends sooner meanwhile.
        QFile f(path);
        openRead(f, path);
        checkRange(f, path, offset, length);
    }
    fileops::copyRange(path, offset, length, destPath);
}

QString PWAD::TempFolder() const { return paths::instanceTemp(m_tempFolder); }

QString PWAD::TempFileName()
{
    // The last name handed out comes back again while nothing exists there, so calls before the
    // caller creates the file do not use up names.
    if (!m_lastTemp.isEmpty() && !QFileInfo::exists(m_lastTemp))
        return m_lastTemp;
    const QString folder = TempFolder();
    QString p;
    do {
        p = tempCandidate(folder);
    } while (QFileInfo::exists(p));
    m_lastTemp = p;
    return p;
}

QString PWAD::tempCandidate(const QString &folder) const
{
    // The low 48 bits of a random number as 12 zero-padded hex digits: base "Ravelune" gives names
    // like "Ravelune00a3f1c9b2e4.tmp".
    return paths::join(folder, QStringLiteral("%1%2.tmp")
                                   .arg(m_tempBase)
                                   .arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QChar(u'0')));
}

int PWAD::CreateTempFile(QString &path)
{
    // The exclusive open is the test that the name is free: no look first.
    const QString folder = TempFolder();
    for (;;) {
        path = tempCandidate(folder);
        // O_EXCL makes the open fail with EEXIST when the name is taken, and the loop draws
        // another; any other failure returns -1 with errno for the caller.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

void PWAD::OpenArchive(const QString &path)
{
    // A failed open leaves no directory behind, not the previous archive's.
    m_dir.clear();
    QFile f(path);
    openRead(f, path);
    const quint64 size = quint64(f.size());
    // The head alone is 12 bytes: 4 of header text and 8 of directory offset.
    if (size < 12)
        notArchive(path, "too short");
    const QByteArray head = f.read(12);
    if (head.size() != 12)
        notArchive(path, "unreadable header");
    // The header text is cut or NUL-padded to exactly 4 bytes, just as WriteArchive writes it.
    if (head.left(4) != m_header.toLatin1().leftJustified(4, '\0', true))
        notArchive(path, "wrong header");
    const quint64 dirOffset = qFromLittleEndian<quint64>(head.constData() + 4);
    // The directory must start after the head and leave room for its 4-byte count; the subtraction
    // runs only once dirOffset <= size is known, so it cannot wrap.
    if (dirOffset < 12 || dirOffset > size || size - dirOffset < 4)
        notArchive(path, "directory past the end");
    if (!f.seek(qint64(dirOffset)))
        notArchive(path, "directory unreadable");
    const QByteArray countBytes = f.read(4);
    const quint32 count = qFromLittleEndian<quint32>(countBytes.constData());
    // Dividing the room left by 24 bytes per entry avoids multiplying count: 100 bytes after the
    // count allow 4 entries, so a count of 5 is refused before anything is allocated.
    if ((size - dirOffset - 4) / 24 < count)
        notArchive(path, "directory past the end");
    const QByteArray entries = f.read(qint64(count) * 24);
    if (quint64(entries.size()) != quint64(count) * 24)
        notArchive(path, "directory unreadable");
    QVector<DirEntry> dir;
    dir.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const char *e = entries.constData() + i * 24;
        DirEntry d;
        d.position = qFromLittleEndian<quint64>(e);
        d.size = qFromLittleEndian<quint64>(e + 8);
        // The name stops at its first NUL; 8 bytes without one are taken whole.
        d.name = QString::fromLatin1(e + 16, int(qstrnlen(e + 16, 8)));
        // Each lump must end at or before the directory; comparing size with dirOffset - position
        // keeps the sum from wrapping.
        if (d.position > dirOffset || d.size > dirOffset - d.position)
            notArchive(path, "lump past the end");
        dir.push_back(d);
    }
    // m_dir gets the entries only once all have passed, so a failure part way leaves it empty from
    // the clear above.
    m_dir = std::move(dir);
}

quint64 PWAD::GetLumpField(int field, int i) const
{
    // Lumps are numbered from 1: lump 1 is m_dir[0].
    if (i < 1 || i > m_dir.size())
        throw RvError(RvError::InvalidProcedureCall, QStringLiteral("Invalid procedure call (no lump %1)").arg(i));
    if (field == 1)
        return m_dir[i - 1].position;
    if (field == 2)
        return m_dir[i - 1].size;
    throw RvError(RvError::InvalidProcedureCall, QStringLiteral("Invalid procedure call (lump field %1)").arg(field));
}

// Unlike GetLumpField, a number out of range gives an empty name, not an error.
QString PWAD::LumpName(int i) const { return i >= 1 && i <= m_dir.size() ? m_dir[i - 1].name : QString(); }

QByteArray PWAD::ReadLumpByName(const QString &path, const QString &name)
{
    // The directory is read again on each call and replaces m_dir; names match without regard to
    // case and the first match wins.
    OpenArchive(path);
    for (const DirEntry &d : std::as_const(m_dir))
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return ReadBytes(path, d.position, d.size);
    throw RvError(RvError::BadFileFormat, QStringLiteral("Bad file format: '%1' has no lump %2").arg(path, name));
}

void PWAD::ClearLumps() { m_lumps.clear(); }

void PWAD::ensureLump(int i)
{
    if (i < 1)
        throw RvError(RvError::InvalidProcedureCall, QStringLiteral("Invalid procedure call (no lump %1)").arg(i));
    // The list only grows here; new lumps have no name, no data and no range.
    if (m_lumps.size() < i)
        m_lumps.resize(i);
}

void PWAD::SetLumpField(const QByteArray &value, int field, int i)
{
    ensureLump(i);
    Lump &l = m_lumps[i - 1];
    if (field == 3) {
        // Cut to 8 bytes, the width of the directory's name field.
        l.name = QString::fromLatin1(value.left(8));
    } else if (field == 5) {
        l.data = ByteRuns(value);
        // isRange looks only at file, so clearing it turns a range lump back into a data lump.
        l.file.clear();
    } else {
        throw RvError(RvError::InvalidProcedureCall, QStringLiteral("Invalid procedure call (lump field %1)").arg(field));
    }
}

void PWAD::SetLumpField(qint64 count, int field, int i)
{
    // Only field 1 with i 0 sets the count; resize drops lumps past count or appends empty ones.
    if (field != 1 || i != 0 || count < 0)
        throw RvError(RvError::InvalidProcedureCall, QStringLiteral("Invalid procedure call (lump field %1)").arg(field));
    m_lumps.resize(count);
}

void PWAD::SetLumpData(int i, ByteRuns data)
{
    ensureLump(i);
    Lump &l = m_lumps[i - 1];
    l.data = std::move(data);
    l.file.clear();
}

void PWAD::SetLumpFileRange(int i, const QString &path, quint64 offset, quint64 length)
{
    ensureLump(i);
    Lump &l = m_lumps[i - 1];
    // The range is not checked here; WriteArchive checks it against the file as it is at write
    // time.
    l.data = ByteRuns();
    l.file = path;
    l.offset = offset;
    l.length = length;
}

void PWAD::MoveLumpRanges(const QString &from, const QString &to)
{
    // Paths are compared as strings, so another spelling of the same file is not moved.
    for (Lump &l : m_lumps)
        if (l.isRange() && l.file == from)
            l.file = to;
}

quint64 PWAD::LumpDataSize(int i) const
{
    if (i < 1 || i > m_lumps.size())
        return 0;
    const Lump &l = m_lumps[i - 1];
    // A number out of range has size 0.
    return l.isRange() ? l.length : quint64(l.data.size());
}

void PWAD::WriteArchive(const QString &path, bool flushed) const
{
    // Every source range is checked before the target is replaced, so a
    // missing or shortened source leaves the old file as it was.
    for (const Lump &l : m_lumps) {
        if (!l.isRange())
            continue;
        QFile src(l.file);
        openRead(src, l.file);
        checkRange(src, l.file, l.offset, l.length);
    }
    QFile out(path);
    // Truncate empties the target as it opens, which is why every range was checked first.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw openError(out, path);
    // Every byte goes straight to the descriptor, none through a buffer of
    // the QFile, so the lumps' own bytes are written without a copy.
    const int fd = out.handle();
    auto put = [&](const char *p, qint64 n) {
        if (!fileops::appendBytes(fd, p, size_t(n)))
            throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error writing '%1'").arg(path));
    };
    // The directory offset is 12 plus every lump's size, known before any data is written: lumps
    // of 5 and 7 bytes put the directory at 24.
    quint64 total = 12;
    for (const Lump &l : m_lumps)
        total += l.isRange() ? l.length : quint64(l.data.size());
    char head[12] = {};
    const QByteArray h = m_header.toLatin1().leftJustified(4, '\0', true);
    memcpy(head, h.constData(), 4);
    qToLittleEndian<quint64>(total, head + 4);
    put(head, 12);

    // A 4-byte count then 24 bytes per lump, zero-filled so names shorter than 8 bytes end
    // NUL-padded.
    QByteArray dir(4 + 24 * m_lumps.size(), '\0');
    qToLittleEndian<quint32>(quint32(m_lumps.size()), dir.data());
    quint64 pos = 12;
    for (int i = 0; i < m_lumps.size(); ++i) {
        const Lump &l = m_lumps[i];
        quint64 len = 0;
        if (l.isRange()) {
            QFile src(l.file);
            // Opened and checked again, since the source may have changed since the first pass.
            openRead(src, l.file);
            checkRange(src, l.file, l.offset, l.length);
            // The bytes go file to file inside the kernel.
            fileops::appendRange(src.handle(), l.offset, l.length, fd, l.file, path, flushed);
            len = l.length;
        } else {
            l.data.forEachRun([&](const char *p, qsizetype n) { put(p, n); });
            len = quint64(l.data.size());
        }
        char *e = dir.data() + 4 + 24 * i;
        qToLittleEndian<quint64>(pos, e);
        qToLittleEndian<quint64>(len, e + 8);
        const QByteArray name = l.name.toLatin1().left(8);
        memcpy(e + 16, name.constData(), size_t(name.size()));
        // pos is where the next lump starts: 12 for the first, then 12 plus each length written.
        pos += len;
    }
    // The directory lands exactly at total, because pos advances by the same lengths summed into
    // total.
    put(dir.constData(), dir.size());
}
