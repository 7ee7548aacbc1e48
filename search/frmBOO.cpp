#include "search/frmBOO.h"
#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"
#include "platform/Format.h"
#include "platform/Services.h"
#include "platform/Settings.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>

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
    lstBatches = new QListWidget(this);
    lstBatches->setObjectName(QStringLiteral("lstBatches"));
    lstBatches->setSelectionMode(QAbstractItemView::SingleSelection);
    chkBOO = new QCheckBox(QStringLiteral("&Show when opening file"), this);
    chkBOO->setObjectName(QStringLiteral("chkBOO"));
    setTabOrder(lstBatches, chkBOO);
    placeControls(this, kPlaces);
    setFixedSize(px(kWidth), px(kHeight));
    // The form's 2052 x 192 twips cut the box's caption at the usual font:
    // it gets the room its caption needs, still inside the window.
    const QSize need = chkBOO->sizeHint();
    chkBOO->setGeometry(chkBOO->x(), std::min(chkBOO->y(), height() - need.height()),
                        std::max(chkBOO->width(), need.width()), std::max(chkBOO->height(), need.height()));
    Form_Load();
    // The first selection, by mouse or arrow key, is the choice; the row
    // the list makes current on taking the focus is not.
    connect(lstBatches, &QListWidget::itemSelectionChanged, this, &frmBOO::lstBatches_Click);
    lstBatches->installEventFilter(this);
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
    // The first row shows as the current one, selected by nothing yet.
    lstBatches->setCurrentRow(lstBatches->count() > 0 ? 0 : -1, QItemSelectionModel::NoUpdate);
    chkBOO->setChecked(MainWindow.BOO == 1);
}

bool frmBOO::eventFilter(QObject *watched, QEvent *event)
{
    // Before the choice the highlighted row is current but not selected: the
    // list would move past it (Down) or do nothing (Up, Home, Return). Such
    // a key picks the row the highlight shows.
    if (watched == lstBatches && event->type() == QEvent::KeyPress && lstBatches->selectedItems().isEmpty()
        && lstBatches->count() > 0) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Home:
        case Qt::Key_PageUp:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Select:
            if (!plain)
                break;
            lstBatches->setCurrentRow(std::max(0, lstBatches->currentRow()), QItemSelectionModel::ClearAndSelect);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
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
