/*
 * Builds and drives the one help window of the program, a list of pages beside a browser that
 * shows HTML pages from the built-in help resources. A guarded global pointer holds that window.
 * showPage makes it on first use, or moves it under the current modal dialog or the opener, then
 * opens a page, places the window and raises it. showContext finds the page of the active window,
 * and an application-wide event filter turns an unmodified F1 into that call. Both open and the
 * browser's sourceChanged signal end in showing, which keeps the caption and the list selection on
 * the page shown.
 */
#include "platform/frmHelp.h"
#include "platform/WindowPlace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

// Called before each look into the folder, so the resources are registered whichever entry point
// runs first.
static void initHelpResources()
{
    Q_INIT_RESOURCE(help);
}

const QString frmHelp::Folder = QStringLiteral(":/help");
const QString frmHelp::MainPage = QStringLiteral("frmMain.html");

namespace {

// The QPointer turns null when the window is deleted on close, so the next showPage builds a new
// window.
QPointer<frmHelp> g_help;

QString pagePath(const QString &page)
{
    return frmHelp::Folder + u'/' + page;
}

bool isPage(const QString &page)
{
    initHelpResources();
    // Only a bare file name ending in .html that exists in the folder is a page; any name with a
    // slash is refused.
    return !page.contains(u'/') && page.endsWith(QLatin1String(".html")) && QFileInfo::exists(pagePath(page));
}

// F1 with no modifier, wherever the keyboard focus is.
class HelpKey : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() == QEvent::KeyPress && obj->isWidgetType()) {
            auto *ke = static_cast<QKeyEvent *>(ev);
            // The keypad flag is ignored and any other modifier lets the key through; returning
            // true keeps the focused widget from seeing the key.
            if (ke->key() == Qt::Key_F1 && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                frmHelp::showContext();
                return true;
            }
        }
        return QObject::eventFilter(obj, ev);
    }
};

} // namespace

QStringList frmHelp::pages()
{
    initHelpResources();
    QStringList files = QDir(Folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    QList<std::pair<QString, QString>> titled;
    for (const QString &f : files)
        if (f != MainPage)
            titled.append({pageTitle(f).toCaseFolded(), f});
    // Pairs sort by folded title, then by file name when two titles match; the main page is left
    // out here and put first, but only if it exists.
    std::sort(titled.begin(), titled.end());
    QStringList out;
    if (files.contains(MainPage))
        out << MainPage;
    for (const auto &t : titled)
        out << t.second;
    return out;
}

QString frmHelp::pageTitle(const QString &page)
{
    QFile f(pagePath(page));
    if (!f.open(QIODevice::ReadOnly))
        return page;
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    // Only the first 64 KiB of the file are searched for the title.
    const QRegularExpressionMatch m = title.match(QString::fromUtf8(f.read(64 * 1024)));
    if (!m.hasMatch())
        return page;
    // Entities and line breaks as the page shows them.
    QTextDocument doc;
    doc.setHtml(m.captured(1));
    const QString text = doc.toPlainText().simplified();
    return text.isEmpty() ? page : text;
}

QString frmHelp::pageFor(const QWidget *window)
{
    // Climbs from a top-level window to the top-level window of its parent. For example, a dialog
    // "frmEdit" owned by frmMain, with no frmEdit.html, gives frmMain.html.
    for (const QWidget *w = window ? window->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const QString page = w->objectName() + QStringLiteral(".html");
        if (isPage(page))
            return page;
    }
    return MainPage;
}

frmHelp *frmHelp::current()
{
    return g_help;
}

frmHelp *frmHelp::showPage(const QString &page, QWidget *from)
{
    // A window under a modal dialog takes no input: while one is up, the
    // help window belongs to it.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner && from)
        owner = from->window();
    if (!g_help)
        g_help = new frmHelp(owner);
    else if (g_help->parentWidget() != owner) {
        // Reparenting hides the widget and drops its window flag, so Qt::Window is passed again
        // and the old geometry is put back.
        const QRect geometry = g_help->geometry();
        g_help->setParent(owner, Qt::Window);
        g_help->setGeometry(geometry);
    }
    g_help->open(isPage(page) ? page : MainPage);
    // A window that was shown before keeps its place, so this only positions the first showing.
    windowplace::placeOnOpener(g_help, owner);
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
    return g_help;
}

frmHelp *frmHelp::showContext()
{
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    // F1 in the help window itself stays on its page.
    if (g_help && active == g_help)
        return g_help;
    return showPage(pageFor(active), active);
}

void frmHelp::installHelpKey()
{
    static QPointer<HelpKey> installed;
    if (installed || !qApp)
        return;
    installed = new HelpKey(qApp);
    qApp->installEventFilter(installed);
}

frmHelp::frmHelp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ravelune Help"));

    auto *split = new QSplitter(this);
    lstContents = new QListWidget(split);
    lstContents->setObjectName(QStringLiteral("lstContents"));
    txtPage = new QTextBrowser(split);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    // Links between pages stay in the window; web addresses go to the
    // desktop's browser.
    txtPage->setOpenExternalLinks(true);
    // Lets relative links between pages resolve inside the help folder.
    txtPage->setSearchPaths({Folder});
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 520});
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(split);

    for (const QString &page : pages()) {
        auto *item = new QListWidgetItem(pageTitle(page), lstContents);
        item->setData(Qt::UserRole, page);
    }
    connect(lstContents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { open(item->data(Qt::UserRole).toString()); });
    connect(lstContents, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // Skips the item that showing has just selected, so the page is not opened a second time.
        if (item && item->data(Qt::UserRole).toString() != currentPage())
            open(item->data(Qt::UserRole).toString());
    });
    // Sent before source() has the new page.
    connect(txtPage, &QTextBrowser::sourceChanged, this,
            [this](const QUrl &url) { showing(QFileInfo(url.path()).fileName()); });
    // Esc closes it, as it closes the dialogs.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    resize(720, 520);
}

void frmHelp::open(const QString &page)
{
    // A page already shown is not reloaded. For example, "frmMain.html" becomes the URL
    // "qrc:/help/frmMain.html".
    if (page != currentPage())
        txtPage->setSource(QUrl(QStringLiteral("qrc") + pagePath(page)));
    showing(page);
}

QString frmHelp::currentPage() const
{
    // A source path such as "/help/frmMain.html" gives "frmMain.html".
    return QFileInfo(txtPage->source().path()).fileName();
}

void frmHelp::showing(const QString &page)
{
    setWindowTitle(isPage(page) ? pageTitle(page) + QStringLiteral(" - Ravelune Help") : QStringLiteral("Ravelune Help"));
    for (int i = 0; i < lstContents->count(); ++i) {
        if (lstContents->item(i)->data(Qt::UserRole).toString() == page) {
            // Blocks currentItemChanged so that selecting the row does not call open again.
            const QSignalBlocker block(lstContents);
            lstContents->setCurrentRow(i);
            break;
        }
    }
}
