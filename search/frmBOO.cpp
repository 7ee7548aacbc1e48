#include "search/frmBOO.h"
#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"
#include "platform/Format.h"
#include "platform/Services.h"
#include "platform/Settings.h"

#include <QCheckBox>
#include <QListWidget>

namespace {
constexpr int px(int twips) { return twips / 15; }

const ControlPlace kPlaces[] = {
    {"lstBatches", px(120), px(120), px(8052), px(6132)},
    {"chkBOO", px(120), px(6360), px(2052), px(192)},
};
} // namespace

frmBOO::frmBOO(frmMain &main) : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint), MainWindow(main)
{
    setObjectName(QStringLiteral("frmBOO"));
    setWindowTitle(QStringLiteral("Select Batch to Play"));
    setModal(true);
    // Shown right after opening a database, it still has the normal pointer.
    setCursor(Qt::ArrowCursor);
    lstBatches = new QListWidget(this);
    lstBatches->setObjectName(QStringLiteral("lstBatches"));
    lstBatches->setSelectionMode(QAbstractItemView::SingleSelection);
    chkBOO = new QCheckBox(QStringLiteral("&Show when opening file"), this);
    chkBOO->setObjectName(QStringLiteral("chkBOO"));
    setTabOrder(lstBatches, chkBOO);
    placeControls(this, kPlaces);
    setFixedSize(px(kWidth), px(kHeight));
    Form_Load();
    // The first selection, by mouse or arrow key, is the choice; the row
    // the list makes current on taking the focus is not.
    connect(lstBatches, &QListWidget::itemSelectionChanged, this, &frmBOO::lstBatches_Click);
}

frmBOO::~frmBOO() = default;

void frmBOO::Form_Load()
{
    MainWindow.SetFont(lstBatches, true);
    const ConfigFile &cf = MainWindow.CF;
    const QString count = cf.GetValue(QStringLiteral("Batches"));
    const int n = fmt::isDigits(count) && count.size() < 7 ? count.toInt() : 0;
    for (int i = 1; i <= n; ++i) {
        const QString bid = cf.GetValue(QStringLiteral("BID") + QString::number(i));
        lstBatches->addItem(cf.GetValue(QStringLiteral("BN") + bid) + QStringLiteral(" (")
                            + fmt::count(MainWindow.BatchCount(cf.GetValue(QStringLiteral("BC") + bid))) + QStringLiteral(")"));
    }
    lstBatches->setCurrentRow(-1);
    chkBOO->setChecked(MainWindow.BOO == 1);
}

void frmBOO::lstBatches_Click()
{
    const QList<QListWidgetItem *> picked = lstBatches->selectedItems();
    if (picked.isEmpty() || m_unloaded)
        return;
    MainWindow.BOOn = lstBatches->row(picked.first()) + 1;
    accept();
}

void frmBOO::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    const int v = chkBOO->isChecked() ? 1 : 0;
    services::settings().set(QStringLiteral("BatchesOnOpen"), QString::number(v));
    MainWindow.BOO = v;
}

void frmBOO::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}
