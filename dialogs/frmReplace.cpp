/*
 * Builds the "Multiple Filename Edit" dialog around a FilenameEdit, whose lstReplace ReportList
 * holds the rows that the ListView shows. Form_Load has edit.Load fill those rows, and enables
 * Replace and OK only when there is at least one row. Clicking a row copies its text into the
 * Replace box, and Replace passes both boxes to edit.Replace. F2, caught by an event filter
 * because the view's own edit triggers are off, opens the in-place editor, whose delegate writes
 * the text back into the ReportList. OK passes the search window to edit.OK and closes the dialog
 * only when that returns true.
 */
#include "dialogs/frmReplace.h"

#include "catalogue/ListView.h"
#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"
#include "search/frmSearch.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
const ControlPlace kPlaces[] = {
    {"lblInfo", 8, 8, 560, 64},       {"lstReplace", 8, 76, 560, 220},
    {"lblReplace", 8, 306, 70, 20},   {"txtReplace", 80, 304, 400, 22},
    {"lblWith", 8, 334, 70, 20},      {"txtWith", 80, 332, 400, 22},
    {"cmdReplace", 488, 304, 80, 26}, {"cmdOK", 400, 366, 80, 26},
    {"cmdCancel", 488, 366, 80, 26},
};
constexpr int kWidth = 576, kHeight = 400;

// The in-place editor's text becomes the row's path as typed; OK checks it.
class PathEditDelegate : public QStyledItemDelegate {
public:
    PathEditDelegate(QObject *parent, ReportList &list) : QStyledItemDelegate(parent), m_list(list) {}
    // The model argument is ignored, and the text goes straight into the ReportList's column 0 at
    // the edited row. An editor that is not a QLineEdit writes nothing.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_list.setText(index.row(), 0, line->text());
    }

private:
    ReportList &m_list;
};
} // namespace

frmReplace::frmReplace(frmMain &main) : QDialog(&main), edit(main), m(main)
{
    setObjectName(QStringLiteral("frmReplace"));
    setWindowTitle(QStringLiteral("Multiple Filename Edit"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto label = [this](const char *name, const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // All buttons start disabled until Form_Load finds rows; Cancel is enabled again right
        // after it is made.
        b->setEnabled(false);
        return b;
    };
    lstReplace = new ListView(&edit.lstReplace, this);
    lstReplace->setObjectName(QStringLiteral("lstReplace"));
    // With no edit triggers, clicks and double clicks never open the editor; only F2, through
    // lstReplace_KeyDown, does.
    lstReplace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the view, so it is deleted with it.
    lstReplace->setItemDelegateForColumn(0, new PathEditDelegate(lstReplace, edit.lstReplace));
    lstReplace->setColumnWidth(0, 400);
    lstReplace->installEventFilter(this);
    // The info label's buddy is the list, so the "&files" mnemonic in its text moves focus to the
    // list.
    lblInfo = label("lblInfo", QString(), lstReplace);
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtReplace = new QLineEdit(this);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    lblReplace = label("lblReplace", QStringLiteral("&Replace:"), txtReplace);
    txtWith = new QLineEdit(this);
    txtWith->setObjectName(QStringLiteral("txtWith"));
    lblWith = label("lblWith", QStringLiteral("&With:"), txtWith);
    cmdReplace = button("cmdReplace", QStringLiteral("Re&place"));
    cmdOK = button("cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"));
    cmdCancel->setEnabled(true);
    placeControls(this, kPlaces);
    setFixedSize(kWidth, kHeight);

    connect(lstReplace, &QAbstractItemView::clicked, this, [this] { lstReplace_ItemClick(); });
    connect(cmdReplace, &QPushButton::clicked, this, [this] { cmdReplace_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    Form_Load();
}

void frmReplace::Form_Load()
{
    m.SetBusy(true);
    m.SetFont(lstReplace, false);
    m.SetFont(txtReplace, false);
    m.SetFont(txtWith, false);
    lblInfo->setText(QStringLiteral("If you have moved a lot of MP3 or WMA &files to another folder, use this dialog box "
                                    "to quickly replace the old filenames with the new ones.\n\n"
                                    "The replace button will replace all instances of the text in every filename."));
    edit.Load();
    // With no rows, only Cancel is usable.
    const bool any = edit.lstReplace.count() > 0;
    cmdReplace->setEnabled(any);
    cmdOK->setEnabled(any);
    m.SetBusy(false);
}

void frmReplace::lstReplace_ItemClick()
{
    const int r = edit.lstReplace.currentRow();
    // currentRow is negative when no row is current; the Replace box is then left as it was.
    if (r >= 0)
        txtReplace->setText(edit.lstReplace.text(r));
}

void frmReplace::lstReplace_KeyDown(int KeyCode)
{
    const int r = edit.lstReplace.currentRow();
    if (KeyCode == Qt::Key_F2 && r >= 0)
        lstReplace->edit(edit.lstReplace.index(r, 0));
}

void frmReplace::cmdReplace_Click()
{
    setCursor(Qt::WaitCursor);
    edit.Replace(txtReplace->text(), txtWith->text());
    unsetCursor();
}

void frmReplace::cmdOK_Click()
{
    setCursor(Qt::WaitCursor);
    // The search window's rows follow whenever it is loaded, shown or not;
    // it is never loaded for this.
    const bool done = edit.OK(m.SearchLoaded() ? m.SearchWindow() : nullptr);
    unsetCursor();
    // When edit.OK returns false the dialog stays open, with the rows as they are.
    if (done)
        accept();
}

void frmReplace::cmdCancel_Click() { reject(); }

bool frmReplace::eventFilter(QObject *obj, QEvent *ev)
{
    // F2 on the list is consumed here so the view does not handle it as well; every other event
    // goes to the base filter.
    if (obj == lstReplace && ev->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(ev)->key() == Qt::Key_F2) {
        lstReplace_KeyDown(Qt::Key_F2);
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}
