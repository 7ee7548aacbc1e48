/*
 * Builds a tool window with two lists side by side. The constructor sets up columns and signal
 * hooks, then Form_Load copies each row of the main window's artist list into lvA: name, track
 * count, ID and added date. Choosing an lvA row runs lvA_ItemClick, which rebuilds lvT from the
 * configuration store and remembers that artist. lvT_DblClick then hands the current track and the
 * remembered artist to the search window. m_loading mutes the selection handler while lvA is
 * filled, and m_currentChanged keeps one click from filling lvT twice.
 */
#include "search/frmT2S.h"
#include "catalogue/frmMain.h"
#include "platform/Format.h"
#include "search/frmSearch.h"

#include <QEvent>

namespace {
// Design sizes are kept in twips and converted at 15 per pixel; px truncates, so the 2568-twip
// name column becomes 171 pixels, and tw(800) gives 12000.
constexpr int kTwipsPerPixel = 15;
int px(int twips) { return twips / kTwipsPerPixel; }
int tw(int pixels) { return pixels * kTwipsPerPixel; }

void currentUnselected(ReportList &list)
{
    // Makes row 0 current with the Clear flag so nothing is highlighted; an empty list has no row
    // 0 and is left alone.
    if (list.count() > 0)
        list.selection()->setCurrentIndex(list.index(0, 0), QItemSelectionModel::Clear);
}
} // namespace

frmT2S::frmT2S(frmMain &main)
    : QWidget(&main, Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      MainWindow(main),
      lvA({QStringLiteral("Artist"), QStringLiteral("Tracks"), QStringLiteral("Artist ID"), QStringLiteral("Added")}),
      lvT({QStringLiteral("Track"), QStringLiteral("Track ID"), QStringLiteral("Added")})
{
    setObjectName(QStringLiteral("frmT2S"));
    setWindowTitle(QStringLiteral("Add Tracks to Search"));
    setAttribute(Qt::WA_DeleteOnClose);
    lvA.setRightAligned(AITracks);
    lvA.setRightAligned(AIAID);
    lvT.setRightAligned(TITID);
    lvAView = new ListView(&lvA, this);
    lvAView->setObjectName(QStringLiteral("lvA"));
    lvTView = new ListView(&lvT, this);
    lvTView->setObjectName(QStringLiteral("lvT"));
    const int aWidths[] = {2568, 972, 1080, 2500}, tWidths[] = {2568, 1080, 2500};
    for (int c = 0; c < 4; ++c)
        lvAView->setColumnWidth(c, px(aWidths[c]));
    for (int c = 0; c < 3; ++c)
        lvTView->setColumnWidth(c, px(tWidths[c]));
    for (ListView *v : {lvAView, lvTView}) {
        v->setSortingEnabled(false);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    // The artist is chosen by every change of the current row and by a
    // click on the row that already was current.
    connect(lvA.selection(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // Form_Load sets m_loading around addRows and currentUnselected, so filling lvA does not
        // also fill lvT with the first artist's tracks.
        if (m_loading)
            return;
        m_currentChanged = true;
        lvA_ItemClick();
    });
    // The filter clears m_currentChanged on each press in the viewport. A press that moves the
    // current row sets the flag again before clicked arrives, so the clicked handler fills lvT
    // only when the click landed on the row that was already current.
    lvAView->viewport()->installEventFilter(this);
    connect(lvAView, &QAbstractItemView::clicked, this, [this] {
        if (!m_currentChanged)
            lvA_ItemClick();
    });
    connect(lvTView, &QAbstractItemView::doubleClicked, this, [this] { lvT_DblClick(); });

    resize(px(kWidth), px(kHeight));
    Form_Load();
}

frmT2S::~frmT2S() = default;

void frmT2S::Form_Load()
{
    MainWindow.SetFont(lvAView, false);
    MainWindow.SetFont(lvTView, false);
    const ReportList &art = MainWindow.lvArtist;
    QVector<QStringList> rows;
    rows.reserve(art.count());
    for (int r = 0; r < art.count(); ++r)
        rows.push_back({art.text(r), art.text(r, MainWindow.SIATracks), art.text(r, MainWindow.SIAID),
                        art.text(r, MainWindow.SIAAdded)});
    m_loading = true;
    lvA.addRows(rows);
    currentUnselected(lvA);
    m_loading = false;
}

void frmT2S::Form_Resize()
{
    const int w = tw(width()), h = tw(height());
    // Each list takes half the width less 180 twips and the height less 240, clamped at zero. A
    // window of 800 by 600 pixels is 12000 by 9000 twips, so lw is 5820 and lh is 8760; that gives
    // two lists of 388 by 584 pixels, with lvT starting at x = 404.
    const int lw = std::max(0, w / 2 - 180), lh = std::max(0, h - 240);
    lvAView->setGeometry(px(120), px(120), px(lw), px(lh));
    lvTView->setGeometry(px(lw + 240), px(120), px(lw), px(lh));
}

void frmT2S::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

bool frmT2S::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvAView->viewport() && event->type() == QEvent::MouseButtonPress)
        m_currentChanged = false;
    return QWidget::eventFilter(watched, event);
}

void frmT2S::lvA_ItemClick()
{
    lvT.clear();
    const int a = lvA.currentRow();
    if (a < 0) {
        m_aid.clear();
        return;
    }
    m_aid = lvA.text(a, AIAID);
    m_artist = lvA.text(a);
    m_artistAdded = lvA.text(a, AIAdded);
    const ConfigFile &cf = MainWindow.CF;
    // A damaged count cannot make the picker spin for ever.
    const qint64 n = std::min<qint64>(fmt::parseCount(lvA.text(a, AITracks)), 1 << 20);
    QVector<QStringList> rows;
    rows.reserve(int(std::max<qint64>(n, 0)));
    for (qint64 t = 1; t <= n; ++t) {
        const QString tid = cf.GetValue(schema::trackAt(m_aid, t));
        rows.push_back({cf.GetValue(schema::track(m_aid, schema::TrackField::Name, tid)), tid,
                        cf.GetValue(schema::track(m_aid, schema::TrackField::Added, tid))});
    }
    lvT.addRows(rows);
    currentUnselected(lvT);
}

void frmT2S::lvT_DblClick()
{
    const int t = lvT.currentRow();
    if (lvT.count() == 0 || t < 0 || m_aid.isEmpty())
        return;
    MainWindow.SearchWindow()->AddPickedTrack(m_aid, lvT.text(t, TITID), m_artist, lvT.text(t), m_artistAdded,
                                             lvT.text(t, TIAdded));
}
