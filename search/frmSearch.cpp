/*
 * Builds the search window's criteria frame, menus and toolbar from the twip table and the command
 * table, and links each control to the SearchCore handlers. The constructor builds the controls,
 * then the menus (which fill m_items), then the toolbar (which uses those menu items, so it must
 * run after buildMenus), and then runs Form_Load with the main window's play batch and quick
 * search text. ShowCriteria and ReadCriteria copy the criteria between Crit and the widgets,
 * converting line breaks each way. Resizing lays out the frame, toolbar and list by hand. Closing
 * runs the unload step only once and then tells the main window.
 */
#include "search/frmSearch.h"
#include "catalogue/CommandMenus.h"
#include "catalogue/frmMain.h"
#include "platform/Format.h"
#include "catalogue/modGenres.h"
#include "dialogs/frmTag.h"
#include "search/frmT2S.h"
#include "platform/Errors.h"
#include "platform/WindowPlace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>

#include <algorithm>

namespace {

// Twips become pixels at 15 per pixel with integer division, so a fraction is dropped: px(255) is
// 17 and px(1215) is 81.
constexpr int kTwipsPerPixel = 15;
int px(int twips) { return twips / kTwipsPerPixel; }

using S = frmSearch;
using Command = commands::Row<frmSearch>;

// name, caption, shortcut, menu, member, handler, toolbar button
const Command kCommands[] = {
    {"mnuFile", "&File", "", "", nullptr, nullptr, {}, {}, {}, &S::mnuFile},
    {"mnuFileImport", "&Open search settings...", "F2", "mnuFile", &S::mnuFileImport, &S::mnuFileImport_Click},
    {"mnuFileExport", "&Save search settings...", "F3", "mnuFile", &S::mnuFileExport, &S::mnuFileExport_Click},
    {"", "-", "", "mnuFile"},
    {"mnuFileFilenamelist", "&Filename list", "", "mnuFile", nullptr, nullptr, {}, {}, {}, &S::mnuFileFilenamelist},
    {"mnuFileCopyfiles", "Copy &files to folder...", "Ctrl+G", "mnuFileFilenamelist", &S::mnuFileCopyfiles,
     &S::mnuFileCopyfiles_Click},
    {"mnuFileCD", "Copy files to Windows temporary &CD burning folder", "Ctrl+J", "mnuFileFilenamelist",
     &S::mnuFileCD, &S::mnuFileCD_Click},
    {"mnuFileCreateshortcuts", "Create &shortcuts...", "Ctrl+H", "mnuFileFilenamelist", &S::mnuFileCreateshortcuts,
     &S::mnuFileCreateshortcuts_Click},
    {"mnuFileM3U", "Export &M3U playlist...", "Ctrl+M", "mnuFileFilenamelist", &S::mnuFileM3U, &S::mnuFileM3U_Click},
    {"", "-", "", "mnuFile"},
    {"mnuFileTag", "&ID3 Tag Information...", "Ctrl+I", "mnuFile", &S::mnuFileTag, &S::mnuFileTag_Click},
    {"", "-", "", "mnuFile"},
    {"mnuFileClose", "&Close", "F4", "mnuFile", &S::mnuFileClose, &S::cmdClose_Click},

    {"mnuSearch", "S&earch", "", "", nullptr, nullptr, {}, {}, {}, &S::mnuSearch},
    {"mnuSearchSearch", "&Search", "F5", "mnuSearch", &S::mnuSearchSearch, &S::cmdSearch_Click},
    {"mnuSearchReset", "&Reset", "F6", "mnuSearch", &S::mnuSearchReset, &S::mnuSearchReset_Click},
    {"", "-", "", "mnuSearch"},
    {"mnuSearchAdd", "&Add Tracks to Search...", "Ctrl+L", "mnuSearch", &S::mnuSearchAdd, &S::mnuSearchAdd_Click,
     {7, "Add Tracks to Search... (Ctrl+L)", "track-add"}},
    {"mnuSearchUp", "Move &up", "Ctrl+U", "mnuSearch", &S::mnuSearchUp, &S::mnuSearchUp_Click,
     {8, "Move up (Ctrl+U)", "move-up"}},
    {"mnuSearchDown", "Move &down", "Ctrl+D", "mnuSearch", &S::mnuSearchDown, &S::mnuSearchDown_Click,
     {9, "Move down (Ctrl+D)", "move-down"}},
    {"mnuSearchRemove", "Remove &item", "F7", "mnuSearch", &S::mnuSearchRemove, &S::mnuSearchRemove_Click,
     {10, "Remove item (F7)", "track-remove"}},
    {"", "-", "", "mnuSearch"},
    {"mnuSearchStats", "Add tracks from &Ravelune Statistics...", "Ctrl+K", "mnuSearch", &S::mnuSearchStats,
     &S::mnuSearchStats_Click},

    {"mnuPlay", "&Play", "", "", nullptr, nullptr, {}, {}, {}, &S::mnuPlay},
    {"mnuPlayTop", "From &top", "F8", "mnuPlay", &S::mnuPlayTop, &S::mnuPlayTop_Click,
     {1, "Play from top (F8)", "play-top"}},
    {"mnuPlayCurTrack", "From &current Track", "F9", "mnuPlay", &S::mnuPlayCurTrack, &S::mnuPlayCurTrack_Click,
     {2, "Play from current Track (F9)", "play-current"}},
    {"mnuPlayRand", "&Randomly", "F11", "mnuPlay", &S::mnuPlayRand, &S::mnuPlayRand_Click,
     {3, "Play randomly (F11)", "play-random"}},
    {"", "-", "", "mnuPlay"},
    {"mnuPlayStop", "&Stop", "F12", "mnuPlay", &S::mnuPlayStop, &S::mnuPlayStop_Click,
     {5, "Stop playing (F12)", "stop"}},

    {"mnuBatch", "Batc&h", "", "", nullptr, nullptr, {}, {}, {}, &S::mnuBatch},
    {"mnuBatchNew", "Add all to &new batch...", "Ctrl+N", "mnuBatch", &S::mnuBatchNew, &S::mnuBatchNew_Click},
    {"mnuBatchSel", "Add all to &selected batch", "Ctrl+S", "mnuBatch", &S::mnuBatchSel, &S::mnuBatchSel_Click},
    {"mnuBatchSet", "Set all &to selected batch", "Ctrl+T", "mnuBatch", &S::mnuBatchSet, &S::mnuBatchSet_Click},
    {"", "-", "", "mnuBatch"},
    {"mnuBatch1New", "&Add selected track to new batch...", "Ctrl+A", "mnuBatch", &S::mnuBatch1New,
     &S::mnuBatch1New_Click},
    {"mnuBatch1Sel", "Add selected track to selected &batch", "Ctrl+B", "mnuBatch", &S::mnuBatch1Sel,
     &S::mnuBatch1Sel_Click},
    {"mnuBatchRem", "&Remove selected track from selected batch", "Ctrl+R", "mnuBatch", &S::mnuBatchRem,
     &S::mnuBatchRem_Click},
    {"", "-", "", "mnuBatch"},
    {"mnuBatchClear", "&Clear all tracks from selected batch", "Ctrl+E", "mnuBatch", &S::mnuBatchClear,
     &S::mnuBatchClear_Click},
};

} // namespace

