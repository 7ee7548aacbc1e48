/*
 * Carries out the search window's file work: reading a stored file-name cell, joining paths into
 * M3U text, choosing a staging folder, copying or linking result files into a folder, and writing
 * and reading saved searches as seven named lumps. CopyFiles walks the rows in order and remembers
 * each target it wrote. It asks the caller's AskClash only about names it did not write itself,
 * and hands each copy to place, which writes beside the target and renames it in. RefuseHeldFile
 * runs before each write, so a target that is the held file ends in an error, and a failed write
 * removes its temporary file before the RvError goes on.
 */
#include "search/SearchFiles.h"
#include "catalogue/store/FileOps.h"
#include "catalogue/CatalogueData.h"
#include "catalogue/store/PWAD.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace searchfiles {

namespace {

// True when stat, following links, finds both paths on the same device and inode, so two names or
// a link reach one file; false when either cannot be read, as for a target not made yet.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Any entry at path: a file, a folder, a link that leads nowhere.
bool entryExists(const QString &path)
{
    struct stat st {};
    // lstat does not follow the link, so a link that leads nowhere still counts as a taken name.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// True only when link is itself a symbolic link whose target reads back as the absolute path of
// target; a link by another path to the same file does not count.
bool linksTo(const QString &link, const QString &target)
{
    const QFileInfo fi(link);
    return fi.isSymLink() && QFile::symLinkTarget(link) == QFileInfo(target).absoluteFilePath();
}

// "song.mp3" as "song (k).mp3"; a name with no extension gets " (k)" at its end.
QString numberedName(const QString &path, int k)
{
    // A dot at the name's first place is no extension: '/m/.cfg' has slash 2 and dot 3, fails dot
    // > slash + 1 and becomes '/m/.cfg (2)', while '/m/song.mp3' becomes '/m/song (2).mp3'.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString n = QStringLiteral(" (%1)").arg(k);
    return dot > slash + 1 ? path.left(dot) + n + path.mid(dot) : path + n;
}

[[noreturn]] void accessError()
{
    throw RvError(RvError::PathFileAccess, QStringLiteral("Path/File access error"));
}

// Renames from to the name to unless an entry of that name is there; false
// when one is, and nothing is renamed.
bool renameNew(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the check for a taken name and the rename one step, failing with
    // EEXIST instead of replacing.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // EINVAL or ENOSYS means this rename is not supported there, and the fallback below runs; any
    // other error is thrown.
    if (errno != EINVAL && errno != ENOSYS)
        accessError();
    // A file system without that rename: a new hard link fails on a taken
    // name, and where there are none, the name is looked at first.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    if (errno == EEXIST || entryExists(to))
        return false;
    if (::rename(a.constData(), b.constData()) != 0)
        accessError();
    return true;
}

// Writes a copy of source (lnk: a symbolic link to it) beside dest and
// renames it to dest: over what is there when replace, else only onto a
// free name (false when it is taken, nothing left behind).
bool place(const QString &dest, const QString &source, bool lnk, bool replace)
{
    FileLock lock;
    // The temporary name sits in dest's folder, so the last step is a rename within that folder;
    // the lock lives until place returns.
    const QString tmp = fileops::createBeside(dest, lock);
    try {
        if (lnk) {
            // QFile::link does not write over an existing name, so the file createBeside made is
            // removed first.
            QFile::remove(tmp);
            if (!QFile::link(source, tmp))
                accessError();
        } else {
            fileops::copyFile(source, tmp);
            // The copy is synced before it takes dest's name, so the name is only given to data
            // already written.
            fileops::syncFile(tmp);
        }
        if (replace && !lnk) {
            fileops::replaceWith(tmp, dest);
            return true;
        }
        // A link that replaces goes by plain rename, which takes the place of whatever dest holds.
        if (replace) {
            if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(dest).constData()) != 0)
                accessError();
            return true;
        }
        if (!lnk) {
            // umask can be read only by setting it, so it is set back at once; the copy then gets
            // 0666 less the mask, e.g. 0644 under mask 022.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(QFile::encodeName(tmp).constData(), 0666 & ~mask);
        }
        if (renameNew(tmp, dest))
            return true;
        // The name was taken while copying: the temporary file goes, and the caller picks another
        // name.
        QFile::remove(tmp);
        return false;
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

[[noreturn]] void badFile(const QString &path, const QString &what)
{
    throw RvError(RvError::BadFileFormat, QStringLiteral("Bad file format: '%1' %2").arg(path, what));
}

// Lump names of a saved search; index i is the same field in WriteSavedSearch's data and in
// ReadSavedSearch's v.
const char *const kLumps[] = {"TRACK", "GENRE", "DATE", "FILENAME", "LYRICS", "NOTES", "CASE"};

} // namespace

// The first character says how to read the rest: after 'L' the rest is the path, 'E' or 'F' give
// the Embedded marker, and any other first character, or an empty cell, gives an empty result.
QString FN(const QString &srcFN)
{
    if (srcFN.isEmpty())
        return {};
    const QChar k = srcFN.at(0);
    if (k == u'L')
        return srcFN.mid(1);
    if (k == u'E' || k == u'F')
        return Embedded;
    return {};
}

QString FileNamePart(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// The paths are joined by CR LF with no line end after the last, Embedded cells left out; nullopt
// when nothing is left, so the caller can tell that case from a list of files.
std::optional<QByteArray> M3UText(const QStringList &cells)
{
    QByteArray text;
    bool any = false;
    for (const QString &p : cells) {
        if (p == Embedded)
            continue;
        if (any)
            text += "\r\n";
        text += QFile::encodeName(p);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return text;
}

QString StagingFolder()
{
    // With a user profile set, the folder follows its layout: a profile path holding 'documents
    // and settings' in any case takes the first folder, any other the second; without one, a
    // folder under the data folder is made when missing.
    const QString u = qEnvironmentVariable("USERPROFILE");
    if (!u.isEmpty()) {
        const QString low = u.toLower();
        if (low.contains(QLatin1String("/documents and settings/")) || low.contains(QLatin1String("\\documents and settings\\")))
            return u + QStringLiteral("/Local Settings/Application Data/Microsoft/CD Burning");
        return u + QStringLiteral("/AppData/Local/Microsoft/Windows/Burn/Burn");
    }
    const QString d = paths::join(paths::dataFolder(), QStringLiteral("CD Burning"));
    QDir().mkpath(d);
    return d;
}

// Nothing when held is empty; otherwise PermissionDenied is thrown when target already exists as
// the held file itself.
void RefuseHeldFile(const QString &target, const QString &held)
{
    if (held.isEmpty())
        return;
    // stat follows links, so a link to the database is the database.
    if (sameFile(target, held))
        throw RvError(RvError::PermissionDenied, QStringLiteral("Permission denied"));
}

void CopyFiles(const QVector<CopyRow> &rows, const QString &f, bool lnk, const QString &held, const AskClash &ask,
               CopyOutcome &out)
{
    const PWAD files;
    // What this command wrote, by target: the file it came from.
    QHash<QString, QString> written;
    std::optional<ClashChoice> forAll;
    for (const CopyRow &row : rows) {
        const QString &p = row.cell;
        const auto notDone = [&](const QString &why) { out.notDone << row.what + QStringLiteral(": ") + why; };
        if (p.isEmpty()) {
            notDone(QStringLiteral("it has no file"));
            continue;
        }
        if (p == Embedded) {
            notDone(QStringLiteral("its file is embedded in the database"));
            continue;
        }
        // Links take the path with its environment variables expanded and checked on disk; copies
        // are checked through the PWAD file lookup with the cell as it stands.
        const QString source = lnk ? environment::expand(p) : p;
        if (lnk ? !QFileInfo::exists(source) : !files.FileExists(source)) {
            notDone(QStringLiteral("file not found: '") + source + u'\'');
            continue;
        }
        // The target keeps only the file's own name, so results of one name from different folders
        // meet at one target; links get '.lnk' added.
        const QString target = f + u'/' + FileNamePart(p) + (lnk ? QStringLiteral(".lnk") : QString());
        const auto earlier = written.constFind(target);
        // A later row reaching a target already written from the same file (for copies, also by
        // another path to it) is reported, not written again.
        if (earlier != written.cend() && (*earlier == source || (!lnk && sameFile(*earlier, source)))) {
            notDone(QStringLiteral("the same file as another result"));
            continue;
        }
        // A file copied onto itself (its own folder, or a link to it) would
        // be emptied before it is read.
        if (lnk ? linksTo(target, source) : sameFile(source, target)) {
            // A link already pointing at the source does the job, so it counts as done.
            if (lnk)
                ++out.done;
            else
                notDone(QStringLiteral("it is already in that folder"));
            written.insert(target, source);
            continue;
        }
        RefuseHeldFile(target, held);

        bool replace = false, numbered = false;
        if (entryExists(target)) {
            // A name this command wrote itself is never overwritten or asked about: the row goes
            // to a numbered name.
            if (earlier != written.cend()) {
                numbered = true;
            } else {
                const ClashChoice c = forAll ? *forAll : ask(target, source);
                // A choice for all answers every later clash; Cancel is never kept and ends the
                // command, keeping the rows done so far.
                if (c.forAll && c.answer != ClashAnswer::Cancel)
                    forAll = c;
                if (c.answer == ClashAnswer::Cancel) {
                    out.cancelled = true;
                    return;
                }
                if (c.answer == ClashAnswer::Skip) {
                    notDone(QStringLiteral("a file of that name is already in the folder (skipped)"));
                    continue;
                }
                replace = c.answer == ClashAnswer::Replace;
                numbered = c.answer == ClashAnswer::KeepBoth;
            }
        }
        // k lives across tries, so the first numbered name is ' (2)', and when place finds a name
        // taken meanwhile the next try goes on past it, e.g. ' (3)'.
        for (int k = 1;;) {
            QString dest = target;
            if (numbered) {
                do
                    dest = numberedName(target, ++k);
                while (entryExists(dest) || written.contains(dest));
            }
            RefuseHeldFile(dest, held);
            // A new name is never placed over a file that came meanwhile:
            // that one is kept too.
            if (place(dest, source, lnk, replace)) {
                written.insert(dest, source);
                ++out.done;
                break;
            }
            // place returns false only when not replacing, so a lost name is tried again under a
            // number.
            numbered = true;
        }
    }
}

void WriteSavedSearch(const QString &path, const SavedSearch &s, const QString &held)
{
    RefuseHeldFile(path, held);
    PWAD w(RlsHeader);
    w.SetLumpField(qint64(7), 1, 0);
    const QString data[] = {s.track,    QString::number(s.genre), s.date, s.filename,
                            s.lyrics,   s.notes,                  QString::number(s.matchCase ? 1 : 0)};
    for (int i = 0; i < 7; ++i) {
        w.SetLumpField(QByteArray(kLumps[i]), 3, i + 1);
        w.SetLumpField(CatalogueData::TextBytes(data[i]), 5, i + 1);
    }
    // The archive goes to a temporary file beside the resolved target and is then swapped in; a
    // write that throws removes the temporary file.
    const QString dest = fileops::resolvedTarget(path);
    const QString tmp = fileops::createBeside(dest);
    try {
        w.WriteArchive(tmp);
        fileops::replaceWith(tmp, dest);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

SavedSearch ReadSavedSearch(const QString &path)
{
    PWAD r(RlsHeader);
    QString v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = CatalogueData::BytesText(r.ReadLumpByName(path, QString::fromLatin1(kLumps[i])));
    SavedSearch s;
    bool ok = false;
    const int genre = v[1].toInt(&ok);
    // Genre must be plain digits that fit in int and be at most 151, so '-1' and '152' are
    // refused; match case must be exactly '0' or '1'.
    if (!fmt::isDigits(v[1]) || !ok || genre > 151)
        badFile(path, QStringLiteral("has a genre out of range"));
    if (v[6] != QLatin1String("0") && v[6] != QLatin1String("1"))
        badFile(path, QStringLiteral("has a match-case value out of range"));
    s.track = v[0];
    s.genre = genre;
    s.date = v[2];
    s.filename = v[3];
    s.lyrics = v[4];
    s.notes = v[5];
    s.matchCase = v[6] == QLatin1String("1");
    return s;
}

} // namespace searchfiles
