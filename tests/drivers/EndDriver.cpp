// The program as its end tests need it: started like the program on the
// database of its command line, it selects the first track of the first
// artist, counts a play of it and changes the title without saving, then
// runs the program's event loop. RAVELUNE_DRIVER_MODE picks what follows:
//   (unset)  "ready" is printed; the test sends the signal.
//   save     the database is saved and a SIGTERM raised in the middle of
//            the save.
//   dialog   a message box is up, modal, when "ready" is printed.
#include "catalogue/Program.h"
#include "catalogue/frmMain.h"
#include "platform/EndSignals.h"
#include "platform/Prompts.h"
#include "platform/Services.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The main window with a signal of its own raised while a save writes.
class DriverWindow : public frmMain {
public:
    bool raiseInSave = false;
    void PBChanged() override
    {
        frmMain::PBChanged();
        if (raiseInSave && PB.Visible) {
            raiseInSave = false;
            std::raise(SIGTERM);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Tamsor Velloy"));
        QApplication::setApplicationName(QStringLiteral("Ravelune"));
        const QByteArray mode = qgetenv("RAVELUNE_DRIVER_MODE");
        DriverWindow w;
        rc = runProgram(app, w, [&] {
            w.lvArtist.setCurrentRow(0);
            w.lvArtist_ItemClick();
            w.Aid = w.lvArtist.text(0, w.SIAID);
            w.lvTrack.setCurrentRow(0);
            w.Tid = w.lvTrack.text(0, w.SITID);
            w.CountPlay(w.SelectedPlay());
            w.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Changed title"));
            w.Changed = true;
            if (mode == "save") {
                QTimer::singleShot(0, &w, [&w] {
                    w.raiseInSave = true;
                    w.mnuSave_Click();
                    say(w.Changed ? "not saved" : "saved");
                });
            } else if (mode == "dialog") {
                QTimer::singleShot(0, &w, [] {
                    // Runs inside the message box's own loop.
                    QTimer::singleShot(0, [] { say("ready"); });
                    services::prompts().message(QStringLiteral("Waiting"), QStringLiteral("Driver"), MsgIcon::Information);
                    say("answered");
                });
            } else {
                say("ready");
            }
        });
    }
    EndSignals::endAsCaught();
    return rc;
}
