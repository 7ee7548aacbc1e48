#pragma once
#include "catalogue/ListView.h"
#include "catalogue/ReportList.h"

#include <QWidget>

class frmMain;

// The track picker "Add Tracks to Search": the artists of the open database
// and, for the chosen one, its tracks; a double click on a track appends it
// to the search window's results. Modeless tool window owned by the main
// window, filled once when it loads.
class frmT2S : public QWidget {
    Q_OBJECT
public:
    explicit frmT2S(frmMain &main);
    ~frmT2S() override;

    frmMain &MainWindow;
    ReportList lvA, lvT;
    ListView *lvAView = nullptr, *lvTView = nullptr;
    // Sub-items: lvA 1 Tracks, 2 Artist ID, 3 Added; lvT 1 Track ID, 2 Added.
    static constexpr int AITracks = 1, AIAID = 2, AIAdded = 3, TITID = 1, TIAdded = 2;
    // The design size in twips; the lists follow Form_Resize.
    static constexpr int kWidth = 10896, kHeight = 4332;

    void Form_Load();
    void Form_Resize();
    // Fills lvT with the tracks of the current lvA row.
    void lvA_ItemClick();
    // Appends the current lvT track, with the artist lvT was filled for.
    void lvT_DblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_aid, m_artist, m_artistAdded;   // the artist lvT holds the tracks of
    bool m_loading = false;
    bool m_currentChanged = false;            // the current lvA row changed since the last press
};