// Twips inside fraSearch; cmdClose's left is set by the resize rule.
const frmSearch::Place frmSearch::kPlaces[] = {
    {"Label2", 120, 300, 1080, 255},      {"cmbBatch", 1260, 270, 3000, 315},
    {"Label1", 120, 690, 1080, 255},      {"cmbArtist", 1260, 660, 3000, 315},
    {"lblTrack", 120, 1080, 1080, 255},   {"txtTrack", 1260, 1050, 3000, 315},
    {"lblGenre", 120, 1470, 1080, 255},   {"cmbGenre", 1260, 1440, 3000, 315},
    {"lblDate", 120, 1860, 1080, 255},    {"txtDate", 1260, 1830, 3000, 315},
    {"lblFilename", 120, 2250, 1080, 255}, {"txtFilename", 1260, 2220, 3000, 315},
    {"lblLyrics", 4440, 300, 900, 255},   {"txtLyrics", 5400, 270, 3000, 855},
    {"lblNotes", 4440, 1200, 900, 255},   {"txtNotes", 5400, 1170, 3000, 855},
    {"chkCase", 4440, 2100, 3960, 270},   {"chkClear", 4440, 2400, 3960, 270},
    {"chkRandom", 4440, 2700, 3960, 270}, {"lblInfo", 120, 2640, 4200, 255},
    {"cmdSearch", 120, 3000, 1215, 360},  {"cmdReset", 1440, 3000, 1215, 360},
    {"cmdClose", 0, 3000, 1215, 360},
    {nullptr, 0, 0, 0, 0},
};

