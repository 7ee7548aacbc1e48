// The main window's menu tree, toolbar, toolbar row, website box and the
// commands that only open another window or hand work to the launcher.
#include "catalogue/CommandMenus.h"
#include "catalogue/frmAbout.h"
#include "catalogue/frmMain.h"
#include "catalogue/frmStats.h"
#include "platform/Format.h"
#include "platform/Launcher.h"
#include "platform/frmHelp.h"
#include "platform/Paths.h"
#include "platform/PlayerControl.h"
#include "platform/Services.h"
#include "platform/WindowPlace.h"

#include "BuildInfo.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

// Q_INIT_RESOURCE may not be used inside a namespace, hence a free function; it registers the
// toolbar pictures before buildToolbar loads them.
static void initToolbarResources()
{
    Q_INIT_RESOURCE(toolbar);
}

namespace {

// The placeholder is real text in the box: focus entering clears it only on an exact match, and
// focus leaving an empty box puts it back.
const QString kQuickSearch = QStringLiteral("Quick Search");

} // namespace

// Swallows the shortcuts of menu items that may not run now, keeps the
// quick-search box's placeholder text, and passes the background list's
// mouse releases on.
class MenuHooks : public QObject {
public:
    explicit MenuHooks(frmMain *w) : QObject(w), m_w(w) {}

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        switch (ev->type()) {
        case QEvent::Shortcut:
            // A shortcut of an item that may not run now is consumed, so it does nothing.
            if (auto *a = qobject_cast<QAction *>(obj); a && !m_w->commandLive(a))
                return true;
            break;
        case QEvent::FocusIn:
            if (obj == m_w->txtQSearch && m_w->txtQSearch->text() == kQuickSearch)
                m_w->txtQSearch->clear();
            break;
        case QEvent::FocusOut:
            if (obj == m_w->txtQSearch && m_w->txtQSearch->text().isEmpty())
                m_w->txtQSearch->setText(kQuickSearch);
            break;
        case QEvent::MouseButtonRelease:
            // Releases over the background list or any direct child of it go on with their screen
            // position.
            if (m_w->m_hookedBG && (obj == m_w->m_hookedBG || obj->parent() == m_w->m_hookedBG)) {
                auto *me = static_cast<QMouseEvent *>(ev);
                m_w->lvBG_MouseUp(me->button(), me->globalPosition().toPoint());
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    frmMain *m_w;
};

void frmMain::buildMenus()
{
    initToolbarResources();
    // Made once; buildPanels and hookBackgroundList use m_hooks, so this must run before them.
    if (!m_hooks)
        m_hooks = new MenuHooks(this);
    QObject *hooks = m_hooks;

    // Called for each item built: leaf items get the shortcut filter, every item is indexed by
    // object name, and each item's parent menu action is noted so commandLive can walk up the
    // tree.
    commands::buildMenus<frmMain>(*this, menuBar(), commands::mainWindow(), [&](QAction *item, QMenu *parent) {
        if (!item->menu() && !item->isSeparator())
            item->installEventFilter(hooks);
        m_items.insert(item->objectName(), item);
        if (parent)
            m_itemParent.insert(item, parent->menuAction());
    });
    // The batch list starts as the one designed item; BLCheck adds the rest after it.
    mnuBatchlist = {m_items.value(QStringLiteral("mnuBatchlist"))};

    // The window's design: the store-contents items wait for "/dev", Paste
    // for a copied track, the batch list for a batch.
    mnuFileDivCF->setVisible(false);
    mnuFileCF->setVisible(false);
    mnuTPaste->setEnabled(false);
    mnuBatchlist[0]->setEnabled(false);

    // Item 0 is wired here; BLCheck wires the ones it adds.
    connect(mnuBatchlist[0], &QAction::triggered, this, [this] { mnuBatchlist_Click(0); });
}

void frmMain::buildToolbar()
{
    tb1 = new QToolBar(m_client);
    tb1->setObjectName(QStringLiteral("tb1"));
    tb1->setMovable(false);
    tb1->setFloatable(false);
    tb1->setIconSize(QSize(16, 16));
    // Compact enough for all 23 slots left of the batch chooser.
    tb1->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px; border: 0px; }"
                                      " QToolBar::separator { width: 5px; }"
                                      " QToolButton { padding: 0px; margin: 0px; border: 1px solid transparent; max-width: 16px; max-height: 16px; }"
                                      " QToolButton:hover { border: 1px solid palette(mid); }"
                                      " QToolButton:pressed { background: palette(mid); }"));
    // Slots 1 to 23 are used; slot 0 stays null.
    m_tbButtons = QVector<QAction *>(24, nullptr);
    m_tbCommands = QVector<QAction *>(24, nullptr);
    int next = 1;
    for (const auto &[index, c] : commands::toolbar(commands::mainWindow())) {
        // A gap in slot numbers fills with separators: slots 1, 2 and 4 leave slot 3 a separator.
        while (next < index) {
            QAction *sep = tb1->addSeparator();
            sep->setObjectName(QStringLiteral("tb1_%1").arg(next));
            m_tbButtons[next++] = sep;
        }
        // The program's own pictures, whatever the desktop's icon theme holds.
        const QIcon icon(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(c->tool.picture)));
        const QString tip = QString::fromUtf8(c->tool.tooltip);
        QAction *b = tb1->addAction(icon, tip);
        b->setToolTip(tip);
        b->setObjectName(QStringLiteral("tb1_%1").arg(index));
        m_tbButtons[index] = b;
        // The command behind the button, found by name; it is null when no item has that name, and
        // then the button does nothing.
        m_tbCommands[index] = m_items.value(QString::fromLatin1(c->name));
        const int slot = index;   // a structured binding cannot be captured everywhere yet
        connect(b, &QAction::triggered, this, [this, slot] { tb1_ButtonClick(slot); });
        next = index + 1;
    }
    // Buttons of commands that are not available yet follow their items.
    for (int i = 1; i <= 23; ++i)
        if (m_tbCommands[i] && !commandAvailable(m_tbCommands[i]->objectName()))
            setCommandAvailable(m_tbCommands[i]->objectName(), false);
}

