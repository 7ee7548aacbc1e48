// The main window's side of the artist and track lists: clicks, key
// presses, in-place edits that end in the after-edit rules, context menus,
// header clicks, the picture clicks and showing what command enabling decided.
#include "catalogue/frmMain.h"
#include "platform/Errors.h"
#include "platform/Services.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// A command's failure, reported; the program keeps running.
void reportFailure(const std::exception &e)
{
    // The message reads as the error's description, a comma, then its number.
    const ErrorInfo err = errorInfo(e);
    services::prompts().message(err.description + QStringLiteral(", ") + QString::number(err.number),
                                QStringLiteral("Ravelune"), MsgIcon::Critical, MsgButtons::OK);
}

// The in-place editor of a list's text: the edited text goes to the list's
// after-edit rules, never straight into the list.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    using Commit = std::function<void(int row, const QString &text)>;
    LabelEditDelegate(QObject *parent, Commit commit) : QStyledItemDelegate(parent), m_commit(std::move(commit)) {}

    // Overriding this keeps the delegate from writing the model at all; an editor that is not a
    // line edit commits nothing.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        // The row as the edit began; the rules decide what the list keeps.
        m_commit(index.row(), line->text());
    }

private:
    Commit m_commit;
};

// Mouse releases over a list, its keys, and the picture clicks.
class ListHooks : public QObject {
public:
    // Parented to the window, so it lives as long as the window does.
    ListHooks(frmMain *w) : QObject(w), m_w(w) {}

    // One filter serves both list views, their viewports and the two picture labels, telling them
    // apart by obj. Both views must exist whatever obj is, as these checks read their viewports
    // first.
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        const bool artist = obj == m_w->lvArtistView || obj == m_w->lvArtistView->viewport();
        const bool track = obj == m_w->lvTrackView || obj == m_w->lvTrackView->viewport();
        // Mouse releases are taken from the viewports, where a view's mouse events arrive; keys
        // are taken from the views themselves.
        if ((artist || track) && ev->type() == QEvent::MouseButtonRelease && obj != m_w->lvArtistView
            && obj != m_w->lvTrackView) {
            auto *me = static_cast<QMouseEvent *>(ev);
            const QPoint pos = me->position().toPoint();
            const Qt::MouseButton b = me->button();
            // After the view has handled the release itself.
            QTimer::singleShot(0, m_w, [w = m_w, artist, b, pos] {
                if (artist)
                    w->lvArtist_MouseUp(b, pos);
                else
                    w->lvTrack_MouseUp(b, pos);
            });
        } else if ((artist || track) && obj != m_w->lvArtistView->viewport() && obj != m_w->lvTrackView->viewport()
                   && ev->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(ev);
            ListView *view = artist ? m_w->lvArtistView : m_w->lvTrackView;
            // F2 renames as the edit menu items do, and is consumed so the view gets no F2 of its
            // own.
            if (ke->key() == Qt::Key_F2) {
                artist ? m_w->mnuAEdit_Click() : m_w->mnuTRename_Click();
                return true;
            }
            if (ke->key() == Qt::Key_Menu) {
                popup(artist, view);
                return true;
            }
            // Space on a row acts as a click on it.
            if (ke->key() == Qt::Key_Space && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                ReportList *l = view->list();
                const int row = l->currentRow();
                // With no current row the Space is still consumed and nothing happens.
                if (row < 0)
                    return true;
                // The row is highlighted first, so the item-click handler finds it selected, then
                // the same pair of calls as a mouse click runs.
                l->setHighlighted(row, true);
                if (artist) {
                    m_w->lvArtist_ItemClick();
                    m_w->lvArtist_Click();
                } else {
                    m_w->lvTrack_ItemClick();
                    m_w->lvTrack_Click();
                }
                return true;
            }
            // A row reached with the keyboard is selected as a click would.
            const int before = view->list()->currentRow();
            QTimer::singleShot(0, m_w, [w = m_w, artist, view, before] {
                const ReportList *l = view->list();
                const int now = l->currentRow();
                if (now < 0 || now == before || !l->isHighlighted(now))
                    return;
                if (artist)
                    w->lvArtist_ItemClick();
                else
                    w->lvTrack_ItemClick();
            });
        } else if (ev->type() == QEvent::ContextMenu && (artist || track)) {
            // Swallowing it keeps one right click from opening the menu twice.
            return true;   // the menu comes with the button's release
        } else if (ev->type() == QEvent::MouseButtonPress && (obj == m_w->picArtist || obj == m_w->picTrack)) {
            if (static_cast<QMouseEvent *>(ev)->button() == Qt::RightButton) {
                // The right-click handler runs at once, inside the filter, and its failure is
                // reported here rather than let out of event handling.
                try {
                    obj == m_w->picArtist ? m_w->picArtist_RightClick() : m_w->picTrack_RightClick();
                } catch (const std::exception &e) {
                    reportFailure(e);   // a picture that cannot be extracted
                }
            } else if (static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton) {
                // The modal dialog opens once the press is over.
                QTimer::singleShot(0, m_w, [w = m_w, artist = obj == m_w->picArtist] {
                    artist ? w->picArtist_LeftClick() : w->picTrack_LeftClick();
                });
            }
        }
        return QObject::eventFilter(obj, ev);
    }

    // An empty global point means the keyboard asked for the menu.
    void popup(bool artist, ListView *view, const QPoint &global = {})
    {
        QMenu *menu = artist ? m_w->mnuArtist : m_w->mnuTrack;
        // Nothing pops when command enabling or the search lock has hidden or disabled the menu.
        if (!menu || !menu->menuAction()->isVisible() || !menu->menuAction()->isEnabled())
            return;
        QPoint at = global;
        if (at.isNull()) {
            const int row = view->list()->currentRow();
            // No current row falls back to row 0; in an empty list that index is invalid, its
            // rectangle is too, and the menu opens at the viewport's top-left.
            const QRect r = view->visualRect(view->model()->index(row < 0 ? 0 : row, 0));
            at = view->viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint(0, 0));
        }
        menu->popup(at);
    }