// Owned by the main window and kept above it by the window manager (it
// stands over a main window whose commands it holds), yet sizable and
// minimizable as a window of its own.
frmSearch::frmSearch(frmMain &main)
    : QMainWindow(&main, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                             | Qt::WindowCloseButtonHint),
      SearchCore(main), MainWindow(main)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    buildMenus();
    buildToolbar();
    // The minimum width is px(8640) = 576; the minimum height is the frame's 3480 twips plus 2400
    // for the toolbar and a few result rows, 5880 twips = 392 pixels.
    setMinimumSize(px(8640), px(kFrameHeight + 2400));
    resize(px(9600), px(7800));
    // The load step gets the main window's play batch index, or 0 when there is no such combo, and
    // its quick search text, or an empty string.
    Form_Load(main.cmbPlayBatch ? main.cmbPlayBatch->currentIndex() : 0,
              main.txtQSearch ? main.txtQSearch->text() : QString());
}

frmSearch::~frmSearch() = default;

void frmSearch::buildControls()
{
    // The client has no layout: Form_Resize places the frame, toolbar and list inside it, and
    // kPlaces places the controls inside the frame.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    fraSearch = new QGroupBox(QStringLiteral("Search Options"), client);
    fraSearch->setObjectName(QStringLiteral("fraSearch"));

    // Each helper names its widget, because the kPlaces loop finds every control by object name
    // with findChild.
    auto label = [this](QLabel *&l, const char *name, const char *caption) {
        l = new QLabel(QString::fromUtf8(caption), fraSearch);
        l->setObjectName(QString::fromLatin1(name));
    };
    auto combo = [this](QComboBox *&c, const char *name) {
        c = new QComboBox(fraSearch);
        c->setObjectName(QString::fromLatin1(name));
    };
    auto line = [this](QLineEdit *&e, const char *name) {
        e = new QLineEdit(fraSearch);
        e->setObjectName(QString::fromLatin1(name));
    };
    auto box = [this](QPlainTextEdit *&e, const char *name) {
        e = new QPlainTextEdit(fraSearch);
        e->setObjectName(QString::fromLatin1(name));
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab leaves the lyrics and notes boxes instead of typing a tab character, so these boxes
        // stay in the tab order.
        e->setTabChangesFocus(true);
    };
    auto check = [this](QCheckBox *&c, const char *name, const char *caption, bool on) {
        c = new QCheckBox(QString::fromUtf8(caption), fraSearch);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(on);
    };
    auto button = [this](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), fraSearch);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the default when it gets focus; eventFilter decides what Enter does in
        // a criterion.
        b->setAutoDefault(false);
    };

    // Made in tab order.
    label(Label2, "Label2", "&Batch:");
    combo(cmbBatch, "cmbBatch");
    label(Label1, "Label1", "&Artist:");
    combo(cmbArtist, "cmbArtist");
    label(lblTrack, "lblTrack", "&Track name:");
    line(txtTrack, "txtTrack");
    label(lblGenre, "lblGenre", "&Genre:");
    combo(cmbGenre, "cmbGenre");
    label(lblDate, "lblDate", "&Date:");
    line(txtDate, "txtDate");
    label(lblFilename, "lblFilename", "F&ilename:");
    line(txtFilename, "txtFilename");
    label(lblLyrics, "lblLyrics", "&Lyrics:");
    box(txtLyrics, "txtLyrics");
    label(lblNotes, "lblNotes", "&Notes:");
    box(txtNotes, "txtNotes");
    check(chkCase, "chkCase", "&Match case", false);
    check(chkClear, "chkClear", "&Clear results before each search", true);
    check(chkRandom, "chkRandom", "Rem&ove random tracks played", true);
    label(lblInfo, "lblInfo", "Wildcards can be used e.g. '*' and '?'");
    button(cmdSearch, "cmdSearch", "&Search");
    button(cmdReset, "cmdReset", "&Reset");
    button(cmdClose, "cmdClose", "Close");
    // Only the criteria get the filter. The buttons and the result list keep their own handling of
    // Enter and Ctrl keys.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbBatch, cmbArtist, txtTrack, cmbGenre, txtDate, txtFilename,
                                                      txtLyrics, txtNotes, chkCase, chkClear, chkRandom})
        w->installEventFilter(this);
    Label2->setBuddy(cmbBatch);
    Label1->setBuddy(cmbArtist);
    lblTrack->setBuddy(txtTrack);
    lblGenre->setBuddy(cmbGenre);
    lblDate->setBuddy(txtDate);
    lblFilename->setBuddy(txtFilename);
    lblLyrics->setBuddy(txtLyrics);
    lblNotes->setBuddy(txtNotes);
    QWidget *order[] = {cmbBatch, cmbArtist, txtTrack, cmbGenre, txtDate, txtFilename, txtLyrics,
                        txtNotes, chkCase,   chkClear,  chkRandom, cmdSearch, cmdReset, cmdClose};
    // Each consecutive pair is chained: 14 widgets give 13 setTabOrder calls, from cmbBatch
    // through to cmdClose.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The walk stops at the nullptr sentinel, and a name with no matching child is skipped.
    // cmdClose is placed at left 0 here and moved later by Form_Resize.
    for (const Place *p = kPlaces; p->name; ++p)
        if (auto *w = fraSearch->findChild<QWidget *>(QString::fromLatin1(p->name)))
            w->setGeometry(px(p->left), px(p->top), px(p->width), px(p->height));
    // A caption wider than its place at the desktop's font gets the room it
    // needs: its column of labels widens, and the boxes beside give it up.
    for (QLabel *first : {Label2, lblLyrics}) {
        QList<QLabel *> column;
        int need = 0;
        for (QLabel *l : fraSearch->findChildren<QLabel *>())
            if (l->buddy() && l->x() == first->x()) {
                column << l;
                need = std::max(need, l->sizeHint().width());
            }
        // Only the first label's width is compared, which works because every label in a column is
        // given the same width by kPlaces.
        const int extra = need - first->width();
        if (extra <= 0)
            continue;
        for (QLabel *l : column) {
            l->resize(need, l->height());
            QWidget *b = l->buddy();
            b->setGeometry(b->x() + extra, b->y(), b->width() - extra, b->height());
        }
    }

    // The toolbar is a plain child of the client rather than a QMainWindow toolbar area, so it
    // sits wherever Form_Resize puts it, under the frame.
    tb1 = new QToolBar(client);
    tb1->setObjectName(QStringLiteral("tb1"));
    tb1->setMovable(false);
    tb1->setIconSize(QSize(16, 16));

    // The view displays the lvResults list; the double-click and header handlers below work on the
    // list through this view.
    lvResultsView = new ListView(&lvResults, client);
    lvResultsView->setObjectName(QStringLiteral("lvResults"));
    // The header's clicks run the column-sort rule; the view's own sorting
    // stays off (switching it off again would make the header unclickable).
    lvResultsView->header()->setSortIndicatorShown(false);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    // Close and Esc both go through close(), so closeEvent always runs the unload step, whichever
    // way the window is closed.
    connect(cmdClose, &QPushButton::clicked, this, &frmSearch::cmdClose_Click);
    // The window's cancel button: Esc closes it.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &frmSearch::cmdClose_Click);
    connect(lvResultsView->header(), &QHeaderView::sectionClicked, this,
            [this](int col) { lvResults_ColumnClick(col); });
    connect(lvResultsView, &QAbstractItemView::doubleClicked, this, [this] { lvResults_DblClick(); });
}

