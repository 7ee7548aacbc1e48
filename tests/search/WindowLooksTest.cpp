// The main and search windows as a user sees them on his desktop: the
// toolbars' pictures, where the windows without a place of their own open,
// and a saved search's genre through the window's own box.
#include "support/Headless.h"

#include "catalogue/frmMain.h"
#include "catalogue/frmStats.h"
#include "catalogue/store/PWAD.h"
#include "platform/ScriptedMediaPlayer.h"
#include "platform/WindowPlace.h"
#include "platform/frmHelp.h"
#include "search/frmSearch.h"
#include "search/frmT2S.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QToolBar>

namespace {

class WindowLooks : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        services::setPlayers(&factory);
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        services::setPlayers(nullptr);
        Headless::TearDown();
    }
    frmSearch *openSearch()
    {
        w->mnuSearch_Click();
        return w->findChild<frmSearch *>();
    }
    ScriptedPlayerFactory factory;
    std::unique_ptr<frmMain> w;
};

// An icon theme that has a picture (plain magenta) for every name a
// toolbar could ask a theme for.
class MagentaTheme {
public:
    explicit MagentaTheme(const QString &root)
    {
        m_paths = QIcon::themeSearchPaths();
        m_name = QIcon::themeName();
        const QString dir = root + QStringLiteral("/Magenta/16x16/actions");
        QDir().mkpath(dir);
        writeFile(root + QStringLiteral("/Magenta/index.theme"),
                  "[Icon Theme]\nName=Magenta\nDirectories=16x16/actions\n\n"
                  "[16x16/actions]\nSize=16\nType=Fixed\n");
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::magenta);
        for (const char *n : {"document-new", "document-open", "document-save", "media-playback-start",
                              "media-skip-backward", "media-playlist-shuffle", "media-playlist-repeat", "edit-find",
                              "view-list-details", "contact-new", "document-properties", "list-remove", "list-add",
                              "document-edit", "edit-delete", "edit-cut", "edit-copy", "edit-paste",
                              "media-playback-stop", "go-up", "go-down"})
            img.save(dir + u'/' + QLatin1String(n) + QStringLiteral(".png"));
        QIcon::setThemeSearchPaths({root});
        QIcon::setThemeName(QStringLiteral("Magenta"));
    }
    ~MagentaTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

private:
    QStringList m_paths;
    QString m_name;
};

// Every button of the toolbar shows a picture of the program's own.
void expectOwnPictures(QToolBar *tb)
{
    SCOPED_TRACE(tb->window()->objectName().toStdString());
    int buttons = 0;
    for (QAction *a : tb->actions()) {
        if (a->isSeparator())
            continue;
        ++buttons;
        SCOPED_TRACE(a->toolTip().toStdString());
        const QImage img = a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull()) << "no picture";
        bool drawn = false, theirs = true;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                drawn = drawn || c.alpha() > 0;
                theirs = theirs && c == QColor(Qt::magenta);
            }
        EXPECT_TRUE(drawn) << "a blank picture";
        EXPECT_FALSE(theirs) << "the desktop theme's picture";
    }
    EXPECT_GT(buttons, 0);
}

TEST_F(WindowLooks, EveryToolbarButtonShowsTheProgramsOwnPictureWhateverTheTheme)
{
    for (bool theme : {false, true}) {
        SCOPED_TRACE(theme ? "a theme with every picture" : "no icon theme");
        std::unique_ptr<MagentaTheme> magenta;
        if (theme)
            magenta = std::make_unique<MagentaTheme>(path(QStringLiteral("icons")));
        else
            QIcon::setThemeName(QString());
        w.reset();
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        w->show();
        expectOwnPictures(w->tb1);
        frmSearch *f = openSearch();
        ASSERT_TRUE(f);
        expectOwnPictures(f->tb1);
    }
}

