#include "catalogue/Program.h"
#include "catalogue/frmMain.h"
#include "platform/EndSignals.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

int runProgram(QApplication &app, frmMain &w, const std::function<void()> &loaded)
{
    // Caught from the start; one that comes while the first database opens
    // ends the program once the load handler has returned.
    EndSignals ends;
    QObject::connect(&ends, &EndSignals::caught, &w, &frmMain::EndQuietly);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &w, &frmMain::commitData, Qt::DirectConnection);
    // The load handler reads the command line and shows the window.
    w.Form_Load(QApplication::arguments().mid(1).join(u' '));
    if (loaded)
        loaded();
    QTimer::singleShot(0, &w, [&w] { w.MainLoopLevel = 1; });
    return app.exec();
}