void frmSearch::buildMenus()
{
    // Every action except separators, including the Filename list submenu's items, goes into
    // m_items by object name. menuItem looks actions up there, and eventFilter scans them for
    // shortcut clashes.
    commands::buildMenus<frmSearch>(*this, menuBar(), kCommands, [this](QAction *item, QMenu *) {
        if (!item->isSeparator())
            m_items.insert(item->objectName(), item);
    });
}

void frmSearch::mnuSearchAdd_Click()
{
    // m_picker is a QPointer, so it becomes null once the picker is destroyed, and the next call
    // makes a new one. While it exists, the call only raises it.
    if (!m_picker) {
        m_picker = new frmT2S(MainWindow);
        windowplace::placeOnOpener(m_picker, this);
        m_picker->show();
    }
    m_picker->raise();
    m_picker->activateWindow();
}

namespace {
// The keys a text box edits with; in a box they edit its text, elsewhere a
// menu item with the same key runs.
bool isEditingKey(const QKeyEvent *k)
{
    // This is the set of standard editing shortcuts that the text boxes keep even when a window
    // command has the same key.
    static constexpr QKeySequence::StandardKey keys[] = {
        QKeySequence::SelectAll,        QKeySequence::Copy,           QKeySequence::Cut,
        QKeySequence::Paste,            QKeySequence::Undo,           QKeySequence::Redo,
        QKeySequence::MoveToNextWord,   QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord,   QKeySequence::SelectPreviousWord,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
    };
    return std::any_of(std::begin(keys), std::end(keys), [k](QKeySequence::StandardKey s) { return k->matches(s); });
}
} // namespace

bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    // The text boxes bind other Ctrl keys of the window's (Ctrl+D, Ctrl+K,
    // ...) to editing of their own; the window's commands win those.
    if (event->type() == QEvent::ShortcutOverride) {
        // When a filtered ShortcutOverride is ignored, the focused widget does not claim the key,
        // so the window's action shortcut fires instead. For example, Ctrl+D in txtLyrics runs
        // mnuSearchDown while it is enabled. When it is disabled, the box keeps the key, because
        // only enabled, non-menu actions with an exactly matching shortcut are checked.
        const auto *k = static_cast<QKeyEvent *>(event);
        const QKeySequence seq(k->keyCombination());
        if ((k->modifiers() & Qt::ControlModifier) && !isEditingKey(k))
            for (QAction *a : std::as_const(m_items))
                if (!a->menu() && a->isEnabled() && a->shortcut() == seq) {
                    event->ignore();
                    return true;
                }
    }
    // Enter in a criterion searches, as the Search button does (Shift+Enter
    // still breaks a line in the lyrics and notes boxes).
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked off, so keypad Enter counts as well. Enter with Shift, Ctrl or
        // Alt falls through to the widget.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            cmdSearch_Click();
            return true;
        }
    }
    // All other events, and keys not taken above, go on to the default handling.
    return QMainWindow::eventFilter(watched, event);
}

