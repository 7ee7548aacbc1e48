// The main window's menu tree, toolbar, toolbar row, website box and the
// commands that only open another window or hand work to the launcher.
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

static void initToolbarResources()
{
    Q_INIT_RESOURCE(toolbar);
}

namespace {

const QString kQuickSearch = QStringLiteral("Quick Search");

struct MenuEntry {
    const char *name;
    const char *caption;   // "-" for a separator
    const char *shortcut;
    const char *parent;    // "" for the menu bar
};

// The menu tree in its order.
const MenuEntry kMenus[] = {
    {"mnuFile", "&File", "", ""},
    {"mnuNew", "&New...", "Ctrl+N", "mnuFile"},
    {"mnuOpen", "&Open...", "Ctrl+O", "mnuFile"},
    {"mnuSave", "&Save", "Ctrl+S", "mnuFile"},
    {"mnuSaveAs", "Save &As...", "F3", "mnuFile"},
    {"mnuFileDiv1", "-", "", "mnuFile"},
    {"mnuFileExportHTML", "Export &HTML Report...", "Ctrl+H", "mnuFile"},
    {"mnuFileDivCF", "-", "", "mnuFile"},
    {"mnuFileCF", "&Configuration File Contents...", "", "mnuFile"},
    {"div1", "-", "", "mnuFile"},
    {"mnuExit", "E&xit", "", "mnuFile"},
    {"mnuTools", "&Tools", "", ""},
    {"mnuDesc", "&Change description...", "F4", "mnuTools"},
    {"div2", "-", "", "mnuTools"},
    {"mnuPlay", "&Play", "", "mnuTools"},
    {"mnuPlayC", "From &current position", "Ctrl+D", "mnuPlay"},
    {"mnuPlayT", "From the &top", "Ctrl+T", "mnuPlay"},
    {"mnuPlayR", "&Randomly", "Ctrl+R", "mnuPlay"},
    {"mnuPlayA", "This &Artist's Tracks only", "Ctrl+K", "mnuPlay"},
    {"div3", "-", "", "mnuTools"},
    {"mnuOptions", "&Options...", "F5", "mnuTools"},
    {"div5", "-", "", "mnuTools"},
    {"mnuToolsFind", "&Find Music Files...", "Ctrl+F", "mnuTools"},
    {"mnuRes", "&Resources in Database...", "F6", "mnuTools"},
    {"mnuMFR", "&Multiple Filename Replace...", "F7", "mnuTools"},
    {"mnuSearch", "&Search Database...", "F8", "mnuTools"},
    {"mnuATCount", "&Artist and Track Count...", "F9", "mnuTools"},
    {"mnuBatches", "&Batches...", "F11", "mnuTools"},
    {"mnuToolsDiv1", "-", "", "mnuTools"},
    {"mnuToolsStats", "&Ravelune Statistics...", "Ctrl+E", "mnuTools"},
    {"mnuArtist", "&Artist", "", ""},
    {"mnuAAdd", "&Add...", "Shift+F1", "mnuArtist"},
    {"mnuAEdit", "R&ename", "Shift+F2", "mnuArtist"},
    {"mnuARemove", "&Remove...", "Shift+F3", "mnuArtist"},
    {"mnuTrack", "T&rack", "", ""},
    {"mnuTAdd", "&Add...", "Ctrl+F1", "mnuTrack"},
    {"mnuTEdit", "&Edit Track Details...", "Ctrl+F4", "mnuTrack"},
    {"mnuTRename", "R&ename", "Ctrl+F2", "mnuTrack"},
    {"mnuTRemove", "&Remove...", "Ctrl+F3", "mnuTrack"},
    {"div7", "-", "", "mnuTrack"},
    {"mnuTCut", "Cu&t", "Ctrl+F11", "mnuTrack"},
    {"mnuTCopy", "&Copy", "Ctrl+F12", "mnuTrack"},
    {"mnuTPaste", "&Paste", "Ctrl+F9", "mnuTrack"},
    {"div4", "-", "", "mnuTrack"},
    {"mnuBatchT", "Add to &Batch", "", "mnuTrack"},
    {"mnuBatchlist", "Batch list", "", "mnuBatchT"},
    {"div8", "-", "", "mnuBatchT"},
    {"mnuBatchTNew", "&New batch...", "Ctrl+B", "mnuBatchT"},
    {"div6", "-", "", "mnuTrack"},
    {"mnuTag", "&ID3 Tag Information...", "Ctrl+I", "mnuTrack"},
    {"mnuHelp", "&Help", "", ""},
    {"mnuContents", "&Contents", "", "mnuHelp"},
    {"mnuAbout", "&About...", "Ctrl+A", "mnuHelp"},
    {"mnuSF", "&Send feedback...", "F12", "mnuHelp"},
};

const char *const kSubmenus[] = {"mnuFile", "mnuTools", "mnuPlay", "mnuArtist", "mnuTrack", "mnuBatchT", "mnuHelp"};

struct ToolEntry {
    int index;
    const char *tooltip;
    const char *command;
    const char *picture;   // in the program's own toolbar set
};

const ToolEntry kToolbar[] = {
    {1, "New (Ctrl+N)", "mnuNew", "new"},
    {2, "Open (Ctrl+O)", "mnuOpen", "open"},
    {3, "Save (Ctrl+S)", "mnuSave", "save"},
    {5, "Play from current position (Ctrl+D)", "mnuPlayC", "play-current"},
    {6, "Play from the top (Ctrl+T)", "mnuPlayT", "play-top"},
    {7, "Play randomly (Ctrl+R)", "mnuPlayR", "play-random"},
    {8, "Play This Artist's Tracks only (Ctrl+K)", "mnuPlayA", "play-artist"},
    {10, "Search Database (F8)", "mnuSearch", "search"},
    {11, "Batches (F11)", "mnuBatches", "batches"},
    {13, "Add Artist (Shift+F1)", "mnuAAdd", "artist-add"},
    {14, "Rename Artist (Shift+F2)", "mnuAEdit", "artist-rename"},
    {15, "Remove Artist (Shift+F3)", "mnuARemove", "artist-remove"},
    {17, "Add Track (Ctrl+F1)", "mnuTAdd", "track-add"},
    {18, "Edit Track Details (Ctrl+F4)", "mnuTEdit", "track-edit"},
    {19, "Remove Track (Ctrl+F3)", "mnuTRemove", "track-remove"},
    {21, "Cut Track (Ctrl+F11)", "mnuTCut", "cut"},
    {22, "Copy Track (Ctrl+F12)", "mnuTCopy", "copy"},
    {23, "Paste Track (Ctrl+F9)", "mnuTPaste", "paste"},
};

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
    if (!m_hooks)
        m_hooks = new MenuHooks(this);
    QObject *hooks = m_hooks;

