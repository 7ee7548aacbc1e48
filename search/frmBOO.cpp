/*
 * Builds the modal batch chooser, fills it from the main window's configuration and closes it
 * through a single path. Form_Load lists each batch's name and track count. A click, an
 * activation, or Space through eventFilter calls lstBatches_Click, which stores the pick in BOOn
 * and accepts. Every way of closing reaches done, which runs Form_Unload once, guarded by
 * m_unloaded, to save the checkbox to the settings and to BOO.
 */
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
// Integer division truncates, so 8052 twips become 536 pixels and 192 become 12.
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
    // The keys move the highlight; a click, Return, Enter or Space picks the
    // highlighted row (Space through the filter), Escape cancels.
    connect(lstBatches, &QAbstractItemView::clicked, this, &frmBOO::lstBatches_Click);
    connect(lstBatches, &QAbstractItemView::activated, this, &frmBOO::lstBatches_Click);
    lstBatches->installEventFilter(this);
}

frmBOO::~frmBOO() = default;

void frmBOO::Form_Load()
{
    MainWindow.SetFont(lstBatches, true);
    const ConfigFile &cf = MainWindow.CF;
    const QString count = cf.GetValue(schema::batches());
    // A count that is not all digits, or has seven or more characters, lists no batches; six
    // digits at most keeps toInt within int range.
    const int n = fmt::isDigits(count) && count.size() < 7 ? count.toInt() : 0;
    // Positions run from 1 to n in stored order, and each names a batch ID whose Name and Contents
    // keys give the row: the name followed by the track count in parentheses.
    for (int i = 1; i <= n; ++i) {
        const QString bid = cf.GetValue(schema::batchAt(i));
        lstBatches->addItem(cf.GetValue(schema::batch(schema::BatchField::Name, bid)) + QStringLiteral(" (")
                            + fmt::count(MainWindow.BatchCount(cf.GetValue(schema::batch(schema::BatchField::Contents, bid)))) + QStringLiteral(")"));
    }
    // The first row starts highlighted; nothing is picked yet.
    if (lstBatches->count() > 0)
        lstBatches->setCurrentRow(0);
    // Only a stored 1 checks the box; any other value leaves it clear.
    chkBOO->setChecked(MainWindow.BOO == 1);
}

bool frmBOO::eventFilter(QObject *watched, QEvent *event)
{
    // Space picks as Return does; the list would only toggle the row.
    if (watched == lstBatches && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is masked off so keypad keys count too; any other modifier lets the
        // list handle the key itself.
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Select)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            lstBatches_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmBOO::lstBatches_Click()
{
    const int row = lstBatches->currentRow();
    // With no current row nothing is picked, and once Form_Unload has run a late click or key no
    // longer changes the pick.
    if (row < 0 || m_unloaded)
        return;
    // BOOn is 1-based, so row 0 picks the batch at position 1, the same numbering Form_Load read
    // the rows in.
    MainWindow.BOOn = row + 1;
    accept();
}

void frmBOO::Form_Unload()
{
    // done can be reached more than once, and the flag keeps the setting from being written twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    const int v = chkBOO->isChecked() ? 1 : 0;
    // The setting is stored as "1" or "0", and the main window's BOO takes the same value.
    services::settings().set(QStringLiteral("BatchesOnOpen"), QString::number(v));
    MainWindow.BOO = v;
}

void frmBOO::done(int result)
{
    // Saving happens before QDialog::done, so the checkbox is written whether the dialog is
    // accepted or rejected.
    Form_Unload();
    QDialog::done(result);
}