void frmSearch::mnuFileTag_Click()
{
    // Only while the main window shows a track's information (a result was played).
    if (MainWindow.fraInfoVisible)
        frmTag::showModal(MainWindow, this);
}

void frmSearch::buildToolbar()
{
    // The vectors have 11 slots so that button indexes 1 to 10 are used directly. Slot 0 stays
    // null, and so does any index no entry fills.
    m_tb.fill(nullptr, 11);
    m_tbCommands.fill(nullptr, 11);
    int next = 1;
    // The loop needs entries in rising index order. With the table's 1, 2, 3, 5, 7, 8, 9, 10, the
    // gaps put separators in slots 4 and 6.
    for (const auto &[index, c] : commands::toolbar<frmSearch>(kCommands)) {
        while (next < index) {
            m_tb[next++] = tb1->addSeparator();
        }
        // This is the menu item member that the command row names, read through its member
        // pointer; the button runs it and mirrors its enabled state.
        QAction *cmd = this->*c->item;
        // The program's own pictures, whatever the desktop's icon theme holds.
        QAction *b = tb1->addAction(QIcon(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(c->tool.picture))), QString());
        b->setToolTip(QString::fromUtf8(c->tool.tooltip));
        b->setObjectName(QStringLiteral("tb%1").arg(index));
        b->setEnabled(cmd->isEnabled());
        // A button follows its menu item's enabled state.
        connect(cmd, &QAction::changed, b, [b, cmd] { b->setEnabled(cmd->isEnabled()); });
        // A click does not trigger the menu item directly; it goes through tb1_ButtonClick by
        // index.
        connect(b, &QAction::triggered, this, [this, i = index] { tb1_ButtonClick(i); });
        m_tb[index] = b;
        m_tbCommands[index] = cmd;
        next = index + 1;
    }
}

// QHash::value returns nullptr for a name that is not in the table.
QAction *frmSearch::menuItem(const QString &name) const { return m_items.value(name); }

// QVector::value returns nullptr outside 0 to 10. Slots 4 and 6 return their separator actions.
QAction *frmSearch::tbButton(int index) const { return m_tb.value(index); }

void frmSearch::tb1_ButtonClick(int index)
{
    // Separator slots have no command and so do nothing. A disabled command is not run even if its
    // button still looks enabled.
    if (QAction *a = m_tbCommands.value(index); a && a->isEnabled())
        a->activate(QAction::Trigger);
}

void frmSearch::Form_Resize()
{
    // Every step on its own: one that cannot be done leaves the others.
    QWidget *client = centralWidget();
    // Without a central widget there is nothing to lay out.
    if (!client)
        return;
    const int w = client->width(), h = client->height();
    // The frame takes the full width and a fixed 3480 twips (232 pixels) of height.
    fraSearch->setGeometry(0, 0, w, px(kFrameHeight));
    const int tbTop = fraSearch->height();
    tb1->setGeometry(0, tbTop, w, tb1->sizeHint().height());
    const int top = tbTop + tb1->height();
    // The list gets the remaining height, clamped at 0 when the window is shorter than the frame
    // plus the toolbar.
    lvResultsView->setGeometry(0, top, w, std::max(0, h - top));
    // Close is aligned to the right, with a right margin equal to cmdSearch's left margin: with a
    // 640-pixel frame, 640 - (81 + 8) = 551.
    cmdClose->move(fraSearch->width() - (cmdClose->width() + cmdSearch->x()), cmdClose->y());
}

void frmSearch::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, so the central widget already has its new size when Form_Resize
    // reads it.
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmSearch::SetSearchFonts()
{
    // The main window's font setting applies to the criteria and the result list only. Labels,
    // check boxes and buttons keep the default font.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbBatch, cmbArtist, txtTrack, cmbGenre, txtDate, txtFilename,
                                                      txtLyrics, txtNotes, lvResultsView})
        MainWindow.SetFont(w, false);
}

