// The main window's client area: its controls are placed by hand, in twips,
// by the layout rules whenever the window's size or what it shows changes.
#include "catalogue/frmMain.h"
#include "platform/Format.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

int px(float twips)
{
    return int(std::lround(twips / layout::TwipsPerPixel));
}

float tw(int pixels)
{
    return float(pixels) * layout::TwipsPerPixel;
}

// Places w at r. Edges are rounded, not sizes, so controls that share an
// edge in twips share it in pixels.
void place(QWidget *w, const layout::Rect &r)
{
    if (!w)
        return;
    const int left = px(r.left), top = px(r.top);
    w->setGeometry(left, top, std::max(0, px(r.left + r.width) - left), std::max(0, px(r.top + r.height) - top));
}

// A caption that must keep to its design width (the next control starts
// where it ends) gets a smaller type when the window's font is too wide.
void fitCaption(QLabel *label, int width)
{
    QString text = label->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    QFont f = label->font();
    qreal size = f.pointSizeF();
    if (size <= 0)
        return;   // a font given in pixels stays as it is
    while (size > 6 && QFontMetricsF(f).horizontalAdvance(text) > width) {
        size -= 0.5;
        f.setPointSizeF(size);
    }
    label->setFont(f);
}

// Re-runs the layout when the client area changes size.
class ClientResize : public QObject {
public:
    explicit ClientResize(frmMain *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() == QEvent::Resize)
            m_w->Form_Resize();
        return QObject::eventFilter(obj, ev);
    }

private:
    frmMain *m_w;
};

} // namespace

void frmMain::buildWindow()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    for (QWidget *w : {static_cast<QWidget *>(lvArtistView), static_cast<QWidget *>(lvTrackView),
                       static_cast<QWidget *>(lvBG)})
        if (w)
            w->setParent(m_client);

    buildMenus();
    buildToolbar();
    buildPanels();
    if (lvBG)
        lvBG->lower();   // the background list lies under the lists and frames
    hookBackgroundList();

    // The design's sizes where the layout reads measured ones: the toolbar
    // row's height and the controls on it.
    LayoutTw = layout::designGeometry();
    const int rowHeight = tb1->sizeHint().height();
    tb1->setFixedHeight(rowHeight);
    LayoutTw.cmbPlayBatch.height = tw(std::min(rowHeight, cmbPlayBatch->sizeHint().height()));
    LayoutTw.txtQSearch.height = tw(std::min(rowHeight, txtQSearch->sizeHint().height()));
    LayoutTw.cmdBOO.height = std::min(LayoutTw.cmdBOO.height, tw(rowHeight));
    // The website label ends where the website box begins.
    fitCaption(lblWebsite, px(LayoutTw.lblWebsite.left + LayoutTw.lblWebsite.width) - px(LayoutTw.lblWebsite.left));

    for (QWidget *w : std::initializer_list<QWidget *>{
             lvArtistView, lvTrackView, fraPics, picArtist, picTrack, lblArtist, lblTrack, lblWebsite, txtWebsite, cmdGo,
             fraInfo, lblLyrics, lblNotes, txtLyrics, txtNotes, cmbPlayBatch, cmdBOO, txtQSearch, WMPView[0],
             WMPView[1]})
        w->setMinimumSize(0, 0);

    m_client->installEventFilter(new ClientResize(this));
}

void frmMain::Form_Resize()
{
    if (!m_client || !tb1)
        return;
    hookBackgroundList();
    // Start-up's "/dev" switch shows the store-contents items; start-up ends
    // with the command enabling, which lays the window out.
    if (ShowDevItems) {
        mnuFileDivCF->setVisible(true);
        mnuFileCF->setVisible(true);
    }

    // Sizes the layout reads but never sets: the labels size themselves to
    // their captions, up to the room between the two pictures (a longer
    // caption is cut short, and shown whole as the tooltip); the progress
    // bar keeps its own height.
    const float room = (tw(m_client->width()) / 2 - 1935) - 120
                       - (LayoutTw.picArtist.left + LayoutTw.picArtist.width + 120);
    const std::pair<QLabel *, QString> captions[] = {{lblArtist, lblArtistCaption}, {lblTrack, lblTrackCaption}};
    for (const auto &[label, caption] : captions) {
        // A caption is rarely a whole number of pixels wide: its width is
        // rounded up, never down, or a name that fits would be cut.
        const int text = int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(fmt::shortCaption(caption))));
        const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->margin();
        const float want = tw(text + margins + 2);
        (label == lblArtist ? LayoutTw.lblArtist : LayoutTw.lblTrack).width = std::max(0.0f, std::min(want, room));
    }
    const bool ownPB = PBView && PBView->parentWidget() == m_client;
    if (ownPB)
        LayoutTw.PB.height = tw(PBView->height());

    layout::Inputs in;
    in.W = tw(m_client->width());
    in.H = tw(m_client->height());
    in.T = tw(tb1->height());
    in.trackListVisible = lvTrackView && !lvTrackView->isHidden();
    in.infoVisible = fraInfo && !fraInfo->isHidden();
    const layout::Geometry g = layout::formResize(in, LayoutTw);
    LayoutTw = g;

    tb1->setGeometry(0, 0, px(g.cmbPlayBatch.left), tb1->height());
    place(lvArtistView, g.lvArtist);
    place(lvTrackView, g.lvTrack);
    if (lvBG) {
        place(lvBG, g.lvBG);
        lvBG->setVisible(g.lvBGVisible);
    }
    place(cmbPlayBatch, g.cmbPlayBatch);
    place(cmdBOO, g.cmdBOO);
    place(txtQSearch, g.txtQSearch);
    place(fraPics, g.fraPics);
    place(picArtist, g.picArtist);
    place(picTrack, g.picTrack);
    place(lblArtist, g.lblArtist);
    place(lblTrack, g.lblTrack);
    for (const auto &[label, whole] : captions) {
        label->setProperty("caption", whole);
        const QString caption = fmt::shortCaption(whole);
        // A window not shown yet has no real size: the caption waits whole
        // for the layout that comes with the showing. Only a caption wider
        // than the room the label got is cut.
        const int space = std::max(0, label->contentsRect().width() - 2 * label->margin());
        const bool fits = QFontMetricsF(label->font()).horizontalAdvance(caption) <= space;
        const QString shown = !isVisible() || fits ? caption
                                                   : label->fontMetrics().elidedText(caption, Qt::ElideRight, space);
        label->setText(shown);
        label->setToolTip(shown == caption ? QString() : caption);
        // A blank caption (or no room at all) draws nothing, not even the
        // user's back colour.
        label->setVisible(!caption.trimmed().isEmpty() && !shown.trimmed().isEmpty());
    }
    place(lblWebsite, g.lblWebsite);
    place(txtWebsite, g.txtWebsite);
    place(cmdGo, g.cmdGo);
    place(fraInfo, g.fraInfo);
    place(lblLyrics, g.lblLyrics);
    place(lblNotes, g.lblNotes);
    place(txtLyrics, g.txtLyrics);
    place(txtNotes, g.txtNotes);
    place(WMPView[0], g.WMP0);
    place(WMPView[1], g.WMP1);
    if (ownPB)
        place(PBView, g.PB);
}
