#include "search/SearchFiles.h"
#include "catalogue/store/FileOps.h"
#include "catalogue/MainCore.h"
#include "catalogue/store/PWAD.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace searchfiles {

namespace {

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

[[noreturn]] void badFile(const QString &path, const QString &what)
{
    throw RvError(RvError::BadFileFormat, QStringLiteral("Bad file format: '%1' %2").arg(path, what));
}

const char *const kLumps[] = {"TRACK", "GENRE", "DATE", "FILENAME", "LYRICS", "NOTES", "CASE"};

} // namespace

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

void RefuseHeldFile(const QString &target, const QString &held)
{
    if (held.isEmpty())
        return;
    // stat follows links, so a link to the database is the database.
    if (sameFile(target, held))
        throw RvError(RvError::PermissionDenied, QStringLiteral("Permission denied"));
}

void CopyFiles(const QStringList &cells, const QString &f, bool lnk, const QString &held)
{
    const PWAD files;
    for (const QString &p : cells) {
        const QString name = FileNamePart(p);
        if (lnk) {
            if (p == Embedded || p.isEmpty())
                continue;
            const QString link = f + u'/' + name + QStringLiteral(".lnk");
            RefuseHeldFile(link, held);
            // The new link is made beside the old one and renamed over it.
            const QString tmp = fileops::createBeside(link);
            QFile::remove(tmp);
            if (!QFile::link(environment::expand(p), tmp))
                throw RvError(RvError::PathFileAccess, QStringLiteral("Path/File access error"));
            if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(link).constData()) != 0) {
                QFile::remove(tmp);
                throw RvError(RvError::PathFileAccess, QStringLiteral("Path/File access error"));
            }
            continue;
        }
        if (p.isEmpty() || p == Embedded || !files.FileExists(p))
            continue;
        const QString target = f + u'/' + name;
        // A file copied onto itself (its own folder, or a link to it) would
        // be emptied before it is read.
        if (sameFile(p, target))
            continue;
        RefuseHeldFile(target, held);
        fileops::copyAtomically(p, target);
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
        w.SetLumpField(MainCore::TextBytes(data[i]), 5, i + 1);
    }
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
        v[i] = MainCore::BytesText(r.ReadLumpByName(path, QString::fromLatin1(kLumps[i])));
    SavedSearch s;
    bool ok = false;
    const int genre = v[1].toInt(&ok);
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
