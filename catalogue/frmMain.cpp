#include "catalogue/frmMain.h"


frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    Velloy = std::make_unique<VelloyControl>();
    lvArtistView = new ListView(&lvArtist, this);
    lvArtistView->setObjectName(QStringLiteral("lvArtist"));
    lvTrackView = new ListView(&lvTrack, this);
    lvTrackView->setObjectName(QStringLiteral("lvTrack"));
    buildWindow();   // the client area, menus, toolbar and panels (frmMain_Layout.cpp)
    hookLists();     // the lists' clicks, edits and menus (frmMain_Lists.cpp)
    setWindowTitle(QStringLiteral("Ravelune"));
    resize(800, 600);
}

frmMain::~frmMain()
{
    // The event filters read this window's controls: they go first, or the
    // events of controls being destroyed would reach controls already gone.
    delete findChild<QObject *>(QStringLiteral("ListHooks"), Qt::FindDirectChildrenOnly);
    delete m_hooks;
    m_hooks = nullptr;
}
