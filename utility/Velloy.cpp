/*
 * Implements the stateless members of Velloy with Qt's file, storage, icon, widget and process
 * classes. File and folder members first pass their path through existingFile or existingFolder,
 * which throw a Failure carrying the matching error number, so each of those members either
 * returns a value or throws. Date members go through created and dateOf, which cut times to whole
 * seconds. The text converters work by ordered whole-string replacements, and RemoveINIKey hands
 * its work to the INI helpers and ignores their answer.
 */
#include "utility/Velloy.h"
#include "utility/IniFile.h"
#include "utility/VelloyBuild.h"
#include "platform/Environment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QStorageInfo>
#include <QWidget>

namespace velloy {

namespace {

// The file of a file member: it must exist and be a file.
QFileInfo existingFile(const QString &path)
{
    QFileInfo fi(path);
    // The empty check comes first because QFileInfo of an empty path names no file, and
    // directories are refused, so only a path that exists as a non-folder gets through.
    if (path.isEmpty() || !fi.exists() || fi.isDir())
        throw Failure{FileNotFound, QStringLiteral("File not found")};
    return fi;
}

// The folder of a folder member: it must exist and be a folder.
QFileInfo existingFolder(const QString &path)
{
    QFileInfo fi(path);
    // A missing path and a path that is a file both fail here with PathNotFound.
    if (path.isEmpty() || !fi.isDir())
        throw Failure{PathNotFound, QStringLiteral("Path not found")};
    return fi;
}

// A file time as an automation date: local time, whole seconds.
QVariant dateOf(QDateTime t)
{
    // Rebuilding the time from hour, minute and second drops the milliseconds, so 10:15:30.750
    // becomes 10:15:30.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return QVariant(t);
}

// The creation time where the file system records one, else the time of
// the last change of the entry itself.
QDateTime created(const QFileInfo &fi)
{
    QDateTime t = fi.birthTime();
    // birthTime is invalid where the file system keeps no creation time, and the metadata change
    // time is then the fallback.
    if (!t.isValid())
        t = fi.metadataChangeTime();
    return t;
}

// A folder's short-name path. A path here is already its own short name, so
// this is the folder's absolute path as it stands.
QString shortFolderPath(const QFileInfo &folder)
{
    // Absolute path with native separators; no name shortening takes place.
    return QDir::toNativeSeparators(folder.absoluteFilePath());
}

void replaceAll(QString &s, QStringView from, QStringView to)
{
    // QString::replace works left to right on non-overlapping matches, which the callers' order of
    // replacements relies on.
    s.replace(from.toString(), to.toString(), Qt::CaseSensitive);
}

QWidget *needWindow(QWidget *frm)
{
    // A null window is reported with the same error number and text as an unset object reference.
    if (!frm)
        throw Failure{ObjectNotSet, QStringLiteral("Object variable or With block variable not set")};
    return frm;
}

QVariant shellIcon(const QString &fileName, bool small)
{
    // QFileIconProvider needs a GUI application, so a core-only application gets
    // InvalidProcedureCall rather than an icon.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw Failure{InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument")};
    QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(fileName));
    // Small icons are 16 by 16 pixels and big ones 32 by 32.
    const int size = small ? 16 : 32;
    const QPixmap pm = icon.pixmap(size, size);
    if (pm.isNull())
        return {};   // no picture
    return QVariant(pm);
}

} // namespace

QVariant Velloy::FExists(const QString &OrigFile) const
{
    const QFileInfo fi(OrigFile);
    // True only for an existing path that is not a folder; an empty path gives false without a
    // file system lookup.
    return QVariant(!OrigFile.isEmpty() && fi.exists() && !fi.isDir());
}

QVariant Velloy::DExists(const QString &OrigFile) const
{
    // Result codes: 0 when the path is empty or missing, 1 when its volume is known but not ready,
    // 2 when the volume is ready.
    qint16 state = 0;
    if (!OrigFile.isEmpty() && QFileInfo::exists(OrigFile)) {
        const QStorageInfo drive(OrigFile);
        if (drive.isValid()) {
            state = 1;
            if (drive.isReady())
                state = 2;
        }
    }
    return QVariant::fromValue<qint16>(state);
}

QVariant Velloy::DirExists(const QString &OrigFile) const
{
    return QVariant(!OrigFile.isEmpty() && QFileInfo(OrigFile).isDir());
}

QVariant Velloy::ColConv(const QString &Colour) const
{
    static const struct {
        const char *name;
        int number;
    } colours[] = {
        {"Black", 0x000000},   {"Maroon", 0x000080},  {"Green", 0x008000},   {"Olive", 0x008080},
        {"Navy", 0x800000},    {"Purple", 0x800080},  {"Teal", 0x808000},    {"Grey", 0x808080},
        {"Silver", 0xC0C0C0},  {"Red", 0x0000FF},     {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},    {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},    {"White", 0xFFFFFF},
    };
    // Matching is exact and case-sensitive, so "red" finds nothing; an unknown name gives an
    // invalid QVariant rather than an error.
    for (const auto &c : colours)
        if (Colour == QLatin1String(c.name))
            return QVariant(qint32(c.number));
    return {};
}

QVariant Velloy::ShortFileLocation(const QString &OrigFile) const
{
    const QFileInfo fi = existingFile(OrigFile);
    // The folder holding the file, in the same form as ShortFolder returns it.
    return QVariant(shortFolderPath(QFileInfo(fi.absolutePath())));
}

QVariant Velloy::ShortFile(const QString &OrigFile) const
{
    return QVariant(existingFile(OrigFile).fileName());
}

