// The new-database window and the store contents view.
#include "DialogFixture.h"

#include "dialogs/frmCF.h"
#include "dialogs/frmNew.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class NewDatabase : public DialogTest {
protected:
    // Counts only visible frmNew children, because a closed window stays a child of the main
    // window until its deferred deletion runs.
    QList<frmNew *> windows() const
    {
        QList<frmNew *> out;
        for (frmNew *n : w->findChildren<frmNew *>())
            if (n->isVisible())
                out << n;
        return out;
    }
    // Deletions of closed windows happen on the next event pass.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(NewDatabase, ANewDatabaseShowsTheWindowWithItsText)
{
    w->NewFile();
    // The size check comes before front(), so an empty list stops the test instead of reading past
    // its end.
    ASSERT_EQ(windows().size(), 1);
    frmNew *n = windows().front();
    EXPECT_EQ(n->windowTitle(), "New Database");
    EXPECT_EQ(n->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(n->lblInfo->text(), "\r\n     Use this dialog box to set up the new database.\r\n\r\n"
                                  "     You can set the description and search for MP3 files to add.");
    EXPECT_TRUE(n->cmdClose->isDefault());

    // Esc closes it.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(n, &key);
    // After the deletion pass, the check over all children, not only visible ones, shows the
    // window was destroyed and not just hidden.
    settle();
    EXPECT_TRUE(windows().isEmpty());
    EXPECT_TRUE(w->findChildren<frmNew *>().isEmpty());
}

TEST_F(NewDatabase, TheFirstStartUpGreetsWithTheWindowOverTheMainWindow)
{
    // With the store emptied, Form_Load with an empty path must show the main window and also put
    // the new-database window on top as the active modal widget.
    settings.values.clear();
    w->Form_Load(QString());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), windows().front());
    EXPECT_EQ(value(QStringLiteral("Title")), "New Database 1");
}

TEST_F(NewDatabase, OpenCancelledClosesItAndKeepsTheNewDatabase)
{
    w->NewFile();
    // The title is read before the open, so the test can show that a cancelled chooser leaves it
    // as it was.
    const QString title = value(QStringLiteral("Title"));
    prompts.answerOpenFile(QString());
    windows().front()->cmdOpen->click();
    settle();
    EXPECT_TRUE(w->findChildren<frmNew *>().isEmpty());
    EXPECT_EQ(value(QStringLiteral("Title")), title);
    EXPECT_TRUE(w->CurFile.isEmpty());
}

TEST_F(NewDatabase, AFailedOpenShowsAnotherWindowOverTheNextNewDatabase)
{
    w->NewFile();
    frmNew *first = windows().front();
    const QString bad = path(QStringLiteral("bad.rld"));
    // Plain text in the chosen file makes the open fail.
    writeFile(bad, "not a database at all");
    prompts.answerOpenFile(bad);
    // The failure's message, whatever its words.
    prompts.answerMessage(MsgAnswer::OK);
    first->cmdOpen->click();
    settle();
    const QList<frmNew *> now = windows();
    ASSERT_EQ(now.size(), 1);
    // A different object from the first means the first was closed and a fresh window came with
    // the next new database.
    EXPECT_NE(now.front(), first);
    EXPECT_TRUE(w->CurFile.isEmpty());
    EXPECT_TRUE(value(QStringLiteral("Title")).startsWith(QStringLiteral("New Database ")));
}

TEST_F(NewDatabase, ItsCommandsLeaveItOpen)
{
    w->NewFile();
    frmNew *n = windows().front();
    prompts.answerInput(QStringLiteral("First"));
    n->cmdAAdd->click();
    prompts.answerInput(QStringLiteral("Second"));
    n->cmdAAdd->click();
    EXPECT_EQ(w->lvArtist.count(), 2);
    EXPECT_TRUE(n->isVisible());

    prompts.answerInput(QStringLiteral("My Music"));
    n->cmdDescription->click();
    EXPECT_EQ(value(QStringLiteral("Title")), "My Music");
    EXPECT_TRUE(n->isVisible());

    QString scan;
    // A zero-delay timer fires inside the modal loop that cmdFindMusic starts; frmNew is itself
    // application-modal, hence the check for some other modal window.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != n) {
            scan = modal->objectName();
            modal->close();
        }
    });
    n->cmdFindMusic->click();
    EXPECT_EQ(scan, "frmFindMP3s");
    EXPECT_TRUE(n->isVisible());
    n->cmdClose->click();
    EXPECT_FALSE(n->isVisible());
}

TEST_F(NewDatabase, TheStoreViewShowsIdsAndTheWholeStore)
{
    {
        // Built in its own scope with no artist chosen, so both ids are empty.
        frmCF v(*w);
        EXPECT_EQ(v.windowTitle(), "Configuration File Contents (First 32K of Data Only)");
        EXPECT_EQ(v.lblAIDTID->text(), "AID, TID: , ");
        EXPECT_TRUE(v.txtCF->isReadOnly());
    }
    const QString aid = artist(QStringLiteral("Singer"));
    track(aid, QStringLiteral("Song"));
    w->Aid = aid;
    w->Tid = QStringLiteral("1");
    // Past the caption's 32K: shown whole.
    w->CF.SetValue(QStringLiteral("Long"), QString(40000, u'x') + QStringLiteral("end"));
    frmCF v(*w);
    EXPECT_EQ(v.lblAIDTID->text(), "AID, TID: " + aid + ", 1");
    EXPECT_EQ(v.txtCF->toPlainText(), QString::fromUtf8(w->CF.GetText()));
    EXPECT_TRUE(v.txtCF->toPlainText().contains(QStringLiteral("xend")));
}

TEST_F(NewDatabase, TheMenuCommandsOpenTheirWindowsModal)
{
    // Member-function pointers let one loop drive each menu command, which blocks in its dialog's
    // modal loop until the timer closes that dialog.
    const struct {
        void (frmMain::*command)();
        const char *window;
    } cases[] = {{&frmMain::mnuOptions_Click, "frmOptions"}, {&frmMain::mnuFileCF_Click, "frmCF"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        ((*w).*c.command)();
        EXPECT_EQ(opened, QLatin1String(c.window));
    }
    // Closing the options wrote them.
    EXPECT_EQ(settings.get(QStringLiteral("BGPic")), "2");
}

} // namespace
