/*
 * Runs the batches window. The upper list shows every batch from the main window's configuration,
 * and the lower list shows the batches holding the main window's selected track. Each command
 * writes the configuration first (per-batch keys by ID and the ordered batch list), then brings
 * both ReportLists into line and sets m.Changed. A track belongs to a batch when the batch's
 * Contents string holds the track's token, built from m.Aid and m.Tid. With the main window's info
 * frame hidden, the window shrinks to the upper frame and adding to a batch is off.
 */
#include "search/frmBatchT.h"

#include "catalogue/ListView.h"
#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"
#include "platform/Format.h"
#include "platform/Prompts.h"
#include "platform/Services.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <functional>

namespace {

// Pixels of the parent's client area (the form's twips / 15, but see below).
const ControlPlace kPlaces[] = {
    {"fraAll", 8, 8, 664, 248},   {"lvAll", 8, 16, 616, 192},       {"cmdUp", 632, 16, 25, 25},
    {"cmdDown", 632, 48, 25, 25}, {"cmdAdd", 8, 216, 144, 25},      {"cmdNewB", 160, 216, 144, 25},
    {"cmdDelB", 312, 216, 144, 25}, {"lblSel", 8, 264, 664, 16},    {"fraBC", 8, 288, 664, 248},
    {"lvBatch", 8, 16, 608, 192}, {"cmdRemove", 8, 216, 152, 25},   {"cmdRemAll", 160, 216, 160, 25},
};
// The two remove buttons run wider than the form's 2175 twips, which cut
// their captions at the usual font; they still leave each other room.
constexpr int kWidth = 680, kHeight = 544;
// The compact window shows the first frame only (outer height 4344 twips).
constexpr int kCompactHeight = 264;
// Pixel widths of the four columns in header order, applied to both views.
const int kColumnWidths[] = {233, 46, 96, 146};

// The in-place editor hands its text to the rename rule; Esc stores nothing.
class NameEditDelegate : public QStyledItemDelegate {
public:
    using Commit = std::function<void(int row, const QString &text)>;
    // The callback receives the row and the editor's text and does all the storing itself.
    NameEditDelegate(QObject *parent, Commit commit) : QStyledItemDelegate(parent), m_commit(std::move(commit)) {}
    // Replaces the model write, so the cell changes only through the callback; an editor that is
    // not a QLineEdit commits nothing.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_commit(index.row(), line->text());
    }

private:
    Commit m_commit;
};

// Both lists share these four columns, so a row from rowCells or lvAll.cells fits either list.
QStringList headers()
{
    return {QStringLiteral("Batch Name"), QStringLiteral("Tracks"), QStringLiteral("Batch ID"),
            QStringLiteral("Batch Added")};
}

} // namespace

