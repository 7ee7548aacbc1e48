/*
 * Starts and runs the program around the main window. The end signals are caught and the desktop
 * session's save request is routed to the window. The load handler gets the command line and an
 * optional hook runs after it. Then the event loop runs. Separately, terminalAsk and terminalText
 * answer --help and --version.
 */
#include "catalogue/Program.h"
#include "catalogue/frmMain.h"
#include "platform/EndSignals.h"

#include "BuildInfo.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

int runProgram(QApplication &app, frmMain &w, const std::function<void()> &loaded)
{
    // Caught from the start; one that comes while the first database opens
    // ends the program once the load handler has returned.
    EndSignals ends;
    QObject::connect(&ends, &EndSignals::caught, &w, &frmMain::EndQuietly);
    // Direct, so the window saves inside the session manager's request rather than later from the
    // queue.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &w, &frmMain::commitData, Qt::DirectConnection);
    // The load handler reads the command line and shows the window.
    w.Form_Load(QApplication::arguments().mid(1).join(u' '));
    if (loaded)
        loaded();
    // A zero timer fires only once exec is handling events, so MainLoopLevel becomes 1 only inside
    // the running loop.
    QTimer::singleShot(0, &w, [&w] { w.MainLoopLevel = 1; });
    return app.exec();
}

TerminalAsk terminalAsk(const QStringList &args)
{
    for (const QString &a : args) {
        // The first of the two flags given decides: "--version --help" answers Version.
        if (a == QLatin1String("--help"))
            return TerminalAsk::Help;
        if (a == QLatin1String("--version"))
            return TerminalAsk::Version;
    }
    return TerminalAsk::None;
}

QString terminalText(TerminalAsk ask)
{
    switch (ask) {
    case TerminalAsk::Help:
        return QStringLiteral(
            "Usage: Ravelune [DATABASE] [/dev]\n"
            "Opens the music catalogue DATABASE (a .rld file). Without one, it opens the\n"
            "database open at the last close when the options say so, else a new one.\n"
            "\n"
            "  /dev       also offers File > Configuration File Contents...\n"
            "  --help     prints this text and ends\n"
            "  --version  prints the version and ends\n"
            "\n"
            "A database named like an option opens with its folder: Ravelune ./--help\n");
    case TerminalAsk::Version:
        return QStringLiteral("Ravelune " RAVELUNE_VERSION "\n");
    case TerminalAsk::None:
        break;
    }
    // None has no text, and an empty string comes back.
    return QString();
}