    QHash<QString, QMenu *> menus;
    for (const MenuEntry &e : kMenus) {
        const QString name = QString::fromLatin1(e.name);
        const QString parentName = QString::fromLatin1(e.parent);
        QMenu *parent = menus.value(parentName);
        const bool isMenu = std::find_if(std::begin(kSubmenus), std::end(kSubmenus), [&](const char *m) {
                                return name == QLatin1String(m);
                            }) != std::end(kSubmenus);
        QAction *item = nullptr;
        if (isMenu) {
            auto *m = parent ? parent->addMenu(QString::fromUtf8(e.caption))
                             : menuBar()->addMenu(QString::fromUtf8(e.caption));
            m->setObjectName(name);
            menus.insert(name, m);
            item = m->menuAction();
        } else if (qstrcmp(e.caption, "-") == 0) {
            item = parent->addSeparator();
        } else {
            item = parent->addAction(QString::fromUtf8(e.caption));
            if (*e.shortcut)
                item->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            item->installEventFilter(hooks);
        }
        item->setObjectName(name);
        m_items.insert(name, item);
        if (parent)
            m_itemParent.insert(item, parent->menuAction());
    }

    mnuFile = menus.value(QStringLiteral("mnuFile"));
    mnuTools = menus.value(QStringLiteral("mnuTools"));
    mnuPlay = menus.value(QStringLiteral("mnuPlay"));
    mnuArtist = menus.value(QStringLiteral("mnuArtist"));
    mnuTrack = menus.value(QStringLiteral("mnuTrack"));
    mnuBatchT = menus.value(QStringLiteral("mnuBatchT"));
    mnuHelp = menus.value(QStringLiteral("mnuHelp"));
    QAction **direct[] = {&mnuNew,     &mnuOpen,      &mnuSave,   &mnuSaveAs,  &mnuFileExportHTML, &mnuFileDivCF,
                          &mnuFileCF,  &mnuExit,      &mnuDesc,   &mnuPlayC,   &mnuPlayT,          &mnuPlayR,
                          &mnuPlayA,   &mnuOptions,   &mnuToolsFind, &mnuRes,  &mnuMFR,            &mnuSearch,
                          &mnuATCount, &mnuBatches,   &mnuToolsStats, &mnuAAdd, &mnuAEdit,         &mnuARemove,
                          &mnuTAdd,    &mnuTEdit,     &mnuTRename, &mnuTRemove, &mnuTCut,          &mnuTCopy,
                          &mnuTPaste,  &mnuBatchTNew, &mnuTag,    &mnuContents, &mnuAbout,         &mnuSF};
    const char *directNames[] = {"mnuNew",     "mnuOpen",      "mnuSave",   "mnuSaveAs",  "mnuFileExportHTML",
                                 "mnuFileDivCF", "mnuFileCF",  "mnuExit",   "mnuDesc",    "mnuPlayC",
                                 "mnuPlayT",   "mnuPlayR",     "mnuPlayA",  "mnuOptions", "mnuToolsFind",
                                 "mnuRes",     "mnuMFR",       "mnuSearch", "mnuATCount", "mnuBatches",
                                 "mnuToolsStats", "mnuAAdd",   "mnuAEdit",  "mnuARemove", "mnuTAdd",
                                 "mnuTEdit",   "mnuTRename",   "mnuTRemove", "mnuTCut",   "mnuTCopy",
                                 "mnuTPaste",  "mnuBatchTNew", "mnuTag",    "mnuContents", "mnuAbout",
                                 "mnuSF"};
    static_assert(std::size(direct) == std::size(directNames));
    for (size_t i = 0; i < std::size(direct); ++i)
        *direct[i] = m_items.value(QString::fromLatin1(directNames[i]));
    mnuBatchlist = {m_items.value(QStringLiteral("mnuBatchlist"))};

