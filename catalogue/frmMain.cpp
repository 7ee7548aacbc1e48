#include "catalogue/frmMain.h"

#include <QSplitter>

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    auto *split = new QSplitter(this);
    lvArtistView = new ListView(&lvArtist, split);
    lvArtistView->setObjectName(QStringLiteral("lvArtist"));
    lvTrackView = new ListView(&lvTrack, split);
    lvTrackView->setObjectName(QStringLiteral("lvTrack"));
    setCentralWidget(split);
    setWindowTitle(QStringLiteral("Ravelune"));
    resize(800, 600);
}

frmMain::~frmMain() = default;