// The rectangle: centred on the opener, then inside the screen's room.
TEST(WindowPlace, CentredOnTheOpenerAndWholeOnTheScreen)
{
    const QRect screen(0, 30, 1280, 994);   // a panel along the top
    const struct {
        const char *what;
        QSize frame;
        QRect opener, placed;
    } cases[] = {
        {"centred", {400, 300}, {100, 100, 800, 600}, {300, 250, 400, 300}},
        {"opener in the bottom-right corner", {640, 520}, {900, 700, 800, 600}, {640, 504, 640, 520}},
        {"opener off the top-left", {640, 520}, {-500, -400, 600, 500}, {0, 30, 640, 520}},
        {"larger than the screen", {1400, 1100}, {100, 100, 800, 600}, {0, 30, 1280, 994}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowplace::centredOn(c.frame, c.opener, screen), c.placed) << c.what;
}

// The search, statistics, help and add-tracks windows open centred on the
// window that opened them, and whole on the screen when that one is off in
// a corner.
TEST_F(WindowLooks, WindowsOpenCentredOnTheirOpenerAndWholeOnTheScreen)
{
    const QRect screen = w->screen()->availableGeometry();
    auto expectPlaced = [&](QWidget *win, const QWidget *opener) {
        ASSERT_TRUE(win);
        SCOPED_TRACE(win->objectName().toStdString());
        EXPECT_TRUE(win->isVisible());
        const QRect r = win->frameGeometry();
        EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        const QRect o = opener->frameGeometry();
        const QRect want = windowplace::centredOn(r.size(), o, screen);
        EXPECT_EQ(r.topLeft(), want.topLeft());
    };
    const QSize size(std::min(760, screen.width()), std::min(560, screen.height()));
    for (const QPoint at : {screen.center() - QPoint(size.width() / 2, size.height() / 2),
                            screen.bottomRight() - QPoint(size.width() / 3, size.height() / 3)}) {
        SCOPED_TRACE(at.x());
        w->move(at);
        w->resize(size);
        QApplication::processEvents();

        w->mnuToolsStats_Click();
        expectPlaced(w->StatsWindow, w.get());
        // Opened again, it stays where it is.
        const QPoint stats = w->StatsWindow->pos();
        w->StatsWindow->hide();
        w->move(at + QPoint(10, 10));
        w->mnuToolsStats_Click();
        EXPECT_EQ(w->StatsWindow->pos(), stats);
        w->move(at);
        delete w->StatsWindow;   // the next round opens a new one
        w->StatsWindow = nullptr;
        w->Stats = nullptr;

        w->mnuContents_Click();
        expectPlaced(frmHelp::current(), w.get());
        frmHelp::current()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        frmSearch *f = openSearch();
        expectPlaced(f, w.get());
        f->mnuSearchAdd->trigger();
        auto *picker = w->findChild<frmT2S *>();
        expectPlaced(picker, f);
        if (picker)
            picker->close();
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The genre box's first item (no genre) and its last genre are written to a
// saved search and read back into the box as they were.
TEST_F(WindowLooks, ASavedSearchKeepsTheGenreAtEitherEndOfItsRange)
{
    frmSearch *f = openSearch();
    ASSERT_TRUE(f);
    const int last = f->cmbGenre->count() - 1;
    ASSERT_EQ(last, 151);
    for (const int genre : {0, last}) {
        SCOPED_TRACE(genre);
        const QString file = path(QStringLiteral("genre%1.rls").arg(genre));
        f->cmbGenre->setCurrentIndex(genre);
        prompts.answerSaveFile(file);
        f->mnuFileExport->trigger();
        PWAD saved(QStringLiteral("RVLS"));
        EXPECT_EQ(saved.ReadLumpByName(file, QStringLiteral("GENRE")), QByteArray::number(genre));

        f->cmbGenre->setCurrentIndex(genre == 0 ? last : 0);
        prompts.answerOpenFile(file);
        f->mnuFileImport->trigger();
        EXPECT_EQ(f->cmbGenre->currentIndex(), genre);
        EXPECT_EQ(f->cmbGenre->currentText(), f->cmbGenre->itemText(genre));
    }
}

} // namespace
