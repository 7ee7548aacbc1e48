// The options dialog: what it shows from the settings, what it writes on
// close and what it applies at once.
#include "DialogFixture.h"

#include "catalogue/Backgrounds.h"
#include "dialogs/frmOptions.h"
#include "search/frmSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QApplication>

namespace {

// Settings that keep the order of their writes.
class RecordingSettings : public ScriptedSettings {
public:
    // Appends each write as "key=value" before passing it on, so tests can compare both the order
    // and the count of the writes a close makes.
    void set(const QString &key, const QString &value) override
    {
        writes << key + u'=' + value;
        ScriptedSettings::set(key, value);
    }
    QStringList writes;
};

class Options : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The recording store replaces the fixture's settings for every test in this group.
        services::setSettings(&rec);
        // What a first start-up leaves in an empty store.
        rec.values = {{QStringLiteral("StopPlay"), QStringLiteral("0")},
                      {QStringLiteral("OpenSame"), QStringLiteral("1")},
                      {QStringLiteral("BatchesOnOpen"), QStringLiteral("1")}};
    }
    // Points the services back at the fixture's own settings before rec, a member of this fixture,
    // is destroyed with it.
    void TearDown() override
    {
        services::setSettings(&settings);
        DialogTest::TearDown();
    }
    QString stored(const char *key) const { return rec.get(QLatin1String(key)); }
    RecordingSettings rec;
};

TEST_F(Options, ACloseAfterTheFirstStartUpWritesTheThirteenSettingsInOrder)
{
    // SP starts at 1 so the test can see the close set it to 0, in step with the stored StopPlay
    // of "0".
    w->SP = 1;
    {
        frmOptions dlg(*w);
        // Writes made while the dialog loads are dropped, so only the close's thirteen are
        // compared.
        rec.writes.clear();
        dlg.cmdClose_Click();
    }
    EXPECT_EQ(rec.writes, (QStringList{"BackColour=5000268", "FontBold=False", "ForeColour=16777215",
                                       "FontName=Arial", "FontSize=12", "FontItalic=False",
                                       "FontStrikethrough=False", "FontUnderline=False", "OpenSame=1",
                                       "Gridlines=0", "StopPlay=0", "BGPic=2", "BGPicFile="}));
    EXPECT_EQ(w->SP, 0);
}

