/*
 * Builds a frameless splash window with a painted open book above the title, version, maker and
 * web labels, centred on the primary screen and put top-most through the velloy control. It closes
 * when its 3000 ms single-shot timer fires, on any key, or on a mouse release inside the window,
 * the picture or any label except the version label. Closing sets m_unloading, stops the timer and
 * emits unloaded. The splash namespace holds the one current window in a guarded pointer that
 * unloaded clears.
 */
#include "catalogue/frmSplash.h"
#include "catalogue/frmAbout.h"
#include "platform/Automation.h"

#include "BuildInfo.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Becomes null when unloaded is emitted, before deletion, so splashUp turns false as soon as
// closing starts.
QPointer<frmSplash> g_splash;

// The splash picture: an open book.
QPixmap bookPicture()
{
    QPixmap pm(96, 72);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 60), 2));
    // Draws the left page (side -1) and then its mirror about the spine at x = 48; the left page's
    // outer edge lands at 48 - 44 = 4, the right's at 92, inside the 96-pixel width.
    for (int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(48, 14);
        page.cubicTo(48 + side * 14, 6, 48 + side * 30, 6, 48 + side * 44, 12);
        page.lineTo(48 + side * 44, 62);
        page.cubicTo(48 + side * 30, 56, 48 + side * 14, 56, 48, 66);
        page.closeSubpath();
        p.fillPath(page, QColor(245, 240, 225));
        p.drawPath(page);
        // Five ruled lines per page, at y 22, 29, 36, 43 and 50, each rising 2 pixels toward the
        // outer edge.
        for (int y = 22; y <= 50; y += 7)
            p.drawLine(QPointF(48 + side * 10, y), QPointF(48 + side * 36, y - 2));
    }
    return pm;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, int pointSize, bool bold)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("Verdana"), pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    l->setAlignment(Qt::AlignCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

} // namespace

frmSplash::frmSplash(VelloyControl *velloy)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ravelune"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(24, 32, 64));
    setPalette(pal);

    imgBook = new QLabel(this);
    imgBook->setObjectName(QStringLiteral("imgBook"));
    imgBook->setPixmap(bookPicture());
    imgBook->setAlignment(Qt::AlignCenter);
    lblTitle = makeLabel(this, QStringLiteral("lblTitle"), QStringLiteral("Ravelune"), 26, true);
    lblVersion = makeLabel(this, QStringLiteral("lblVersion"), frmAbout::version(), 10, false);
    lblName = makeLabel(this, QStringLiteral("lblName"),
                        QStringLiteral(RAVELUNE_MAKER_NAME) + u'\n' + QStringLiteral(RAVELUNE_MAKER_MAIL), 9, false);
    lblWebsite = makeLabel(this, QStringLiteral("lblWebsite"), QStringLiteral(RAVELUNE_MAKER_WEB), 9, false);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(24, 18, 24, 18);
    box->addWidget(imgBook);
    box->addWidget(lblTitle);
    box->addWidget(lblVersion);
    box->addSpacing(12);
    box->addWidget(lblName);
    box->addWidget(lblWebsite);
    for (QLabel *l : {imgBook, lblTitle, lblVersion, lblName, lblWebsite})
        l->installEventFilter(this);

    resize(420, 300);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(3000);
    // It fires once, 3000 ms after construction, and closeEvent stops it if the window goes first.
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &frmSplash::Timer_Timer);
    Timer->start();

    // Into the top-most layer, keeping place and size.
    if (velloy) {
        // A failing TopMost does not stop the splash from being built.
        try {
            velloy->TopMost(this, true);
        } catch (const std::exception &) {
            // The splash shows in the normal layer then.
        }
    }
}

frmSplash::~frmSplash() = default;

void frmSplash::Timer_Timer() { unload(); }

void frmSplash::unload()
{
    // Once closing has begun, further timer, key or click requests do nothing.
    if (!m_unloading)
        close();
}

void frmSplash::keyPressEvent(QKeyEvent *e)
{
    e->accept();
    unload();
}

// A press only is accepted; the window closes on the release, so dragging out of it before
// releasing leaves it open.
void frmSplash::mousePressEvent(QMouseEvent *e) { e->accept(); }

void frmSplash::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // The release point is in window coordinates, so a release outside the window is ignored.
    if (rect().contains(e->position().toPoint()))
        unload();
}

bool frmSplash::eventFilter(QObject *watched, QEvent *e)
{
    // The labels and the picture take their own clicks, so that a click on
    // the version label does not reach the window.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
        return true;
    // Every press, double click and release on a watched child is swallowed; a release on the
    // version label closes nothing.
    if (e->type() == QEvent::MouseButtonRelease) {
        auto *w = static_cast<QWidget *>(watched);
        const auto *me = static_cast<QMouseEvent *>(e);
        if (watched != lblVersion && w->rect().contains(me->position().toPoint()))
            unload();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void frmSplash::closeEvent(QCloseEvent *e)
{
    // Set before unloaded is emitted, so a slot that calls back into unload cannot start a second
    // close.
    m_unloading = true;
    Timer->stop();
    emit unloaded();
    QWidget::closeEvent(e);
}

namespace splash {

frmSplash *showSplash(VelloyControl *velloy)
{
    // A window still up is closed before the new one replaces it in the handle.
    closeSplash();
    g_splash = new frmSplash(velloy);
    QObject::connect(g_splash, &frmSplash::unloaded, [] { g_splash = nullptr; });
    g_splash->show();
    return g_splash;
}

void closeSplash()
{
    if (g_splash)
        g_splash->close();
}

bool splashUp() { return !g_splash.isNull(); }

frmSplash *current() { return g_splash; }

void dropTopMost(VelloyControl *velloy)
{
    if (!g_splash || !velloy)
        return;
    try {
        velloy->TopMost(g_splash, false);
    } catch (const std::exception &) {
    }
}

} // namespace splash