void frmMain::buildPanels()
{
    QObject *hooks = m_hooks;

    cmbPlayBatch = new QComboBox(m_client);
    cmbPlayBatch->setObjectName(QStringLiteral("cmbPlayBatch"));
    // Entry 0 is the prompt, so a batch's combo index is its position plus one.
    cmbPlayBatch->addItem(QStringLiteral("<Choose batch to play...>"));
    // activated fires only for a choice made by the user.
    connect(cmbPlayBatch, &QComboBox::activated, this, [this] { cmbPlayBatch_Click(); });

    cmdBOO = new QToolButton(m_client);
    cmdBOO->setObjectName(QStringLiteral("cmdBOO"));
    cmdBOO->setToolTip(QStringLiteral("Select Batch to Play"));
    cmdBOO->setText(QStringLiteral("..."));
    connect(cmdBOO, &QToolButton::clicked, this, [this] { cmdBOO_Click(); });

    txtQSearch = new QLineEdit(kQuickSearch, m_client);
    txtQSearch->setObjectName(QStringLiteral("txtQSearch"));
    txtQSearch->installEventFilter(hooks);
    connect(txtQSearch, &QLineEdit::returnPressed, this, [this] {
        if (!commandAvailable(QStringLiteral("mnuSearch")))
            return;
        // QS marks the search as a quick one until the search window closes.
        QS = true;
        SearchAsked(0, true);
    });

    fraPics = new QGroupBox(QStringLiteral("Pictures - Artist/Track and Now Playing"), m_client);
    fraPics->setObjectName(QStringLiteral("fraPics"));
    auto label = [](QWidget *parent, const char *name, const QString &text) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    picArtist = label(fraPics, "picArtist", {});
    picTrack = label(fraPics, "picTrack", {});
    for (QLabel *p : {picArtist, picTrack}) {
        p->setFrameShape(QFrame::StyledPanel);
        p->setAlignment(Qt::AlignCenter);
    }
    lblArtist = label(fraPics, "lblArtist", QString(10, u' '));
    lblTrack = label(fraPics, "lblTrack", QString(10, u' '));
    // They show names from the database: never read as markup.
    lblArtist->setTextFormat(Qt::PlainText);
    lblTrack->setTextFormat(Qt::PlainText);
    lblWebsite = label(fraPics, "lblWebsite", QStringLiteral("Artist &Website:"));
    txtWebsite = new QLineEdit(fraPics);
    txtWebsite->setObjectName(QStringLiteral("txtWebsite"));
    lblWebsite->setBuddy(txtWebsite);
    connect(txtWebsite, &QLineEdit::textChanged, this, [this](const QString &t) { txtWebsite_Change(t); });
    cmdGo = new QPushButton(QStringLiteral("G&o"), fraPics);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    connect(cmdGo, &QPushButton::clicked, this, [this] { cmdGo_Click(); });

    fraInfo = new QGroupBox(QStringLiteral("Track Information"), m_client);
    fraInfo->setObjectName(QStringLiteral("fraInfo"));
    lblLyrics = label(fraInfo, "lblLyrics", QStringLiteral("&Lyrics:"));
    lblNotes = label(fraInfo, "lblNotes", QStringLiteral("&Notes:"));
    txtLyrics = new QPlainTextEdit(fraInfo);
    txtLyrics->setObjectName(QStringLiteral("txtLyrics"));
    txtNotes = new QPlainTextEdit(fraInfo);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    lblLyrics->setBuddy(txtLyrics);
    lblNotes->setBuddy(txtNotes);
    fraInfo->hide();

    // Each player's own controls in its place; they act on the player once
    // it exists.
    for (int i = 0; i < 2; ++i) {
        // The control asks for its player each time; before WMP is made it gets null.
        WMPView[i] = new PlayerControl([this, i]() -> MediaPlayer * { return WMP.made() ? &WMP[i] : nullptr; },
                                       m_client);
        WMPView[i]->setObjectName(QStringLiteral("WMP%1").arg(i));
        // Before anything plays the volume set here is the one the players
        // are made with.
        connect(WMPView[i]->sldVolume, &QSlider::valueChanged, this, [this](int v) {
            // Once the players exist, slider moves no longer change the start or saved volume
            // here.
            if (WMP.made())
                return;
            WMP.setStartVolume(v);
            SavedVolume = v;
            ShowPlayers();
        });
    }
    WMPView[1]->hide();
}