TEST_F(Options, ButtonsAndChoosersChangeTheChoiceOrNothing)
{
    FontChoice chosen{QStringLiteral("DejaVu Serif"), 10.5, true, true, false, true};
    const struct {
        const char *name;
        std::function<void(frmOptions &, ScriptedPrompts &)> act;
        QStringList expected;   // key=value pairs written on close that differ from the defaults
        bool fntUntouched;
    } cases[] = {
        {"reset answered yes",
         [](frmOptions &d, ScriptedPrompts &p) {
             p.answerColour(std::nullopt);
             d.cmdBColour->click();   // cancelled chooser
             p.answerMessage(MsgAnswer::Yes);
             d.cmdReset_Click();
         },
         {"BackColour=-2147483643", "ForeColour=-2147483640", "FontName=Arial", "FontSize=12"},
         false},
        {"reset answered no",
         [](frmOptions &d, ScriptedPrompts &p) {
             p.answerMessage(MsgAnswer::No);
             d.cmdReset_Click();
         },
         {"BackColour=1193046", "ForeColour=65280"},
         true},
        {"default colours",
         [](frmOptions &d, ScriptedPrompts &) {
             d.cmdDBColour_Click();
             d.cmdDFColour_Click();
         },
         {"BackColour=5000268", "ForeColour=16777215"},
         false},
        {"background default only",
         [](frmOptions &d, ScriptedPrompts &) { d.cmdDBColour_Click(); },
         {"BackColour=5000268", "ForeColour=65280"},
         true},
        {"colours chosen",
         [](frmOptions &d, ScriptedPrompts &p) {
             p.answerColour(0x0000FF);
             d.cmdFColour_Click();
             p.answerColour(0xFF0000);
             d.cmdBColour_Click();
         },
         {"BackColour=16711680", "ForeColour=255"},
         false},
        {"colours cancelled",
         [](frmOptions &d, ScriptedPrompts &p) {
             p.answerColour(std::nullopt);
             d.cmdFColour_Click();
             p.answerColour(std::nullopt);
             d.cmdBColour_Click();
             p.answerFont(std::nullopt);
             d.cmdFont_Click();
         },
         {"BackColour=1193046", "ForeColour=65280", "FontName=DejaVu Sans", "FontSize=9"},
         true},
        {"font chosen",
         [chosen](frmOptions &d, ScriptedPrompts &p) {
             p.answerFont(chosen);
             d.cmdFont_Click();
         },
         {"FontName=DejaVu Serif", "FontSize=10.5", "FontBold=True", "FontItalic=True",
          "FontStrikethrough=False", "FontUnderline=True", "ForeColour=65280"},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same stored colours, font and flags, so a case's writes come
        // only from its own actions.
        rec.values[QStringLiteral("BackColour")] = QStringLiteral("1193046");
        rec.values[QStringLiteral("ForeColour")] = QStringLiteral("65280");
        rec.values[QStringLiteral("FontName")] = QStringLiteral("DejaVu Sans");
        rec.values[QStringLiteral("FontSize")] = QStringLiteral("9");
        for (const char *k : {"FontBold", "FontItalic", "FontStrikethrough", "FontUnderline"})
            rec.values[QLatin1String(k)] = QStringLiteral("False");
        frmOptions dlg(*w);
        const FontChoice fnt = dlg.FNT;
        const int fntColour = dlg.FNTColour;
        // FNTColour is loaded from the stored ForeColour.
        EXPECT_EQ(fntColour, 65280);
        c.act(dlg, prompts);
        // Cases that cancel a chooser or answer No must leave the font and its colour as loaded;
        // in the others FNTColour must end equal to ForeColour.
        if (c.fntUntouched) {
            EXPECT_EQ(dlg.FNT, fnt);
            EXPECT_EQ(dlg.FNTColour, fntColour);
        } else {
            EXPECT_EQ(dlg.FNTColour, dlg.ForeColour);
        }
        dlg.cmdClose_Click();
        // Only the listed keys are checked. Each "key=value" is split at its first '=' and rebuilt
        // from the store, so in "colours chosen" the answers 0x0000FF and 0xFF0000 must come back
        // as ForeColour=255 and BackColour=16711680.
        for (const QString &kv : c.expected) {
            const QString key = kv.section(u'=', 0, 0);
            EXPECT_EQ(key + u'=' + rec.get(key), kv);
        }
    }
    // The chooser opened on the dialog's copy.
    ASSERT_FALSE(prompts.records().isEmpty());
}

TEST_F(Options, StoredChecksAndBackgroundChoices)
{
    const struct {
        const char *bgpic;
        const char *checks;   // OpenSame, Gridlines, StopPlay as stored ("-" missing)
        int index;
        const char *written;
        const char *boxes;
    } cases[] = {
        {"2", "---", 2, "2", "101"},     {"40", "010", -1, "-1", "010"}, {"abc", "x1y", -1, "-1", "111"},
        {"0", "100", 0, "0", "100"},     {"34", "---", 34, "34", "101"}, {"-1", "---", -1, "-1", "101"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bgpic);
        // Each row starts from a store holding only BGPic and the checks it names. "40" lies past
        // the last index, 34, and "abc" is no number, so both leave no selection and write "-1".
        // With all three checks missing the boxes come back "101", and "x1y" comes back "111".
        rec.values.clear();
        rec.values[QStringLiteral("BGPic")] = QLatin1String(c.bgpic);
        const char *keys[] = {"OpenSame", "Gridlines", "StopPlay"};
        for (int i = 0; i < 3; ++i)
            if (c.checks[i] != '-')
                rec.values[QLatin1String(keys[i])] = QString(QLatin1Char(c.checks[i]));
        frmOptions dlg(*w);
        // Index 34 carries "32", so a built-in picture's index is its number plus two; below,
        // index 0 means no picture and index 1 the custom path.
        EXPECT_EQ(dlg.cmbBGPic->count(), 35);
        EXPECT_EQ(dlg.cmbBGPic->itemText(34), "32");
        EXPECT_EQ(dlg.cmbBGPic->currentIndex(), c.index);
        dlg.cmdClose_Click();
        EXPECT_EQ(stored("BGPic"), QLatin1String(c.written));
        EXPECT_EQ(stored("OpenSame") + stored("Gridlines") + stored("StopPlay"), QLatin1String(c.boxes));
    }
}

TEST_F(Options, BuiltInPicturesReplaceTheirTemporaryFile)
{
    frmOptions dlg(*w);
    const QString jpg = w->TF + QStringLiteral("/bgpic.jpg"), gif = w->TF + QStringLiteral("/bgpic.gif");
    // Index 31 is built-in 29 and index 30 is built-in 28. The first is written into the temp
    // folder TF as bgpic.jpg, the second as bgpic.gif, and each choice removes the other's file.
    dlg.cmbBGPic->setCurrentIndex(29 + 2);
    EXPECT_TRUE(QFile::exists(jpg));
    EXPECT_FALSE(QFile::exists(gif));
    EXPECT_TRUE(w->lvBG->hasPicture());
    EXPECT_FALSE(dlg.picBGPic->pixmap().isNull());
    dlg.cmbBGPic->setCurrentIndex(28 + 2);
    EXPECT_FALSE(QFile::exists(jpg));
    EXPECT_TRUE(QFile::exists(gif));
    EXPECT_EQ(w->lvBG->picture().size(), QSize(64, 64));
    dlg.cmbBGPic->setCurrentIndex(0);
    EXPECT_FALSE(w->lvBG->hasPicture());
    EXPECT_TRUE(dlg.picBGPic->pixmap().isNull());
}

TEST_F(Options, ACustomPathShowsOnlyOnceItNamesAPicture)
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString pic = path(QStringLiteral("bg.png"));
    ASSERT_TRUE(img.save(pic));
    const QString junk = path(QStringLiteral("bg.txt"));
    writeFile(junk, "not a picture");

    frmOptions dlg(*w);
    ASSERT_TRUE(w->lvBG->hasPicture());   // the built-in default
    // With the custom path chosen and its box empty, nothing is shown.
    dlg.cmbBGPic->setCurrentIndex(1);
    EXPECT_FALSE(w->lvBG->hasPicture());
    // Every proper prefix of the path is tried, and none may show a picture, so a half-typed path
    // never leaves a background behind.
    for (int n = 1; n < pic.size(); ++n) {
        dlg.txtCPic->setText(pic.left(n));
        ASSERT_FALSE(w->lvBG->hasPicture()) << n;
        ASSERT_TRUE(dlg.picBGPic->pixmap().isNull()) << n;
    }
    dlg.txtCPic->setText(pic);
    EXPECT_EQ(w->lvBG->picture().size(), QSize(20, 10));
    EXPECT_FALSE(dlg.picBGPic->pixmap().isNull());

    // A file that is no picture counts as a missing one.
    dlg.txtCPic->setText(junk);
    EXPECT_FALSE(w->lvBG->hasPicture());
    EXPECT_TRUE(dlg.picBGPic->pixmap().isNull());

    // The chooser fills the path; cancelled it leaves it.
    prompts.answerOpenFile(QString());
    dlg.cmdCPic_Click();
    EXPECT_EQ(dlg.txtCPic->text(), junk);
    prompts.answerOpenFile(pic);
    dlg.cmdCPic_Click();
    EXPECT_EQ(prompts.last().file.title, "Choose a Picture");
    EXPECT_EQ(prompts.last().file.filter, w->PicFilter);
    EXPECT_TRUE(w->lvBG->hasPicture());

    // Not "Custom": typing does nothing.
    dlg.cmbBGPic->setCurrentIndex(0);
    // The differing first text makes sure the second assignment is a real change.
    dlg.txtCPic->setText(pic + QStringLiteral("x"));
    dlg.txtCPic->setText(pic);
    EXPECT_FALSE(w->lvBG->hasPicture());
    // The path typed while "Custom" was not chosen is still written on close.
    dlg.cmdClose_Click();
    EXPECT_EQ(stored("BGPicFile"), pic);

    // Stored, it applies again on opening.
    rec.values[QStringLiteral("BGPic")] = QStringLiteral("1");
    // With BGPic "1" stored, opening the dialog applies the stored path at once and shows its box.
    frmOptions again(*w);
    EXPECT_TRUE(w->lvBG->hasPicture());
    EXPECT_TRUE(again.txtCPic->isVisibleTo(&again));
}

