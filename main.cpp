/*
 * Answers terminal requests without starting the GUI; otherwise runs the main window inside a
 * QApplication and returns its code.
 */
#include "catalogue/Program.h"
#include "catalogue/frmMain.h"
#include "platform/EndSignals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Answered on the terminal before any window, or display, is needed.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const TerminalAsk ask = terminalAsk(args); ask != TerminalAsk::None) {
        std::fputs(terminalText(ask).toLocal8Bit().constData(), stdout);
        // The exit code is 1 when the text could not be flushed.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // The inner scope destroys the window and the application before EndSignals::endAsCaught runs.
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Tamsor Velloy"));
        QApplication::setApplicationName(QStringLiteral("Ravelune"));
        frmMain w;
        rc = runProgram(app, w);
    }
    EndSignals::endAsCaught();
    return rc;
}