QAction *frmMain::menuItem(const QString &name) const
{
    return m_items.value(name);
}

bool frmMain::commandLive(const QAction *item) const
{
    // Walks from the item up through its menus' actions; one disabled or hidden step makes the
    // command dead. A null item is never live.
    for (const QAction *a = item; a; a = m_itemParent.value(a)) {
        if (!a->isEnabled() || !a->isVisible())
            return false;
    }
    return item != nullptr;
}

void frmMain::setCommandAvailable(const QString &name, bool available)
{
    QAction *item = m_items.value(name);
    if (!item)
        return;
    // The item and every toolbar button bound to it change together.
    QList<QAction *> pinned{item};
    for (int i = 1; i < m_tbCommands.size(); ++i)
        if (m_tbCommands[i] == item)
            pinned << m_tbButtons[i];
    if (available) {
        m_unavailable.remove(name);
        for (QAction *a : pinned) {
            // Drops any re-disabling hook left from an earlier call that marked it unavailable.
            disconnect(a, &QAction::changed, this, nullptr);
            a->setEnabled(true);
        }
        return;
    }
    m_unavailable.insert(name);
    for (QAction *a : pinned) {
        a->setEnabled(false);
        disconnect(a, &QAction::changed, this, nullptr);
        // Whatever enables it later (the command enabling, the search
        // window's restore) finds it disabled again.
        connect(a, &QAction::changed, this, [a] {
            if (a->isEnabled())
                a->setEnabled(false);
        });
    }
}

