// The main window's side of the search window: loading it, showing it,
// unloading it and asking it for the next result to play.
#include "catalogue/frmMain.h"
#include "platform/WindowPlace.h"
#include "search/frmBOO.h"
#include "search/frmSearch.h"

#include <QApplication>
#include <QLineEdit>

frmSearch *frmMain::SearchWindow()
{
    if (!m_search)
        m_search = new frmSearch(*this);
    return m_search;
}

bool frmMain::SearchLoaded() const { return !m_search.isNull(); }

void frmMain::ShowSearchWindow()
{
    // A window loaded hidden earlier names the batches and artists of now.
    if (m_search)
        m_search->FillCombos();
    frmSearch *w = SearchWindow();
    windowplace::placeOnOpener(w, this);
    w->show();
    w->raise();
    w->activateWindow();
}

void frmMain::SearchAsked(int playBatch, bool quick)
{
    const bool loaded = SearchLoaded();
    mnuSearch_Click();
    if (loaded && m_search && SearchLocked)
        m_search->MainAsks(playBatch, quick, txtQSearch->text());
}

void frmMain::UnloadSearch()
{
    if (m_search)
        m_search->close();
}

void frmMain::SearchPlayer(bool Randomly, bool FromTop)
{
    if (!m_search) {
        PlayMode = 0;
        return;
    }
    m_search->Player(Randomly, FromTop);
}

void frmMain::StatsToSearch()
{
    SearchWindow()->mnuSearchStats_Click();
    mnuSearch_Click();
}

void frmMain::ShowBatchChooser()
{
    frmBOO chooser(*this);
    // Shown while a database opens, the chooser still has the normal pointer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    chooser.exec();
    QApplication::restoreOverrideCursor();
}