// The two ReportList models exist before the body runs, which then creates a view on each of them
// through the list helper.
frmBatchT::frmBatchT(frmMain &main) : QDialog(nullptr), lvAll(headers()), lvBatch(headers()), m(main)
{
    setObjectName(QStringLiteral("frmBatchT"));
    setWindowTitle(QStringLiteral("Batches"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto frame = [](QWidget *parent, QGroupBox *&f, const char *name, const char *caption) {
        f = new QGroupBox(QString::fromUtf8(caption), parent);
        f->setObjectName(QLatin1String(name));
    };
    auto button = [](QWidget *parent, QPushButton *&b, const char *name, const QString &caption, bool enabled) {
        b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setEnabled(enabled);
    };
    // Creates a view on model l, right-aligns the track-count and ID columns, and sets the column
    // widths.
    auto list = [](QWidget *parent, ListView *&v, ReportList &l, const char *name) {
        v = new ListView(&l, parent);
        v->setObjectName(QLatin1String(name));
        for (int c : {SITracks, SIBID})
            l.setRightAligned(c);
        for (int c = 0; c < 4; ++c)
            v->header()->resizeSection(c, kColumnWidths[c]);
    };
    // Each view and its buttons are children of their group box, so their kPlaces positions are
    // inside that frame.
    frame(this, fraAll, "fraAll", "&All Batches");
    list(fraAll, lvAllView, lvAll, "lvAll");
    // Up and down arrow characters serve as captions; the buttons stay off until a row allows a
    // move.
    button(fraAll, cmdUp, "cmdUp", QString(QChar(0x2191)), false);
    button(fraAll, cmdDown, "cmdDown", QString(QChar(0x2193)), false);
    for (QPushButton *b : {cmdUp, cmdDown}) {
        QFont f = b->font();
        f.setBold(true);
        f.setPointSize(12);
        b->setFont(f);
    }
    cmdUp->setToolTip(QStringLiteral("Move up"));
    cmdDown->setToolTip(QStringLiteral("Move down"));
    button(fraAll, cmdAdd, "cmdAdd", QStringLiteral("Add &to batch"), false);
    cmdAdd->setToolTip(QStringLiteral("Add selected track to selected batch"));
    button(fraAll, cmdNewB, "cmdNewB", QStringLiteral("&New batch"), true);
    button(fraAll, cmdDelB, "cmdDelB", QStringLiteral("&Delete batch"), false);
    lblSel = new QLabel(this);
    lblSel->setObjectName(QStringLiteral("lblSel"));
    frame(this, fraBC, "fraBC", "&Batches Containing Selected Track");
    list(fraBC, lvBatchView, lvBatch, "lvBatch");
    button(fraBC, cmdRemove, "cmdRemove", QStringLiteral("&Remove from this batch"), false);
    button(fraBC, cmdRemAll, "cmdRemAll", QStringLiteral("Re&move from all batches"), false);
    placeControls(this, kPlaces);

    // The ID column is indexed so rows can be found by batch ID, as RemBatch does, and only the
    // name column can be edited.
    lvAll.indexColumn(SIBID);
    lvAll.setEditableColumn(0);
    // Editing starts with a click on an already selected row or the platform edit key; the
    // delegate then commits through lvAll_AfterLabelEdit.
    lvAllView->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    lvAllView->setItemDelegateForColumn(
        0, new NameEditDelegate(this, [this](int row, const QString &t) { lvAll_AfterLabelEdit(row, t); }));
    lvBatchView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Any change of current row in lvAll sets the arrow buttons again.
    connect(lvAll.selection(), &QItemSelectionModel::currentRowChanged, this, [this] { lvAll_ItemClick(); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmBatchT::cmdAdd_Click);
    connect(cmdNewB, &QPushButton::clicked, this, &frmBatchT::cmdNewB_Click);
    connect(cmdDelB, &QPushButton::clicked, this, &frmBatchT::cmdDelB_Click);
    connect(cmdUp, &QPushButton::clicked, this, &frmBatchT::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &frmBatchT::cmdDown_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmBatchT::cmdRemove_Click);
    connect(cmdRemAll, &QPushButton::clicked, this, &frmBatchT::cmdRemAll_Click);
    Form_Load();
}

// Contents is a concatenation of such tokens (cmdAdd appends one, RemBatch removes them), so
// membership is a substring test.
QString frmBatchT::token() const { return schema::batchEntry(m.Aid, m.Tid); }

// Cells in header order: the name, the track count computed from Contents, the ID itself, and the
// added value.
QStringList frmBatchT::rowCells(const QString &bid) const
{
    using schema::BatchField;
    return {m.BatchValue(BatchField::Name, bid), fmt::count(MainCore::BatchCount(m.BatchValue(BatchField::Contents, bid))),
            bid, m.BatchValue(BatchField::Added, bid)};
}

void frmBatchT::Form_Load()
{
    m.PlayMode = PlayMode::None;
    m.SetFont(lvAllView, false);
    // Positions 1 to n of the batch list give the IDs in display order, so row r of lvAll is
    // position r + 1; cmdDelB, cmdUp and cmdDown rely on this.
    const int n = m.BatchTotal();
    QVector<QStringList> rows;
    rows.reserve(n);
    for (int i = 1; i <= n; ++i) {
        // A position whose entry is missing (a damaged file) shows an empty row.
        const QString key = schema::batchAt(i);
        // The missing entry gives rowCells an empty ID.
        rows << rowCells(m.CF.Contains(key) ? m.CF.GetValue(key) : QString());
    }
    lvAll.addRows(rows);
    // With at least one batch, the first becomes current and Add and Delete are enabled; with none
    // they stay off as created.
    if (lvAll.count() > 0) {
        lvAll.setCurrentRow(0);
        cmdAdd->setEnabled(true);
        cmdDelB->setEnabled(true);
    }
    // Also called directly so the arrows are set even when no row change was signalled, as with an
    // empty list.
    lvAll_ItemClick();
    // Both views copy the grid-lines setting of the main window's artist view, or show none when
    // that view is absent.
    const bool grid = m.lvArtistView && m.lvArtistView->gridLines();
    lvAllView->setGridLines(grid);
    m_full = m.fraInfoVisible;
    if (m_full) {
        lblSel->setText(fmt::shortCaption(QStringLiteral("Selected track: ") + m.lvArtist.text(m.lvArtist.currentRow())
                                          + QStringLiteral(" - ") + m.lvTrack.text(m.lvTrack.currentRow())));
        m.SetFont(lvBatchView, false);
        lvBatchView->setGridLines(grid);
        lvbatchpop();
        setFixedSize(kWidth, kHeight);
    } else {
        // In the compact window the lower frame, Add and the label are disabled as well as hidden,
        // and New and Delete move left to x 8 and 160, where Add and New stood.
        for (QWidget *w : std::initializer_list<QWidget *>{fraBC, cmdAdd, lblSel}) {
            w->setEnabled(false);
            w->hide();
        }
        cmdNewB->move(8, cmdNewB->y());
        cmdDelB->move(160, cmdDelB->y());
        setFixedSize(kWidth, kCompactHeight);
    }
}

// Up is on for any row but the first and Down for any but the last; with fewer than two rows or no
// current row both are off. With three rows and row 2 current, Up is on and Down is off.
void frmBatchT::lvAll_ItemClick()
{
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);
    const int r = lvAll.currentRow();
    if (lvAll.count() >= 2 && r >= 0) {
        cmdDown->setEnabled(r < lvAll.count() - 1);
        cmdUp->setEnabled(r >= 1);
    }
}

// F2 opens the name editor on the current row; other keys do nothing here.
void frmBatchT::lvAll_KeyDown(int key)
{
    const int r = lvAll.currentRow();
    if (key == Qt::Key_F2 && r >= 0)
        lvAllView->edit(lvAll.index(r, 0));
}

// Adding needs the full window and a current batch; a batch that already holds the track gets a
// message instead.
void frmBatchT::cmdAdd_Click()
{
    const int r = lvAll.currentRow();
    if (!m_full || r < 0)
        return;
    const QString bid = lvAll.text(r, SIBID);
    const QString contents = m.BatchValue(schema::BatchField::Contents, bid);
    const QString t = token();
    if (!contents.isEmpty() && contents.contains(t)) {
        services::prompts().message(QStringLiteral("The batch '") + lvAll.text(r) + QStringLiteral("' already contains the track '")
                                        + m.lvArtist.text(m.lvArtist.currentRow()) + QStringLiteral(" - ")
                                        + m.lvTrack.text(m.lvTrack.currentRow()) + u'\'',
                                    QStringLiteral("Add Error"), MsgIcon::Exclamation, MsgButtons::OK);
    } else if (m.BatchExists(bid)) {
        // The token is appended to Contents, the upper row's count is updated, and Right2Left
        // copies the row into the lower list.
        const QString now = contents + t;
        m.CF.SetValue(schema::batch(schema::BatchField::Contents, bid), now);
        lvAll.setText(r, SITracks, fmt::count(MainCore::BatchCount(now)));
        Right2Left();
    }
    m.Changed = true;
}

void frmBatchT::cmdNewB_Click()
{
    // The default name counts one past the rows, for example "Batch 4" with three batches; an
    // empty answer creates nothing.
    const QString name = services::prompts().input(QStringLiteral("Enter new batch name:"), QStringLiteral("New Batch"),
                                                   QStringLiteral("Batch ") + QString::number(lvAll.count() + 1));
    if (name.isEmpty())
        return;
    const QString bid = m.NewBatch(name, QString());
    // An empty ID from NewBatch means no batch was made, and the lists stay as they were.
    if (bid.isEmpty())
        return;
    // The new batch goes at the bottom, its new last position, and becomes current only when it is
    // the first one.
    const bool wasEmpty = lvAll.count() == 0;
    lvAll.addRow(rowCells(bid));
    if (wasEmpty)
        lvAll.setCurrentRow(0);
    lvAll_ItemClick();
    cmdAdd->setEnabled(m_full);
    cmdDelB->setEnabled(true);
    lvAllView->setFocus();
    m.Changed = true;
}

void frmBatchT::cmdDelB_Click()
{
    const int r = lvAll.currentRow();
    if (r < 0)
        return;
    if (services::prompts().message(QStringLiteral("Are you sure you want to delete the selected batch '") + lvAll.text(r)
                                        + QStringLiteral("'?"),
                                    QStringLiteral("Delete Batch"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes)
        return;
    // p is row r's 1-based position in the batch list; the count and that list entry go, then the
    // batch's own keys, unless its ID is empty.
    const QString bid = lvAll.text(r, SIBID);
    const int p = r + 1;
    m.CF.Decrement(schema::batches());
    m.CF.RemoveListItem(schema::batches(), schema::batchList(), p);
    if (!bid.isEmpty())
        for (const auto f : {schema::BatchField::Name, schema::BatchField::Contents, schema::BatchField::Added})
            m.CF.DeleteKey(schema::batch(f, bid));
    // The same batch may be shown in the lower list; it is removed there too, and the nearest
    // remaining row becomes current or the remove buttons turn off.
    for (int i = 0; i < lvBatch.count(); ++i) {
        if (lvBatch.text(i, SIBID) == bid) {
            lvBatch.removeRow(i);
            if (lvBatch.count() == 0)
                listEmptied();
            else
                lvBatch.setCurrentRow(std::min(i, lvBatch.count() - 1));
            break;
        }
    }
    lvAll.removeRow(r);
    if (lvAll.count() == 0) {
        for (QPushButton *b : {cmdAdd, cmdDelB, cmdUp, cmdDown})
            b->setEnabled(false);
    } else {
        // The row at the same index becomes current, or the new last one: deleting row 2 of three
        // makes row 1 current.
        lvAll.setCurrentRow(std::min(r, lvAll.count() - 1));
        lvAll_ItemClick();
    }
    // The main window is given the deleted position p as text once the configuration no longer
    // holds it.
    m.ClipBatchDel(QString::number(p));
    lvAllView->setFocus();
    m.Changed = true;
}

void frmBatchT::moveRow(int from, int to)
{
    // The two rows exchange their cells: the moved row keeps its texts.
    const QStringList a = lvAll.cells(from), b = lvAll.cells(to);
    for (int c = 0; c < lvAll.columns(); ++c) {
        lvAll.setText(to, c, a.value(c));
        lvAll.setText(from, c, b.value(c));
    }
    // The moved row stays current, so repeated clicks keep moving the same batch.
    lvAll.setCurrentRow(to);
    lvAll_ItemClick();
}

void frmBatchT::cmdDown_Click()
{
    const int r = lvAll.currentRow();
    if (r < 0 || r + 1 >= lvAll.count())
        return;
    // Row r is position r + 1 and trades with the next position: moving row 0 down swaps positions
    // 1 and 2 in the configuration, in the list and in the main window's ClipBatchMove.
    m.CF.SwapWithNext(schema::batchList(), r + 1);
    moveRow(r, r + 1);
    m.ClipBatchMove(r + 1, r + 2);
    m.Changed = true;
}

void frmBatchT::cmdUp_Click()
{
    const int r = lvAll.currentRow();
    if (r < 1)
        return;
    // Moving row 2 up swaps positions 3 and 2, in the configuration first, then the list, then
    // through ClipBatchMove.
    m.CF.SwapWithPrevious(schema::batchList(), r + 1);
    moveRow(r, r - 1);
    m.ClipBatchMove(r + 1, r);
    m.Changed = true;
}

void frmBatchT::lvAll_AfterLabelEdit(int row, const QString &NewString)
{
    // A row outside the list stores nothing.
    if (row < 0 || row >= lvAll.count())
        return;
    // OneLine makes the edited text a single line, and that result is what the three places below
    // receive.
    const QString name = MainCore::OneLine(NewString);
    const QString bid = lvAll.text(row, SIBID);
    lvAll.setText(row, 0, name);
    if (m.BatchExists(bid))
        m.CF.SetValue(schema::batch(schema::BatchField::Name, bid), name);
    // The lower row with the same ID, if shown, takes the new name; the loop stops at the first
    // match.
    for (int i = 0; i < lvBatch.count(); ++i)
        if (lvBatch.text(i, SIBID) == bid) {
            lvBatch.setText(i, 0, name);
            break;
        }
    m.Changed = true;
}

// Runs whenever the lower list becomes empty, since both remove buttons need a row.
void frmBatchT::listEmptied()
{
    cmdRemove->setEnabled(false);
    cmdRemAll->setEnabled(false);
}

void frmBatchT::cmdRemove_Click()
{
    const int r = lvBatch.currentRow();
    if (r < 0)
        return;
    // The track leaves the current lower row's batch; then the next row, or the new last one,
    // becomes current.
    RemBatch(lvBatch.text(r, SIBID));
    lvBatch.removeRow(r);
    if (lvBatch.count() == 0)
        listEmptied();
    else
        lvBatch.setCurrentRow(std::min(r, lvBatch.count() - 1));
    m.Changed = true;
}

void frmBatchT::cmdRemAll_Click()
{
    if (services::prompts().message(QStringLiteral("Are you sure you want to remove the selected track from all batches?"),
                                    QStringLiteral("Remove From All Batches"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes)
        return;
    // Each batch shown in the lower list loses the track's token, then the lower list is emptied
    // in one step.
    for (int i = 0; i < lvBatch.count(); ++i)
        RemBatch(lvBatch.text(i, SIBID));
    lvBatch.clear();
    listEmptied();
    m.Changed = true;
}

void frmBatchT::RemBatch(const QString &bid)
{
    if (!m.BatchExists(bid))
        return;
    // QString::remove drops every occurrence of the token, so a track stored twice is removed
    // entirely.
    const QString contents = m.BatchValue(schema::BatchField::Contents, bid).remove(token());
    m.CF.SetValue(schema::batch(schema::BatchField::Contents, bid), contents);
    // The upper row with that ID, when present, shows the new count; an ID that is not in the
    // configuration changes nothing.
    const int row = lvAll.find(SIBID, bid);
    if (row >= 0)
        lvAll.setText(row, SITracks, fmt::count(MainCore::BatchCount(contents)));
}

void frmBatchT::lvbatchpop()
{
    // With the info frame hidden the lower list is left as it is.
    if (!m.fraInfoVisible)
        return;
    lvBatch.clear();
    const QString t = token();
    QVector<QStringList> rows;
    // Rebuilds the lower list from scratch, copying in upper-list order each upper row whose batch
    // Contents holds the track's token.
    for (int r = 0; r < lvAll.count(); ++r) {
        const QString contents = m.BatchValue(schema::BatchField::Contents, lvAll.text(r, SIBID));
        if (!contents.isEmpty() && contents.contains(t))
            rows << lvAll.cells(r);
    }
    lvBatch.addRows(rows);
    // The first row becomes current and the remove buttons turn on only when some batch holds the
    // track.
    if (lvBatch.count() > 0) {
        lvBatch.setCurrentRow(0);
        cmdRemove->setEnabled(true);
        cmdRemAll->setEnabled(true);
    }
}

void frmBatchT::Right2Left()
{
    const int r = lvAll.currentRow();
    if (r < 0)
        return;
    const bool wasEmpty = lvBatch.count() == 0;
    // The current upper row, just given the track by cmdAdd, is added at the bottom and becomes
    // current only when the list was empty.
    lvBatch.addRow(lvAll.cells(r));
    if (wasEmpty)
        lvBatch.setCurrentRow(0);
    cmdRemove->setEnabled(true);
    cmdRemAll->setEnabled(true);
}
