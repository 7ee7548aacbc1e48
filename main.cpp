#include "catalogue/frmMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamsor Velloy"));
    QApplication::setApplicationName(QStringLiteral("Ravelune"));
    frmMain w;
    w.show();
    return app.exec();
}
