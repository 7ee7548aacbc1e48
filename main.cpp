#include "catalogue/Program.h"
#include "catalogue/frmMain.h"
#include "platform/EndSignals.h"

#include <QApplication>

int main(int argc, char **argv)
{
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
