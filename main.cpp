#include "catalogue/frmMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamsor Velloy"));
    QApplication::setApplicationName(QStringLiteral("Ravelune"));
    frmMain w;
    // The load handler reads the command line and shows the window.
    w.Form_Load(QApplication::arguments().mid(1).join(u' '));
    return app.exec();
}
