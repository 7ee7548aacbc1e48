#pragma once
#include "catalogue/ReportList.h"

#include <QDialog>

class frmMain;
class ListView;
class QGroupBox;
class QLabel;
class QPushButton;

// "Batches": lists every batch of the open database and creates, deletes,
// renames and reorders them; with a track selected in the main window also
// the batches holding it, adding it to one and taking it out of one or all.
// Modal; each change is written to the store at once. Row r of lvAll is the
// batch at position r + 1 while the window is open.
class frmBatchT : public QDialog {
    Q_OBJECT
public:
    explicit frmBatchT(frmMain &main);

    // Column numbers of both lists (column 0 is the batch name).
    static constexpr int SITracks = 1, SIBID = 2, SIAdded = 3;

    ReportList lvAll, lvBatch;
    QGroupBox *fraAll = nullptr, *fraBC = nullptr;
    ListView *lvAllView = nullptr, *lvBatchView = nullptr;
    QPushButton *cmdUp = nullptr, *cmdDown = nullptr, *cmdAdd = nullptr, *cmdNewB = nullptr, *cmdDelB = nullptr,
                *cmdRemove = nullptr, *cmdRemAll = nullptr;
    QLabel *lblSel = nullptr;

    void Form_Load();
    void cmdAdd_Click();
    void cmdNewB_Click();
    void cmdDelB_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdRemove_Click();
    void cmdRemAll_Click();
    // The move-button rule for the current row of lvAll.
    void lvAll_ItemClick();
    // F2 starts the in-place edit of the current row.
    void lvAll_KeyDown(int key);
    // An in-place edit of row's name ended with NewString.
    void lvAll_AfterLabelEdit(int row, const QString &NewString);
    void lvbatchpop();
    void RemBatch(const QString &bid);
    void Right2Left();

    // The full layout (a track selected at load) or the compact one.
    bool fullLayout() const { return m_full; }

private:
    QString token() const;
    QStringList rowCells(const QString &bid) const;
    void moveRow(int from, int to);
    void listEmptied();
    frmMain &m;
    bool m_full = false;
};