private:
    frmMain *m_w;
};

} // namespace

// Both list views must exist before this runs; the hooks are named so the mouse-up handlers can
// find them again.
void frmMain::hookLists()
{
    auto *hooks = new ListHooks(this);
    hooks->setObjectName(QStringLiteral("ListHooks"));
    for (ListView *v : {lvArtistView, lvTrackView}) {
        // Only a click on an already selected row starts the in-place editor; F2 and the edit
        // commands start it too.
        v->setEditTriggers(QAbstractItemView::SelectedClicked);
        v->installEventFilter(hooks);
        v->viewport()->installEventFilter(hooks);
        v->header()->setSectionsClickable(true);
    }
    for (QLabel *p : {picArtist, picTrack})
        if (p)
            p->installEventFilter(hooks);

    // Column 0 edits go to the after-edit rules with the row they began on.
    lvArtistView->setItemDelegateForColumn(
        0, new LabelEditDelegate(this, [this](int row, const QString &t) { lvArtist_AfterLabelEdit(row, t); }));
    lvTrackView->setItemDelegateForColumn(
        0, new LabelEditDelegate(this, [this](int row, const QString &t) { lvTrack_AfterLabelEdit(row, t); }));

    connect(lvArtistView, &QAbstractItemView::clicked, this, [this](const QModelIndex &) {
        lvArtist_ItemClick();
        lvArtist_Click();
    });
    connect(lvTrackView, &QAbstractItemView::clicked, this, [this](const QModelIndex &) {
        lvTrack_ItemClick();
        lvTrack_Click();
    });
    connect(lvArtistView->header(), &QHeaderView::sectionClicked, this, [this](int c) { lvArtist_ColumnClick(c); });
    connect(lvTrackView->header(), &QHeaderView::sectionClicked, this, [this](int c) { lvTrack_ColumnClick(c); });
}

void frmMain::lvArtist_Click()
{
    PlayMode = PlayMode::None;
}

void frmMain::lvTrack_Click()
{
    PlayMode = PlayMode::None;
    MenuCheck();
}

void frmMain::lvArtist_MouseUp(Qt::MouseButton button, const QPoint &pos)
{
    // The hooks are found by the name hookLists gave them; this handler is only reached from those
    // hooks, so they exist.
    if (button == Qt::RightButton)
        static_cast<ListHooks *>(findChild<QObject *>(QStringLiteral("ListHooks")))
            ->popup(true, lvArtistView, lvArtistView->viewport()->mapToGlobal(pos));
    if (!lvArtistView->indexAt(pos).isValid()) {
        // A click on no row is still a click of the list.
        if (lvArtist.count() > 0)
            lvArtist_EmptyClick();
        lvArtist_Click();
    }
}