bool frmMain::commandAvailable(const QString &name) const
{
    // An unknown name is never available.
    return m_items.contains(name) && !m_unavailable.contains(name);
}

QAction *frmMain::tbButton(int index) const
{
    // value() gives null for an index outside the vector, as slot 0 already is.
    return m_tbButtons.value(index);
}

QAction *frmMain::tbCommand(int index) const
{
    return m_tbCommands.value(index);
}

void frmMain::tb1_ButtonClick(int index)
{
    // A slot with no command, such as a separator or an unknown name, does nothing.
    if (QAction *item = tbCommand(index))
        item->activate(QAction::Trigger);
}

void frmMain::BLCheck()
{
    if (!mnuBatchT)
        return;
    // All items except the designed first one are deleted, to be made again from the current
    // captions.
    while (mnuBatchlist.size() > 1)
        delete mnuBatchlist.takeLast();
    // The combo's signals stay off while it is rebuilt.
    cmbPlayBatch->blockSignals(true);
    cmbPlayBatch->clear();
    cmbPlayBatch->addItem(QStringLiteral("<Choose batch to play...>"));
    const QStringList captions = BatchCaptions();
    if (captions.isEmpty()) {
        mnuBatchlist[0]->setText(QStringLiteral("Batch list"));
        mnuBatchlist[0]->setEnabled(false);
    } else {
        // New items go before the div8 separator; with no such item insertAction appends them.
        QAction *before = m_items.value(QStringLiteral("div8"));
        // Menu item i and combo entry i+1 carry batch i: with captions A and B the combo holds the
        // prompt, A, B.
        for (int i = 0; i < captions.size(); ++i) {
            QAction *item = mnuBatchlist.value(i);
            if (!item) {
                item = new QAction(mnuBatchT);
                item->setObjectName(QStringLiteral("mnuBatchlist"));
                mnuBatchT->insertAction(before, item);
                m_itemParent.insert(item, mnuBatchT->menuAction());
                // i is captured by value, so each item reports its own position.
                connect(item, &QAction::triggered, this, [this, i] { mnuBatchlist_Click(i); });
                mnuBatchlist << item;
            }
            // The menu gets the caption form of the name, the combo the name as it is.
            item->setText(fmt::asCaption(captions[i]));
            item->setEnabled(true);
            cmbPlayBatch->addItem(captions[i]);
        }
    }
    cmbPlayBatch->setCurrentIndex(0);
    cmbPlayBatch->blockSignals(false);
}

void frmMain::mnuExit_Click()
{
    close();
}

void frmMain::mnuToolsStats_Click()
{
    LoadStatsWindow();
    if (!StatsWindow)
        return;
    // Placed over the main window each time it is shown.
    windowplace::placeOnOpener(StatsWindow, this);
    StatsWindow->show();
    StatsWindow->raise();
    StatsWindow->activateWindow();
}

void frmMain::mnuContents_Click()
{
    // The help of the main window, as F1 there gives it.
    frmHelp::showPage(frmHelp::pageFor(this), this);
}

void frmMain::mnuAbout_Click()
{
    frmAbout::show();
}

void frmMain::mnuSF_Click()
{
    // A mailto address with a subject; full encoding turns the subject's space into %20.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(QStringLiteral(RAVELUNE_MAKER_MAIL));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("subject"), QStringLiteral("Ravelune Feedback"));
    mail.setQuery(q);
    launcher::instance().OpenDocument(this, mail.toString(QUrl::FullyEncoded));
}