TEST_F(Options, FontSizeIsWrittenWithAPointInACommaLocale)
{
    // The default locale is kept and put back so the German one does not reach later tests; that
    // locale writes decimals with a comma.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    rec.values[QStringLiteral("FontSize")] = QStringLiteral("10.5");
    {
        frmOptions dlg(*w);
        dlg.cmdClose_Click();
    }
    QLocale::setDefault(old);
    EXPECT_EQ(stored("FontSize"), "10.5");
    // fontSizeText keeps six significant digits, so 10.123456 becomes "10.1235".
    EXPECT_EQ(frmOptions::fontSizeText(10.123456), "10.1235");
}

TEST_F(Options, EscAndTheCloseBoxSaveOnce)
{
    // Both ways of closing must save once: thirteen writes, with the checked gridlines stored and
    // applied to the artist view.
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "close box");
        frmOptions dlg(*w);
        dlg.show();
        dlg.chkGridlines->setChecked(true);
        rec.writes.clear();
        if (esc) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dlg, &key);
        } else {
            dlg.close();
        }
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(rec.writes.size(), 13);
        EXPECT_EQ(stored("Gridlines"), "1");
        EXPECT_TRUE(w->lvArtistView->gridLines());
        // The store and the view are reset so the next pass starts with gridlines off.
        rec.values[QStringLiteral("Gridlines")] = QStringLiteral("0");
        w->ShowGridlines(false);
    }
}

TEST_F(Options, TheSearchWindowGetsTheFontsOnlyWhenLoaded)
{
    {
        frmOptions dlg(*w);
        // A close before the search window exists must not load it.
        dlg.cmdClose_Click();
    }
    EXPECT_FALSE(w->SearchLoaded());

    // SearchWindow() loads the window; the next close then pushes the stored font into its
    // controls.
    frmSearch *s = w->SearchWindow();
    rec.values[QStringLiteral("FontName")] = QStringLiteral("DejaVu Serif");
    {
        frmOptions dlg(*w);
        dlg.cmdClose_Click();
    }
    EXPECT_EQ(s->txtTrack->font().family(), "DejaVu Serif");
}

} // namespace
