/*
 * Checks the help window frmHelp. Its page list must be exactly the .html files of the help
 * folder, with the main page first. Every page must be UTF-8, have a title, and link only to
 * listed pages. A window is mapped to its own page or its nearest parent's. F1, the contents list
 * and links inside pages must move the single help window between pages. HelpTest deletes any help
 * window a test leaves open, so the next test starts without one.
 */
#include "platform/frmHelp.h"
#include "support/Headless.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace {

QString sourceHelpFolder()
{
    // The help folder of the source tree, reached from the test data folder. It is listed directly
    // so that a page added there must also appear in frmHelp::pages().
    return QDir::cleanPath(QStringLiteral(RAVELUNE_TEST_DATA) + QStringLiteral("/../../resources/help"));
}

class HelpTest : public Headless {
protected:
    void TearDown() override
    {
        // frmHelp::current() is the open help window or null. Deleting it keeps one test's window
        // out of the next.
        if (frmHelp *h = frmHelp::current())
            delete h;
        Headless::TearDown();
    }
};

TEST_F(HelpTest, EveryFileOfTheHelpFolderIsAPage)
{
    // A page dropped into the folder is listed with no list to edit.
    QStringList files = QDir(sourceHelpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    QStringList listed = frmHelp::pages();
    // The main page must come first. After that, both lists are sorted so the comparison ignores
    // the order of the other pages.
    EXPECT_EQ(listed.value(0), frmHelp::MainPage);
    files.sort();
    listed.sort();
    EXPECT_EQ(listed, files);
}

TEST_F(HelpTest, EveryPageHasATitleAndItsLinksLeadToPages)
{
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList pages = frmHelp::pages();
    for (const QString &page : pages) {
        QFile f(frmHelp::Folder + u'/' + page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page.toStdString();
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        EXPECT_FALSE(utf8.hasError()) << page.toStdString() << " is not UTF-8";
        // The check relies on pageTitle giving back the page name when the page has no title, so
        // equality here means the title is missing.
        EXPECT_NE(frmHelp::pageTitle(page), page) << page.toStdString() << " has no title";
        for (auto it = href.globalMatch(text); it.hasNext();) {
            const QUrl link(it.next().captured(1));
            // Links that carry a scheme (web or mail addresses) are skipped. Every other link must
            // name a listed page, and only its path is compared, so any #fragment is ignored.
            if (!link.scheme().isEmpty())
                continue;   // a web address
            EXPECT_TRUE(pages.contains(link.path())) << page.toStdString() << " links to " << link.path().toStdString();
        }
    }
}

// inside has no name and child has a name with no page, so both climb to stats and get
// frmStats.html. stray has no parent to climb to, and null has nothing, so both fall back to the
// main page.
TEST_F(HelpTest, AWindowGetsItsOwnPageOrTheNearestOneUnderIt)
{
    QWidget stats;
    stats.setObjectName(QStringLiteral("frmStats"));
    QDialog child(&stats);   // a dialog of its own with no page
    child.setObjectName(QStringLiteral("frmNoPageYet"));
    QWidget stray;
    stray.setObjectName(QStringLiteral("frmNoPageYet"));
    // Owned by stats and deleted with it.
    QWidget *inside = new QWidget(&stats);

    const struct {
        const QWidget *window;
        const char *page;
    } cases[] = {
        {&stats, "frmStats.html"},
        {inside, "frmStats.html"},
        {&child, "frmStats.html"},
        {&stray, "frmMain.html"},
        {nullptr, "frmMain.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(frmHelp::pageFor(c.window), QString::fromLatin1(c.page))
            << (c.window ? c.window->objectName().toStdString() : "none");
}

TEST_F(HelpTest, F1OpensThePageOfTheWindowWithTheFocus)
{
    frmHelp::installHelpKey();
    QWidget stats;
    stats.setObjectName(QStringLiteral("frmStats"));
    stats.show();
    QApplication::setActiveWindow(&stats);
    QTest::keyClick(&stats, Qt::Key_F1);
    frmHelp *h = frmHelp::current();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->currentPage(), QStringLiteral("frmStats.html"));
    EXPECT_EQ(h->lstContents->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("frmStats.html"));
    EXPECT_FALSE(h->txtPage->toPlainText().isEmpty());

    // Shift+F1 is a command of the main window, not help.
    h->close();
    // Lets the close take effect before the window is activated again and Shift+F1 is sent.
    QApplication::processEvents();
    QApplication::setActiveWindow(&stats);
    QTest::keyClick(&stats, Qt::Key_F1, Qt::ShiftModifier);
    // A null here also shows that a closed help window no longer counts as current.
    EXPECT_EQ(frmHelp::current(), nullptr);
}

TEST_F(HelpTest, ContentsAndLinksMoveBetweenPages)
{
    frmHelp *h = frmHelp::showPage(frmHelp::MainPage);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->currentPage(), frmHelp::MainPage);
    EXPECT_EQ(h->lstContents->count(), frmHelp::pages().size());

    // A page of the list.
    const int row = int(frmHelp::pages().indexOf(QStringLiteral("SearchDatabase.html")));
    ASSERT_GE(row, 0);
    h->lstContents->setCurrentRow(row);
    EXPECT_EQ(h->currentPage(), QStringLiteral("SearchDatabase.html"));
    EXPECT_TRUE(h->windowTitle().startsWith(QStringLiteral("Search Database")));

    // A link inside a page; the list follows.
    h->txtPage->setSource(QUrl(QStringLiteral("frmStats.html")));
    EXPECT_EQ(h->currentPage(), QStringLiteral("frmStats.html"));
    EXPECT_EQ(h->lstContents->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("frmStats.html"));

    // An unknown page shows the main page.
    frmHelp::showPage(QStringLiteral("../secret.html"));
    EXPECT_EQ(h->currentPage(), frmHelp::MainPage);
}

TEST_F(HelpTest, UnderAModalDialogTheHelpTakesInput)
{
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("frmStats"));
    dlg.setModal(true);
    dlg.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dlg);
    // With the modal dialog active, the help window is parented to the dialog, which is what lets
    // it take input while the dialog blocks every other window.
    frmHelp *h = frmHelp::showContext();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->currentPage(), QStringLiteral("frmStats.html"));
    EXPECT_EQ(h->parentWidget(), &dlg);
    dlg.hide();
}

} // namespace