void frmMain::cmdGo_Click()
{
    const QString target = txtWebsite->text();
    // A website text comes from the database file: only web and mail
    // addresses go to the desktop's handlers, never a local program.
    if (target.isEmpty() || !launcher::isWebAddress(target)) {
        services::prompts().beep();
        return;
    }
    launcher::instance().OpenDocument(this, target);
}

void frmMain::mnuSearch_Click()
{
    if (!commandAvailable(QStringLiteral("mnuSearch")))
        return;
    // The flag is set first, so ApplyMenuState lays the lock back over the command enabling while
    // the search window is open.
    SearchLocked = true;
    applySearchLock();
    ShowSearchWindow();
}

void frmMain::applySearchLock()
{
    for (QMenu *m : {mnuFile, mnuPlay, mnuArtist, mnuTrack})
        m->menuAction()->setEnabled(false);
    mnuSearch->setEnabled(false);
    mnuBatches->setEnabled(false);
    lvArtistView->setEnabled(false);
    lvTrackView->setEnabled(false);
    fraPics->setEnabled(false);
    tb1->setEnabled(false);
    tb1->hide();
}

// Undoes each part of the lock, then MenuCheck re-decides what the lock overrode and BLCheck
// rebuilds the batch menu and chooser.
void frmMain::SearchWindowClosed()
{
    SearchLocked = false;
    for (QMenu *m : {mnuFile, mnuPlay, mnuArtist, mnuTrack})
        m->menuAction()->setEnabled(true);
    mnuSearch->setEnabled(true);
    mnuBatches->setEnabled(true);
    lvArtistView->setEnabled(true);
    lvTrackView->setEnabled(true);
    fraPics->setEnabled(true);
    tb1->setEnabled(true);
    tb1->show();
    MenuCheck();
    BLCheck();
    PlayMode = PlayMode::None;
    QS = false;
}

void frmMain::mnuBatches_Click()
{
    if (!commandAvailable(QStringLiteral("mnuBatches")))
        return;
    ShowBatchManager();
    // Rebuilds the batch menu and chooser from the batches as the manager left them.
    BLCheck();
}

void frmMain::cmbPlayBatch_Click()
{
    // Entry 0 is the prompt and plays nothing.
    if (cmbPlayBatch->currentIndex() > 0)
        SearchAsked(cmbPlayBatch->currentIndex(), false);
}

void frmMain::cmdBOO_Click()
{
    // The chooser leaves its pick in BOOn as a combo index; 0 or an index past the end plays
    // nothing, and BOOn is cleared either way.
    ShowBatchChooser();
    if (BOOn > 0 && BOOn < cmbPlayBatch->count()) {
        cmbPlayBatch->setCurrentIndex(BOOn);
        cmbPlayBatch_Click();
    }
    BOOn = 0;
}

void frmMain::lvBG_MouseUp(Qt::MouseButton button, const QPoint &globalPos)
{
    // Only a right release opens the File menu, and not while the File menu is disabled, as it is
    // under the search lock.
    if (button != Qt::RightButton || !mnuFile->menuAction()->isEnabled())
        return;
    mnuFile->popup(globalPos);
}

void frmMain::hookBackgroundList()
{
    // Form_Resize calls this each time; once a list has been hooked, later calls do nothing.
    if (m_hookedBG)
        return;
    auto *bg = findChild<QWidget *>(QStringLiteral("lvBG"));
    QObject *hooks = m_hooks;
    // Without the list or the hooks nothing is recorded, so a later call tries again.
    if (!bg || !hooks)
        return;
    m_hookedBG = bg;
    bg->installEventFilter(hooks);
    // Direct child widgets are filtered too, matching the parent check in MenuHooks.
    for (QObject *child : bg->children())
        if (child->isWidgetType())
            child->installEventFilter(hooks);
}
