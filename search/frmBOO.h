#pragma once
#include <QDialog>

class frmMain;
class QCheckBox;
class QListWidget;

// The batch chooser "Select Batch to Play": the batches with their track
// counts; the first selection made is the choice (BOOn), and every close
// writes the "Show when opening file" box to "BatchesOnOpen" and BOO.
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
    void lstBatches_Click();
    void Form_Unload();
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_unloaded = false;
};
