#include "catalogue/CatalogueData.h"
#include "catalogue/store/Schema.h"
#include "catalogue/store/FileOps.h"
#include "catalogue/store/ObjectRef.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {
const QStringList kArtistHeaders{QStringLiteral("Artist"), QStringLiteral("Tracks"), QStringLiteral("Website"),
                                 QStringLiteral("Artist ID"), QStringLiteral("Added")};
const QStringList kTrackHeaders{QStringLiteral("Track"),  QStringLiteral("Filename"), QStringLiteral("Play Length"),
                                QStringLiteral("Genre"),  QStringLiteral("Date"),     QStringLiteral("Track ID"),
                                QStringLiteral("Added")};
} // namespace

CatalogueData::CatalogueData() : lvArtist(kArtistHeaders), lvTrack(kTrackHeaders)
{
    Files.SetValue(QStringLiteral("Files"), QStringLiteral("0"));
    lvArtist.indexColumn(SIAID);
    // Both lists show their rows by name, A to Z, until the user sorts them.
    lvArtist.setKeptSorted(true, 0, false);
    lvTrack.setKeptSorted(true, 0, false);
    lvArtist.setEditableColumn(0);
    lvTrack.setEditableColumn(0);
    lvArtist.setRightAligned(SIATracks);
    lvArtist.setRightAligned(SIAID);
    lvTrack.setRightAligned(SITPlayLength);
    lvTrack.setRightAligned(SITID);
}

CatalogueData::~CatalogueData() = default;

void CatalogueData::copyFileOver(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        throw RvError(RvError::FileNotFound, QStringLiteral("File not found: '%1'").arg(from));
    if (QFileInfo::exists(to) && !QFile::remove(to))
        throw RvError(RvError::PermissionDenied, QStringLiteral("Permission denied: '%1'").arg(to));
    // Only a regular file is copied: a named pipe or a device would hold
    // the program for ever or fill the disk.
    try {
        fileops::copyFile(from, to);
    } catch (...) {
        QFile::remove(to);
        throw;
    }
}

QString CatalogueData::extractFolder(const QString &TF, const ::PWAD &archive)
{
    return TF.isEmpty() ? archive.TempFolder() : TF;
}

QString CatalogueData::TrackAdd(const QString &ArtID, const QString &TrkName, const QString &FN, const QString &pic,
                             const QString &genre, const QString &Dte, const QString &Lyrics, const QString &Notes,
                             const QString &Added)
{
    const QString tid = CF.GetValue(schema::nextTid(ArtID));
    // Checked before anything changes: at the end of the range the track
    // is refused (Overflow) rather than given an id or position in use.
    const qint64 nextTid = fmt::nextId(fmt::parseCount(tid));
    const int row = lvArtist.find(SIAID, ArtID);
    const qint64 n = row >= 0 ? fmt::nextId(fmt::parseCount(lvArtist.text(row, SIATracks))) : 0;
    using schema::TrackField;
    if (row >= 0)
        lvArtist.setText(row, SIATracks, fmt::count(n));
    // Set in the order of their keys: the store finds each from the one
    // before in a few steps (a scan adds a track for every file).
    CF.SetValue(schema::track(ArtID, TrackField::Added, tid), Added);
    CF.SetValue(schema::track(ArtID, TrackField::Date, tid), Dte);
    if (!FN.isEmpty())
        CF.SetValue(schema::track(ArtID, TrackField::Filename, tid), FN);
    CF.SetValue(schema::track(ArtID, TrackField::Genre, tid), genre);
    CF.SetValue(schema::track(ArtID, TrackField::Lyrics, tid), Lyrics);
    CF.SetValue(schema::track(ArtID, TrackField::Notes, tid), Notes);
    CF.SetValue(schema::track(ArtID, TrackField::Picture, tid), pic);
    if (row >= 0)
        CF.SetValue(schema::trackAt(ArtID, n), tid);
    CF.SetValue(schema::track(ArtID, TrackField::Name, tid), TrkName);
    CF.SetValue(schema::nextTid(ArtID), nextTid);
    Changed = true;
    return tid;
}

QString CatalogueData::GetExt(const QString &src)
{
    const int dot = src.lastIndexOf(u'.');
    return dot < 0 ? src : src.mid(dot + 1);
}

QString CatalogueData::SafeExt(const QString &ext)
{
    if (ext.isEmpty())
        return QStringLiteral("bin");
    for (QChar c : ext)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return QStringLiteral("bin");
    return ext;
}

void CatalogueData::RegisterTemp(const QString &path)
{
    Files.Increment(QStringLiteral("Files"));
    Files.SetAt(QStringLiteral("Files"), QStringLiteral("File"), path);
}

void CatalogueData::SetObject(int Embed01, const QString &FilenamePicture, const QString &SrcFile)
{
    QString pos;
    SetObject(Embed01, FilenamePicture, SrcFile, pos);
}

void CatalogueData::SetObject(int Embed01, const QString &FilenamePicture, const QString &SrcFile, QString &pos)
{
    if (pos.isEmpty())
        pos = Tid;
    SetObjectAt(Aid + FilenamePicture + pos, Embed01, SrcFile);
}

void CatalogueData::SetObjectAt(const QString &key, int Embed01, const QString &SrcFile)
{
    if (Embed01 == 0) {
        CF.SetValue(key, SrcFile.isEmpty() ? QString() : QStringLiteral("L") + SrcFile);
    } else if (Embed01 == 1) {
        // The copy is made first: a failed copy leaves the old reference.
        const QString t = PWAD.TempFileName();
        copyFileOver(SrcFile, t);
        RegisterTemp(t);
        CF.SetValue(key, QStringLiteral("E") + SafeExt(GetExt(SrcFile)) + u'|' + t);
    }
}

