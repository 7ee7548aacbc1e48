// Every command that writes over a file keeps the file's owner, group and
// mode, whoever saves it: the report, a saved search, a playlist, the
// statistics, an exported resource, a copied file and a stored text.
#include "search/SearchFixture.h"
#include "search/SearchFiles.h"

#include "catalogue/store/ConfigFile.h"
#include "catalogue/store/FileOps.h"
#include "dialogs/ResourceList.h"
#include "platform/Errors.h"
#include "report/ReportWriter.h"

#include "support/OddFiles.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Users of a group that shares a folder; only root can act as them.
constexpr uid_t kOwner = 4251, kMember = 4252, kOutsider = 4254;
constexpr gid_t kGroup = 4253;

const QByteArray kOld("the file as it was");

class WrittenFilesTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        s.Form_Load(0, QString());
        QStringList row = s.ResultRow(a1, QStringLiteral("1"));
        row[s.SIFilename] = path(QStringLiteral("lovely.mp3"));
        s.AppendRows({row});
    }

    static QByteArray emptyStats()
    {
        ConfigFile cf;
        cf.SetValue(QStringLiteral("Lines"), 0);
        return cf.GetText();
    }

    // A command of the search window that asks where to save and shows its
    // failure, which is thrown here.
    std::function<void(const QString &)> command(void (SearchCore::*click)())
    {
        return [this, click](const QString &target) {
            const qsizetype before = prompts.records().size();
            prompts.answerSaveFile(target);
            prompts.answerMessage(MsgAnswer::OK);
            (s.*click)();
            if (prompts.records().size() > before + 1)
                throw std::runtime_error(prompts.last().text.toStdString());
        };
    }

    struct Writer {
        const char *name;
        const char *file;
        std::function<void(const QString &target)> write;
        QByteArray old = kOld; // the file's content before
    };

    // Each writer puts its content in the place of target; a failure
    // throws (a command that shows its failure has it thrown here).
    std::vector<Writer> writers()
    {
        return {
            {"the report", "Report.htm",
             [this](const QString &target) {
                 ReportOptions o;
                 o.APicture = o.TPicture = o.Lyrics = o.Notes = false;
                 ReportWriter(
                     m, &m.statsTable.lvStats, o, [](QString &t, bool) { return t; },
                     [](const QString &f) { return QFileInfo(f).isDir(); })
                     .write(target);
             }},
            {"a saved search", "search.rls", command(&SearchCore::mnuFileExport_Click)},
            {"a playlist", "list.m3u", command(&SearchCore::mnuFileM3U_Click)},
            {"the statistics", "Stats.dat",
             [this](const QString &target) {
                 QString folder = QFileInfo(target).absolutePath() + u'/';
                 m.statsTable.LoadCF(folder);
                 m.statsTable.lvStats.addRow({QString(), QString(), QStringLiteral("Alpha"), QStringLiteral("Lovely Day")});
                 if (!m.statsTable.Form_Unload())
                     throw std::runtime_error(m.statsTable.writeProblem().toStdString());
             },
             emptyStats()},
            {"an exported resource", "notes.txt",
             [this](const QString &target) {
                 prompts.answerSaveFile(target);
                 ResourceList(m).Export({QStringLiteral("Notes for Lovely Day"),
                                         QStringLiteral("Etxt|") + path(QStringLiteral("notes.txt")), QStringLiteral("LN")});
             }},
            {"a copied file", "copy.mp3",
             [this](const QString &target) { fileops::copyAtomically(path(QStringLiteral("lovely.mp3")), target); }},
            {"a stored text", "store.dat",
             [](const QString &target) {
                 ConfigFile cf;
                 cf.SetValue(QStringLiteral("Lines"), 1);
                 cf.SaveToFile(target);
             }},
        };
    }
};

} // namespace

// A file of another owner, shared by a group: root keeps its owner and
// group, a member of the group keeps the group (only root may give the file
// away) and someone outside the group is refused, the file as it was and
// nothing left beside it. Without root: the saver's own file keeps its mode.
TEST_F(WrittenFilesTest, WritersKeepTheOwnerGroupAndModeOfTheFile)
{
    const bool root = ::geteuid() == 0;
    const OtherUser self = thisUser();
    const OtherUser member{kMember, kMember, {kGroup}};
    const OtherUser outsider{kOutsider, kOutsider, {}};
    struct Case {
        const char *name;
        bool rootOnly;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const OtherUser *saver;
        bool written;
        uid_t ownerAfter;
    };
    const Case cases[] = {
        {"the saver's own file", false, self.uid, self.gid, 0640, nullptr, true, self.uid},
        {"a group's file saved by root", true, kOwner, kGroup, 0664, nullptr, true, kOwner},
        {"a group's file saved by a member who is not its owner", true, kOwner, kGroup, 0664, &member, true, kMember},
        {"a group's file saved by someone outside the group", true, kOwner, kGroup, 0664, &outsider, false, kOwner},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootOnly && !root)
            continue; // only root can act as the users of a group
        for (const Writer &w : writers()) {
            SCOPED_TRACE(w.name);
            const QString folder = path(QStringLiteral("case%1").arg(i++));
            QDir().mkdir(folder);
            openToOthers(folder);
            give(folder, self.uid, self.gid, 0777);
            const QString target = folder + u'/' + QLatin1String(w.file);
            writeFile(target, w.old);
            give(target, c.owner, c.group, c.mode);
            const ChildEnd end = inChild(
                [&](QString &said) {
                    try {
                        w.write(target);
                    } catch (const RvError &e) {
                        said = e.text();
                        return 1;
                    } catch (const std::exception &e) {
                        said = QString::fromStdString(e.what()); // what a command showed or noted
                        return 1;
                    }
                    return 0;
                },
                c.saver);
            const Kept after = keptOf(target);
            EXPECT_EQ(after.uid, c.ownerAfter);
            EXPECT_EQ(after.gid, c.group);
            EXPECT_EQ(after.mode, c.mode);
            if (c.written) {
                EXPECT_EQ(end.rc, 0) << end.said.toStdString();
                EXPECT_NE(readFile(target), w.old);
            } else {
                EXPECT_EQ(end.rc, 1);
                EXPECT_TRUE(end.said.contains(QStringLiteral("Cannot give the new file the group of"))
                            && end.said.contains(QStringLiteral(", 70")))
                    << end.said.toStdString();
                EXPECT_EQ(readFile(target), w.old);
            }
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{QLatin1String(w.file)});
        }
    }
}