    // The window's design: the store-contents items wait for "/dev", Paste
    // for a copied track, the batch list for a batch.
    mnuFileDivCF->setVisible(false);
    mnuFileCF->setVisible(false);
    mnuTPaste->setEnabled(false);
    mnuBatchlist[0]->setEnabled(false);

    // Commands and their handlers.
    const std::pair<QAction *, void (frmMain::*)()> handlers[] = {
        {mnuNew, &frmMain::mnuNew_Click},
        {mnuOpen, &frmMain::mnuOpen_Click},
        {mnuSave, &frmMain::mnuSave_Click},
        {mnuSaveAs, &frmMain::mnuSaveAs_Click},
        {mnuFileExportHTML, &frmMain::mnuFileExportHTML_Click},
        {mnuFileCF, &frmMain::mnuFileCF_Click},
        {mnuExit, &frmMain::mnuExit_Click},
        {mnuDesc, &frmMain::mnuDesc_Click},
        {mnuPlayC, &frmMain::mnuPlayC_Click},
        {mnuPlayT, &frmMain::mnuPlayT_Click},
        {mnuPlayR, &frmMain::mnuPlayR_Click},
        {mnuPlayA, &frmMain::mnuPlayA_Click},
        {mnuOptions, &frmMain::mnuOptions_Click},
        {mnuToolsFind, &frmMain::mnuToolsFind_Click},
        {mnuRes, &frmMain::mnuRes_Click},
        {mnuMFR, &frmMain::mnuMFR_Click},
        {mnuSearch, &frmMain::mnuSearch_Click},
        {mnuATCount, &frmMain::mnuATCount_Click},
        {mnuBatches, &frmMain::mnuBatches_Click},
        {mnuToolsStats, &frmMain::mnuToolsStats_Click},
        {mnuAAdd, &frmMain::mnuAAdd_Click},
        {mnuAEdit, &frmMain::mnuAEdit_Click},
        {mnuARemove, &frmMain::mnuARemove_Click},
        {mnuTAdd, &frmMain::mnuTAdd_Click},
        {mnuTEdit, &frmMain::mnuTEdit_Click},
        {mnuTRename, &frmMain::mnuTRename_Click},
        {mnuTRemove, &frmMain::mnuTRemove_Click},
        {mnuTCut, &frmMain::mnuTCut_Click},
        {mnuTCopy, &frmMain::mnuTCopy_Click},
        {mnuTPaste, &frmMain::mnuTPaste_Click},
        {mnuBatchTNew, &frmMain::mnuBatchTNew_Click},
        {mnuTag, &frmMain::mnuTag_Click},
        {mnuContents, &frmMain::mnuContents_Click},
        {mnuAbout, &frmMain::mnuAbout_Click},
        {mnuSF, &frmMain::mnuSF_Click},
    };
    for (const auto &[item, handler] : handlers) {
        auto h = handler;
        connect(item, &QAction::triggered, this, [this, h] { (this->*h)(); });
    }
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
    m_tbButtons = QVector<QAction *>(24, nullptr);
    m_tbCommands = QVector<QAction *>(24, nullptr);
    int next = 1;
    for (const ToolEntry &e : kToolbar) {
        while (next < e.index) {
            QAction *sep = tb1->addSeparator();
            sep->setObjectName(QStringLiteral("tb1_%1").arg(next));
            m_tbButtons[next++] = sep;
        }
        // The program's own pictures, whatever the desktop's icon theme holds.
        const QIcon icon(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(e.picture)));
        const QString tip = QString::fromUtf8(e.tooltip);
        QAction *b = tb1->addAction(icon, tip);
        b->setToolTip(tip);
        b->setObjectName(QStringLiteral("tb1_%1").arg(e.index));
        m_tbButtons[e.index] = b;
        m_tbCommands[e.index] = m_items.value(QString::fromLatin1(e.command));
        const int index = e.index;
        connect(b, &QAction::triggered, this, [this, index] { tb1_ButtonClick(index); });
        next = e.index + 1;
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
    cmbPlayBatch->addItem(QStringLiteral("<Choose batch to play...>"));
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
        WMPView[i] = new PlayerControl([this, i]() -> MediaPlayer * { return WMP.made() ? &WMP[i] : nullptr; },
                                       m_client);
        WMPView[i]->setObjectName(QStringLiteral("WMP%1").arg(i));
        // Before anything plays the volume set here is the one the players
        // are made with.
        connect(WMPView[i]->sldVolume, &QSlider::valueChanged, this, [this](int v) {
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
    QList<QAction *> pinned{item};
    for (int i = 1; i < m_tbCommands.size(); ++i)
        if (m_tbCommands[i] == item)
            pinned << m_tbButtons[i];
    if (available) {
        m_unavailable.remove(name);
        for (QAction *a : pinned) {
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
    return m_items.contains(name) && !m_unavailable.contains(name);
}

QAction *frmMain::tbButton(int index) const
{
    return m_tbButtons.value(index);
}

QAction *frmMain::tbCommand(int index) const
{
    return m_tbCommands.value(index);
}

void frmMain::tb1_ButtonClick(int index)
{
    if (QAction *item = tbCommand(index))
        item->activate(QAction::Trigger);
}

void frmMain::BLCheck()
{
    if (!mnuBatchT)
        return;
    while (mnuBatchlist.size() > 1)
        delete mnuBatchlist.takeLast();
    cmbPlayBatch->blockSignals(true);
    cmbPlayBatch->clear();
    cmbPlayBatch->addItem(QStringLiteral("<Choose batch to play...>"));
    const QStringList captions = BatchCaptions();
    if (captions.isEmpty()) {
        mnuBatchlist[0]->setText(QStringLiteral("Batch list"));
        mnuBatchlist[0]->setEnabled(false);
    } else {
        QAction *before = m_items.value(QStringLiteral("div8"));
        for (int i = 0; i < captions.size(); ++i) {
            QAction *item = mnuBatchlist.value(i);
            if (!item) {
                item = new QAction(mnuBatchT);
                item->setObjectName(QStringLiteral("mnuBatchlist"));
                mnuBatchT->insertAction(before, item);
                m_itemParent.insert(item, mnuBatchT->menuAction());
                connect(item, &QAction::triggered, this, [this, i] { mnuBatchlist_Click(i); });
                mnuBatchlist << item;
            }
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
    PlayMode = 0;
    QS = false;
}

void frmMain::mnuBatches_Click()
{
    if (!commandAvailable(QStringLiteral("mnuBatches")))
        return;
    ShowBatchManager();
    BLCheck();
}

void frmMain::cmbPlayBatch_Click()
{
    if (cmbPlayBatch->currentIndex() > 0)
        SearchAsked(cmbPlayBatch->currentIndex(), false);
}

void frmMain::cmdBOO_Click()
{
    ShowBatchChooser();
    if (BOOn > 0 && BOOn < cmbPlayBatch->count()) {
        cmbPlayBatch->setCurrentIndex(BOOn);
        cmbPlayBatch_Click();
    }
    BOOn = 0;
}

void frmMain::lvBG_MouseUp(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button != Qt::RightButton || !mnuFile->menuAction()->isEnabled())
        return;
    mnuFile->popup(globalPos);
}

void frmMain::hookBackgroundList()
{
    if (m_hookedBG)
        return;
    auto *bg = findChild<QWidget *>(QStringLiteral("lvBG"));
    QObject *hooks = m_hooks;
    if (!bg || !hooks)
        return;
    m_hookedBG = bg;
    bg->installEventFilter(hooks);
    for (QObject *child : bg->children())
        if (child->isWidgetType())
            child->installEventFilter(hooks);
}