void frmSearch::ShowCaption(const QString &text) { setWindowTitle(fmt::shortCaption(text)); }

void frmSearch::ShowCombos()
{
    // Signals are off while a combo is refilled, so clearing and reselecting do not run change
    // handlers. Index 0 is always the "don't search" entry, so a Crit index of n picks items[n -
    // 1], whose id is stored as the item data.
    auto fill = [](QComboBox *c, const QString &first, const QVector<ComboItem> &items, int pick) {
        c->blockSignals(true);
        c->clear();
        c->addItem(first);
        for (const ComboItem &i : items)
            c->addItem(i.text, i.id);
        c->setCurrentIndex(pick);
        c->blockSignals(false);
    };
    fill(cmbBatch, QStringLiteral("<Don't search Batches>"), BatchItems, Crit.batch);
    fill(cmbArtist, QStringLiteral("<Don't search Artists>"), ArtistItems, Crit.artist);
    // The genre list is filled only the first time, because it never changes. Later calls leave
    // its selection as it is, and ShowCriteria sets it.
    if (cmbGenre->count() == 0) {
        cmbGenre->addItem(QStringLiteral("<Don't search Genres>"));
        for (int g = 0; g < modGenres::GenreCount; ++g)
            cmbGenre->addItem(GenreName(g), g);
        cmbGenre->setCurrentIndex(Crit.genre);
    }
}

void frmSearch::ShowCriteria()
{
    cmbBatch->setCurrentIndex(Crit.batch);
    cmbArtist->setCurrentIndex(Crit.artist);
    txtTrack->setText(Crit.track);
    cmbGenre->setCurrentIndex(Crit.genre);
    txtDate->setText(Crit.date);
    txtFilename->setText(Crit.filename);
    // Line breaks are CR LF in the criteria; the boxes hold LF.
    txtLyrics->setPlainText(QString(Crit.lyrics).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    txtNotes->setPlainText(QString(Crit.notes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    chkCase->setChecked(Crit.matchCase);
    chkClear->setChecked(Crit.clear);
    chkRandom->setChecked(Crit.removeRandom);
}

void frmSearch::ReadCriteria()
{
    // currentIndex is -1 for an empty combo. Clamping it to 0 stores the "don't search" choice
    // instead.
    Crit.batch = std::max(0, cmbBatch->currentIndex());
    Crit.artist = std::max(0, cmbArtist->currentIndex());
    Crit.track = txtTrack->text();
    Crit.genre = std::max(0, cmbGenre->currentIndex());
    Crit.date = txtDate->text();
    Crit.filename = txtFilename->text();
    // This is the reverse of ShowCriteria: each LF becomes CR LF again, so a round trip leaves the
    // criteria unchanged.
    Crit.lyrics = txtLyrics->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    Crit.notes = txtNotes->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    Crit.matchCase = chkCase->isChecked();
    Crit.clear = chkClear->isChecked();
    Crit.removeRandom = chkRandom->isChecked();
}

void frmSearch::ShowMoveState()
{
    // Both move items follow the one flag; their toolbar buttons follow them through the changed
    // connection.
    for (QAction *a : {mnuSearchUp, mnuSearchDown})
        a->setEnabled(MoveEnabled);
}

void frmSearch::cmdClose_Click() { close(); }

void frmSearch::closeEvent(QCloseEvent *event)
{
    // The flag makes the unload run only once, even if a close event arrives again. The picker is
    // closed before Form_Unload, and the main window is told last.
    if (!m_unloaded) {
        m_unloaded = true;
        if (m_picker)
            m_picker->close();
        Form_Unload();
        MainWindow.SearchWindowClosed();
    }
    // A close is never refused. With WA_DeleteOnClose set, the accepted close also deletes the
    // window.
    event->accept();
}