void frmMain::lvTrack_MouseUp(Qt::MouseButton button, const QPoint &pos)
{
    if (button == Qt::RightButton)
        static_cast<ListHooks *>(findChild<QObject *>(QStringLiteral("ListHooks")))
            ->popup(false, lvTrackView, lvTrackView->viewport()->mapToGlobal(pos));
    if (!lvTrackView->indexAt(pos).isValid()) {
        // A click on no row is still a click of the list.
        if (lvTrack.count() > 0)
            lvTrack_EmptyClick();
        lvTrack_Click();
    }
}

void frmMain::mnuAEdit_Click()
{
    // A negative row means none is highlighted and nothing is edited; focus goes to the view first
    // so the editor opens there.
    const int row = HighlightedRow(lvArtist);
    if (row < 0)
        return;
    lvArtistView->setFocus();
    lvArtistView->edit(lvArtist.index(row, 0));
}

void frmMain::mnuTRename_Click()
{
    const int row = HighlightedRow(lvTrack);
    if (row < 0)
        return;
    lvTrackView->setFocus();
    lvTrackView->edit(lvTrack.index(row, 0));
}

// A copy that throws is reported and the program goes on.
void frmMain::mnuTCopy_Click()
{
    try {
        MainCore::mnuTCopy_Click();
    } catch (const std::exception &e) {
        reportFailure(e);
    }
}

void frmMain::mnuTCut_Click()
{
    try {
        MainCore::mnuTCut_Click();
    } catch (const std::exception &e) {
        reportFailure(e);
    }
}

void frmMain::mnuTPaste_Click()
{
    try {
        MainCore::mnuTPaste_Click();
    } catch (const std::exception &e) {
        // The busy pointer is dropped first, so a paste that failed midway cannot leave the
        // hourglass up behind the message.
        SetBusy(false);
        reportFailure(e);
    }
}

void frmMain::ShowArtistPicture(const QString &path)
{
    // The picture is loaded into the shared imgHid and then copied into the label, so this
    // overwrites whatever imgHid held before.
    imgHid.clear();
    imgHid.LoadPicture(path);
    if (picArtist)
        img2pic(picArtist);
}

void frmMain::ShowWebsite(const QString &text)
{
    // Text is set only when it differs, leaving the box and its cursor alone otherwise.
    if (txtWebsite && txtWebsite->text() != text)
        txtWebsite->setText(text);
}

void frmMain::ClearTrackPicture()
{
    if (picTrack)
        picTrack->clear();
}

void frmMain::ApplyMenuState()
{
    // Resolves a state name: tbN is toolbar slot N, lvTrack is the track view, then a menu item,
    // then any child widget. tb5 gives slot 5; a name whose tail is not a number falls through to
    // the other lookups.
    auto target = [this](const QString &name) -> QObject * {
        if (name.startsWith(QLatin1String("tb"))) {
            bool ok = false;
            const int n = name.mid(2).toInt(&ok);
            if (ok)
                return tbButton(n);
        }
        if (name == QLatin1String("lvTrack"))
            return lvTrackView;
        if (QAction *a = menuItem(name))
            return a;
        return findChild<QWidget *>(name);
    };
    // The flag picks setVisible or setEnabled; a name that resolves to nothing changes nothing.
    auto set = [](QObject *o, bool on, bool visible) {
        if (auto *a = qobject_cast<QAction *>(o))
            visible ? a->setVisible(on) : a->setEnabled(on);
        else if (auto *w = qobject_cast<QWidget *>(o))
            visible ? w->setVisible(on) : w->setEnabled(on);
    };
    for (auto it = MenuEnabled.cbegin(); it != MenuEnabled.cend(); ++it)
        set(target(it.key()), it.value(), false);
    for (auto it = MenuVisible.cbegin(); it != MenuVisible.cend(); ++it)
        set(target(it.key()), it.value(), true);
    // While the search window is open the lock is laid back over whatever the command enabling
    // just set.
    if (SearchLocked)
        applySearchLock();
    // It also lays the window out again, since the track list or info frame may have changed
    // visibility above.
    Form_Resize();   // writes the two labels
}
