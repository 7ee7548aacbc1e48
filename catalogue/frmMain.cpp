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
    // The list hooks filter events of views that go with the window; they
    // go first, while this is still a whole frmMain.
    delete findChild<QObject *>(QStringLiteral("ListHooks"), Qt::FindDirectChildrenOnly);
}
