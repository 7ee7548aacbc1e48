#include "catalogue/frmMain.h"
#include "platform/Prompts.h"
#include "platform/frmHelp.h"

#include <QFileInfo>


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
    frmHelp::installHelpKey();   // F1 in every window
    // File dialogs start in the open database's folder.
    setDialogFolderSource(this, [this] { return CurFile.isEmpty() ? QString() : QFileInfo(CurFile).absolutePath(); });
    resize(800, 600);
}

frmMain::~frmMain()
{
    clearDialogFolderSource(this);
    // The event filters read this window's controls: they go first, or the
    // events of controls being destroyed would reach controls already gone.
    delete findChild<QObject *>(QStringLiteral("ListHooks"), Qt::FindDirectChildrenOnly);
    delete m_hooks;
    m_hooks = nullptr;
}