QVariant Velloy::ShortPath(const QString &OrigPath) const
{
    const QFileInfo fi = existingFile(OrigPath);
    const QString folder = shortFolderPath(QFileInfo(fi.absolutePath()));
    // A root folder ends with its separator already: join directly.
    if (folder.endsWith(QDir::separator()))
        return QVariant(folder + fi.fileName());
    return QVariant(folder + QDir::separator() + fi.fileName());
}

QVariant Velloy::Tamsor(const QString &Desc) const
{
    // Each answer is a build-time constant; descriptors are case-sensitive and any other text
    // gives an invalid QVariant.
    if (Desc == QLatin1String("SName"))
        return QVariant(QStringLiteral(VELLOY_MAKER_SURNAME));
    if (Desc == QLatin1String("MName"))
        return QVariant(QStringLiteral(VELLOY_MAKER_MIDDLE_NAME));
    if (Desc == QLatin1String("DOB"))
        return QVariant(QStringLiteral(VELLOY_MAKER_DOB));
    return {};
}

QVariant Velloy::RemoveINIKey(const QString &SectionName, const QString &Keyname, const QString &INIFile) const
{
    // Like the platform's profile writer, the outcome is not looked at.
    removeIniKeyFromFile(INIFile, SectionName, Keyname);
    return {};
}

// The file must exist, then its creation time (or metadata change time) is cut to whole seconds.
QVariant Velloy::FileCreated(const QString &File) const { return dateOf(created(existingFile(File))); }

QVariant Velloy::FileAccessed(const QString &File) const { return dateOf(existingFile(File).lastRead()); }

QVariant Velloy::FileModified(const QString &File) const { return dateOf(existingFile(File).lastModified()); }

QVariant Velloy::ShortFolder(const QString &OrigFolder) const
{
    return QVariant(shortFolderPath(existingFolder(OrigFolder)));
}

QVariant Velloy::FolderCreated(const QString &Folder) const { return dateOf(created(existingFolder(Folder))); }

QVariant Velloy::GetSmallIcon(const QString &FileName) const { return shellIcon(FileName, true); }

QVariant Velloy::GetBigIcon(const QString &FileName) const { return shellIcon(FileName, false); }

QVariant Velloy::TopMost(QWidget *frm, bool TopTF) const
{
    QWidget *w = needWindow(frm);
    // Only the layer changes: place and size are put back as they were, and
    // the window is shown without taking the focus.
    const QPoint place = w->pos();
    const QSize size = w->size();
    Qt::WindowFlags flags = w->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, TopTF);
    // setWindowFlags is only called when the stay-on-top flag really changes, since it hides the
    // widget and can lose its geometry; this is why the window is shown and moved back afterwards.
    if (flags != w->windowFlags())
        w->setWindowFlags(flags);
    const bool noActivate = w->testAttribute(Qt::WA_ShowWithoutActivating);
    // The caller's own attribute value is saved and put back, so only this one show skips
    // activation.
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // The window is shown even if it was hidden before the call.
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    w->move(place);
    w->resize(size);
    return {};
}

void Velloy::ShellAndWait(QWidget *frm, QString program_name) const
{
    QWidget *w = needWindow(frm);
    // splitCommand honours quotes, so "\"my tool\" -x" starts the program "my tool" with the
    // argument -x; an empty or blank command gives no words and so fails to start.
    QStringList words = QProcess::splitCommand(program_name);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    bool started = false;
    if (!words.isEmpty()) {
        const QString program = words.takeFirst();
        process.start(program, words);
        // A timeout of -1 waits without limit.
        started = process.waitForStarted(-1);
    }
    if (!started)
        throw Failure{StartTaskFailed, QStringLiteral("Error starting task")};

    w->setVisible(false);
    // Lets the hide take effect on screen before the blocking wait below stops event processing.
    QCoreApplication::processEvents();
    // A program that has already ended needs no wait; either way the window is shown again
    // afterwards.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    w->setVisible(true);
}

QString Velloy::PT2HTML(QString &PT, bool CreateBRs) const
{
    QString s = PT;
    // The ampersand goes first, so the ampersands of the entities added later are not escaped
    // again.
    replaceAll(s, u"&", u"&amp;");
    replaceAll(s, u">", u"&gt;");
    replaceAll(s, u"<", u"&lt;");
    replaceAll(s, u"\"", u"&quot;");
    replaceAll(s, u"  ", u"&nbsp; ");
    // The second pass handles odd runs: three spaces become "&nbsp;  " after the first pass and
    // "&nbsp;&nbsp; " after this one.
    replaceAll(s, u"  ", u"&nbsp; ");
    replaceAll(s, u"\t", u"&nbsp; &nbsp; ");
    if (CreateBRs)
        replaceAll(s, u"\r\n", u"<br>\r\n");
    // The converted text is written back into the argument as well as returned.
    PT = s;
    return s;
}

QString Velloy::HTML2PT(QString &HTML) const
{
    QString s = HTML;
    replaceAll(s, u"<BR>", u"\r\n");
    replaceAll(s, u"<br>", u"\r\n");
    replaceAll(s, u"&amp;", u"&");
    replaceAll(s, u"&gt;", u">");
    replaceAll(s, u"&lt;", u"<");
    replaceAll(s, u"&quot;", u"\"");
    // Each &nbsp; becomes one space, so the "&nbsp; &nbsp; " that PT2HTML makes from a tab comes
    // back as four spaces.
    replaceAll(s, u"&nbsp;", u" ");
    HTML = s;
    return s;
}

QString Velloy::Env2Str(const QString &EStr) const { return environment::expand(EStr); }

} // namespace velloy