void CatalogueData::SetLyricsNotes(const QString &srctxt, const QString &LyricsNotes)
{
    QString pos;
    SetLyricsNotes(srctxt, LyricsNotes, pos);
}

// The text of lyrics or notes into its temporary file fd, opened for path
// (-1 with errno when it could not be), with the plain calls: a scan writes
// one for every comment it meets.
static void writeText(const QString &path, int fd, const QByteArray &bytes)
{
    if (fd < 0) {
        const int err = errno;
        throw RvError(err == EACCES || err == EPERM ? RvError::PermissionDenied : RvError::PathFileAccess,
                      QStringLiteral("Path/File access error: '%1' (%2)").arg(path, qt_error_string(err)));
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const int err = done == bytes.size() ? 0 : errno;
    if (::close(fd) != 0 || err != 0 || done != bytes.size())
        throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error: '%1' (%2)").arg(path, qt_error_string(err ? err : errno)));
}

// A new temporary file holding bytes: its path.
static QString newTextFile(PWAD &archive, const QByteArray &bytes)
{
    QString t;
    const int fd = archive.CreateTempFile(t);
    writeText(t, fd, bytes);
    return t;
}

static QString pendingText(const QString &path) { return QStringLiteral("Etxt|") + path; }

void CatalogueData::SetLyricsNotes(const QString &srctxt, const QString &LyricsNotes, QString &pos)
{
    if (pos.isEmpty())
        pos = Tid;
    SetLyricsNotesAt(Aid + LyricsNotes + pos, srctxt);
}

void CatalogueData::SetLyricsNotesAt(const QString &key, const QString &srctxt)
{
    if (srctxt.isEmpty()) {
        CF.SetValue(key, QString());
        return;
    }
    const QString v = CF.GetValue(key);
    // A pending text file is reused only when it is one of ours: a catalogue
    // read from a file may name any path, and that file is never deleted or
    // overwritten.
    const ObjectRef r = ObjectRef::parse(v);
    QString t = r.kind == ObjectRef::Pending ? r.path : QString();
    const QByteArray bytes = TextBytes(srctxt);
    if (!t.isEmpty() && QFileInfo(QDir::cleanPath(t)).absolutePath() == PWAD.TempFolder()
        && !QFileInfo(t).isDir()) {
        // A held text's file is made here, never over a file that took the
        // name meanwhile, and registered now, as a new one is.
        const bool held = m_held.contains(t);
        if (!held)
            QFile::remove(t);
        writeText(t, ::open(QFile::encodeName(t).constData(), O_WRONLY | O_CREAT | (held ? O_EXCL : O_TRUNC) | O_CLOEXEC, 0666),
                  bytes);
        if (held) {
            m_held.remove(t);
            RegisterTemp(t);
        }
    } else {
        // Empty, missing, embedded or anything else: a new temporary file.
        t = newTextFile(PWAD, bytes);
        RegisterTemp(t);
    }
    CF.SetValue(key, pendingText(t));
}

QString CatalogueData::HoldText(const QByteArray &bytes) { return TextHolder(*this).hold(bytes); }

QString CatalogueData::TextHolder::hold(const QByteArray &bytes)
{
    // Held names are numbered for the whole program, in a form the archive's
    // random temporary names never take, so no two share a name and no other
    // temporary file of ours has it: the file system is asked only when a
    // file is made (O_EXCL), not for every comment of a scan.
    static std::atomic<quint64> next{0};
    if (m_prefix.isEmpty())
        m_prefix = paths::join(m_data.PWAD.TempFolder(), QStringLiteral("Ravelune-"));
    QString t = m_prefix % QString::number(++next) % QLatin1StringView(".tmp");
    m_data.m_held.insert(t, bytes);
    return t;
}

QByteArray CatalogueData::PendingBytes(const QString &path)
{
    const auto it = m_held.constFind(path);
    return it != m_held.constEnd() ? *it : PWAD.ReadWholeFile(path);
}

void CatalogueData::MakeHeldFile(const QString &path)
{
    const auto it = m_held.constFind(path);
    if (it == m_held.constEnd())
        return;
    writeText(path, ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666), *it);
    m_held.erase(it);
    RegisterTemp(path);
}

QString CatalogueData::NextTF(const QString &extension)
{
    const QString ext = SafeExt(extension);
    QString folder;
    try {
        folder = extractFolder(TF, PWAD);
    } catch (const std::exception &) {
        return QStringLiteral("Track0"); // the copy itself then fails and says why
    }
    auto file = [&](int n) { return paths::join(folder, QStringLiteral("Track%1.%2").arg(n).arg(ext)); };
    int n = 0;
    while (QFileInfo::exists(file(n)))
        ++n;
    if (n > 0 && QFileInfo::exists(file(n - 1)))
        QFile::remove(file(n - 1));
    if (QFileInfo::exists(file(n + 1)))
        QFile::remove(file(n + 1));
    return QStringLiteral("Track%1").arg(n);
}

QByteArray CatalogueData::TextBytes(const QString &text) { return text.toUtf8(); }

QString CatalogueData::BytesText(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes);
    if (dec.hasError())
        return QString::fromLatin1(bytes); // text from an older single-byte file
    return s;
}
