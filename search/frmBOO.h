#pragma once
#include <QDialog>

class frmMain;
class QCheckBox;
class QListWidget;

// The batch chooser "Select Batch to Play": the batches with their track
// counts. The keys move the highlight (the first row at first); a click,
// Return, Enter or Space picks the highlighted batch (BOOn), Escape and the
// close box pick none, and every close writes the "Show when opening file"
// box to "BatchesOnOpen" and BOO.
class frmBOO : public QDialog {
    Q_OBJECT
public:
    explicit frmBOO(frmMain &main);
    ~frmBOO() override;

    frmMain &MainWindow;
    QListWidget *lstBatches = nullptr;
    QCheckBox *chkBOO = nullptr;
    // Inner size in twips.
    static constexpr int kWidth = 8292, kHeight = 6732;

    void Form_Load();
    // The pick: the highlighted row is the choice; the chooser closes.
    void lstBatches_Click();
    void Form_Unload();
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_unloaded = false;
};
