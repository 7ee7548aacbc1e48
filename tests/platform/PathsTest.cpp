#include "platform/Errors.h"
#include "platform/Paths.h"

#include "support/Headless.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

TEST(Paths, JoinPutsOneSeparatorBetween)
{
    const struct {
        const char *a, *b, *joined;
    } cases[] = {
        {"/tmp", "Ravelune", "/tmp/Ravelune"},
        {"/tmp/", "Ravelune", "/tmp/Ravelune"},
        {"/tmp//", "Ravelune", "/tmp/Ravelune"},
        {"/tmp", "/Ravelune", "/tmp/Ravelune"},
        {"/tmp/", "/x/y.mp3", "/tmp/x/y.mp3"},
        {"/", "x", "/x"},
        {"", "x", "x"},
        {"rel", "x", "rel/x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::join(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), QString::fromLatin1(c.joined))
            << c.a << " + " << c.b;
    EXPECT_EQ(paths::separator(), QChar(u'/'));
}

namespace {

// Points TMPDIR at a folder of the test for its lifetime.
class TmpDirScope {
public:
    explicit TmpDirScope(const QString &dir) : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dir)); }
    ~TmpDirScope() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

QString userFolder(const QString &tmp, const QString &base)
{
    const QString p = paths::privateTemp(base); // the name as the function makes it
    return QDir(tmp).filePath(QFileInfo(p).fileName());
}

} // namespace

class PathsTemp : public Headless {};

TEST_F(PathsTemp, PrivateTempIsAFolderOfTheUserWithMode0700)
{
    const QString tmp = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    TmpDirScope scope(tmp + QStringLiteral("/"));
    EXPECT_EQ(paths::systemTemp(), tmp);

    const QString p = paths::privateTemp(QStringLiteral("Ravelune"));
    EXPECT_EQ(QFileInfo(p).absolutePath(), tmp);
    EXPECT_TRUE(QFileInfo(p).fileName().startsWith(QStringLiteral("Ravelune-")));
    EXPECT_GT(QFileInfo(p).fileName().size(), 9);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    // Again: the same folder; a too open one is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0755), 0);
    EXPECT_EQ(paths::privateTemp(QStringLiteral("Ravelune")), p);
    ASSERT_EQ(::lstat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PathsTemp, PrivateTempRefusesASymlinkOrAFile)
{
    const QString tmp = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    TmpDirScope scope(tmp);
    const QString link = userFolder(tmp, QStringLiteral("Linked"));
    ASSERT_TRUE(QDir().rmdir(link));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    const QString file = userFolder(tmp, QStringLiteral("Filed"));
    ASSERT_TRUE(QDir().rmdir(file));
    writeFile(file, "not a folder");

    for (const QString &base : {QStringLiteral("Linked"), QStringLiteral("Filed")}) {
        try {
            paths::privateTemp(base);
            ADD_FAILURE() << "no error for " << base.toStdString();
        } catch (const RvError &e) {
            EXPECT_EQ(e.number(), RvError::PermissionDenied) << base.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(file), QByteArray("not a folder"));

    // A temporary folder that does not exist is an error, not a crash.
    TmpDirScope missing(path(QStringLiteral("no/such/dir")));
    EXPECT_THROW(paths::privateTemp(QStringLiteral("Ravelune")), RvError);
}
