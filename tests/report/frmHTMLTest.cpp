// The report dialog: its remembered choices, the enable cascade, the colour
// and font choices, Go! and its window.
#include "tests/report/ReportFixture.h"

#include "catalogue/frmMain.h"
#include "report/frmHTML.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Settings keys for the twenty check boxes, in the same order as the list that checks() returns;
// CloseSavesEveryChoice expects each of them to be saved as "1" unless the test changed that box.
const char *const kCheckKeys[] = {"HTMLArtists", "HTMLWebsite", "HTMLAPicture", "HTMLAAdded", "HTMLATracks",
                                  "HTMLTPicture", "HTMLFilename", "HTMLPL", "HTMLGenre", "HTMLDate",
                                  "HTMLLyrics", "HTMLNotes", "HTMLTAdded", "HTMLBatches", "HTMLBTracks",
                                  "HTMLBAdded", "HTMLRLS", "HTMLFont", "HTMLTextCol", "HTMLBGCol"};

// Each test gets a fresh frmMain after the base setup has run. TF points at a private temporary
// folder, and the library server is registered so the dialog finds it.
class DialogTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        // WithoutTheLibraryOneMessage unregisters this same path to show how Go! behaves when the
        // server is gone.
        automation::registerServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
        main = std::make_unique<frmMain>();
        main->TF = paths::privateTemp(QStringLiteral("Ravelune"));
    }
    void TearDown() override
    {
        // The main form is destroyed before the base teardown, which undoes setup in reverse order
        // so frmMain never outlives the state it was built on.
        main.reset();
        Headless::TearDown();
    }
    // Returns the boxes in the order of FirstRun's captions and of kCheckKeys, so index i means
    // the same box in each.
    QList<QCheckBox *> checks(frmHTML &d) const
    {
        return {d.chkArtist, d.chkWebsite, d.chkAPicture, d.chkAAdded, d.chkATracks, d.chkTPicture, d.chkFilename,
                d.chkPL,     d.chkGenre,   d.chkDate,     d.chkLyrics, d.chkNotes,   d.chkTAdded,  d.chkBatches,
                d.chkBTracks, d.chkBAdded, d.chkRLS,      d.chkFont,   d.chkTextCol, d.chkBGCol};
    }
    std::unique_ptr<frmMain> main;
};

// With nothing stored, every box is ticked and enabled. The font is Times New Roman, and both
// colours hold high-bit values that the sample shows as the application palette's Text and Base
// colours.
TEST_F(DialogTest, FirstRun)
{
    frmHTML d(*main);
    EXPECT_EQ(d.objectName(), QStringLiteral("frmHTML"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export HTML Report"));
    // Each "&" marks the mnemonic letter, so captions must match exactly, ampersands included.
    const QStringList captions{"Art&ists", "&Website", "&Picture", "&Added", "Track&s", "Pi&cture", "File&name",
                               "Play &length", "&Genre", "Da&te", "Ly&rics", "N&otes", "A&dded", "&Batches",
                               "Track na&mes", "Add&ed", "&Ravelune Statistics", "Custom &font:",
                               "Custom te&xt colour", "C&ustom background colour"};
    const QList<QCheckBox *> boxes = checks(d);
    for (int i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->text(), captions[i]);
        EXPECT_TRUE(boxes[i]->isChecked()) << i;
        EXPECT_TRUE(boxes[i]->isEnabled()) << i;
    }
    EXPECT_EQ(d.fraArtist->title(), QStringLiteral("Artists"));
    EXPECT_EQ(d.fraBatches->title(), QStringLiteral("Batches"));
    EXPECT_EQ(d.fraRLS->title(), QStringLiteral("Ravelune Statistics"));
    EXPECT_EQ(d.fraOptions->title(), QStringLiteral("Options"));
    EXPECT_EQ(d.lblInfo->text(), QStringLiteral("Ensure the statistics are sorted in the desired order"));
    EXPECT_EQ(d.cmdOptions->text(), QStringLiteral("Cop&y from Ravelune Options"));
    EXPECT_EQ(d.cmdGo->text(), QStringLiteral("Go!"));
    EXPECT_TRUE(d.cmdGo->isDefault());
    EXPECT_EQ(d.cmdClose->text(), QStringLiteral("Close"));
    EXPECT_EQ(d.cmdTSelect->text(), QStringLiteral("..."));
    EXPECT_EQ(d.txtSample->text(), QStringLiteral("Sample"));
    EXPECT_EQ(d.cmbFont->currentText(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(d.sampleFont(), QStringLiteral("Times New Roman"));
    // Every installed family must appear in the combo, so any of them can be picked.
    for (const QString &family : QFontDatabase::families())
        EXPECT_GE(d.cmbFont->findText(family), 0) << family.toStdString();
    EXPECT_EQ(d.SampleFore, 0x80000008u);
    EXPECT_EQ(d.SampleBack, 0x80000005u);
    EXPECT_EQ(d.txtSample->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    EXPECT_EQ(d.txtSample->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // These three start enabled because their governing boxes (font, text colour, background
    // colour) start ticked.
    for (QWidget *w : {static_cast<QWidget *>(d.cmbFont), static_cast<QWidget *>(d.cmdTSelect),
                       static_cast<QWidget *>(d.cmdBSelect)})
        EXPECT_TRUE(w->isEnabled());
}

// The cases run in order and each acts on the state the previous one left. Every expectation is a
// string of '1' and '0' read from isEnabled in the listed order.
TEST_F(DialogTest, EnableCascade)
{
    frmHTML d(*main);
    const auto enabled = [&](std::initializer_list<QWidget *> ws) {
        QString s;
        for (QWidget *w : ws)
            s += w->isEnabled() ? u'1' : u'0';
        return s;
    };
    // Twelve boxes. The first four depend on Artists alone; the last eight also depend on Track&s
    // (chkATracks).
    const auto artistSide = [&] {
        return enabled({d.chkWebsite, d.chkAPicture, d.chkAAdded, d.chkATracks, d.chkTPicture, d.chkFilename, d.chkPL,
                        d.chkGenre, d.chkDate, d.chkLyrics, d.chkNotes, d.chkTAdded});
    };
    const struct {
        const char *name;
        std::function<void()> act;
        std::function<QString()> read;
        const char *expect;
    } cases[] = {
        {"artist off", [&] { d.chkArtist->click(); }, artistSide, "000000000000"},
        {"tracks off while disabled", [&] { d.chkATracks->setChecked(false); }, artistSide, "000000000000"},
        {"artist on, tracks off", [&] { d.chkArtist->click(); }, artistSide, "111100000000"},
        {"tracks on", [&] { d.chkATracks->click(); }, artistSide, "111111111111"},
        {"batches off", [&] { d.chkBatches->click(); }, [&] { return enabled({d.chkBTracks, d.chkBAdded}); }, "00"},
        {"batches on", [&] { d.chkBatches->click(); }, [&] { return enabled({d.chkBTracks, d.chkBAdded}); }, "11"},
        {"font off", [&] { d.chkFont->click(); }, [&] { return enabled({d.cmbFont}); }, "0"},
        {"text colour off", [&] { d.chkTextCol->click(); }, [&] { return enabled({d.cmdTSelect}); }, "0"},
        {"background colour off", [&] { d.chkBGCol->click(); }, [&] { return enabled({d.cmdBSelect}); }, "0"},
        {"font on", [&] { d.chkFont->click(); }, [&] { return enabled({d.cmbFont}); }, "1"},
    };
    for (const auto &c : cases) {
        c.act();
        EXPECT_EQ(c.read(), QString::fromLatin1(c.expect)) << c.name;
    }
}

// Enabling must follow the stored values at construction, not only clicks. HTMLPL has no stored
// value, so chkPL defaults to ticked but is disabled under the unticked Tracks.
TEST_F(DialogTest, LoadedValuesSetTheEnabling)
{
    settings.set(QStringLiteral("HTMLArtists"), QStringLiteral("1"));
    settings.set(QStringLiteral("HTMLATracks"), QStringLiteral("0"));
    settings.set(QStringLiteral("HTMLBatches"), QStringLiteral("0"));
    settings.set(QStringLiteral("HTMLFont"), QStringLiteral("0"));
    settings.set(QStringLiteral("HTMLTextCol"), QStringLiteral("0"));
    settings.set(QStringLiteral("HTMLBGCol"), QStringLiteral("0"));
    frmHTML d(*main);
    EXPECT_TRUE(d.chkWebsite->isEnabled());
    EXPECT_FALSE(d.chkPL->isEnabled());
    EXPECT_TRUE(d.chkPL->isChecked());
    EXPECT_FALSE(d.chkBAdded->isEnabled());
    EXPECT_FALSE(d.cmbFont->isEnabled());
    EXPECT_FALSE(d.cmdTSelect->isEnabled());
    EXPECT_FALSE(d.cmdBSelect->isEnabled());
}

// The inner block ends the first dialog's life before a second dialog reads back what Close
// stored.
TEST_F(DialogTest, CloseSavesEveryChoice)
{
    {
        frmHTML d(*main);
        d.chkArtist->click();   // disables the artist and track options, which stay ticked
        d.chkNotes->setChecked(false);
        d.chkRLS->click();
        // Setting the edit text alone is not enough; cmbFont_Click applies the name to the sample.
        d.cmbFont->setEditText(QStringLiteral("Dingbats Unknown"));
        d.cmbFont_Click();
        // Queues the value the next colour prompt returns.
        prompts.answerColour(255);
        d.cmdTSelect_Click();
        prompts.answerColour(16711680);
        d.cmdBSelect_Click();
        d.cmdClose_Click();
        EXPECT_FALSE(d.isVisible());
    }
    // Twenty check keys plus HTMLFN, HTMLFC and HTMLBC make 23 entries. Because the whole map is
    // compared, Close must write exactly these and nothing else. Boxes disabled under Artists
    // still save "1".
    QMap<QString, QString> want;
    for (const char *k : kCheckKeys)
        want[QString::fromLatin1(k)] = QStringLiteral("1");
    want[QStringLiteral("HTMLArtists")] = QStringLiteral("0");
    want[QStringLiteral("HTMLNotes")] = QStringLiteral("0");
    want[QStringLiteral("HTMLRLS")] = QStringLiteral("0");
    want[QStringLiteral("HTMLFN")] = QStringLiteral("Dingbats Unknown");
    want[QStringLiteral("HTMLFC")] = QStringLiteral("255");
    want[QStringLiteral("HTMLBC")] = QStringLiteral("16711680");
    EXPECT_EQ(settings.values, want);

    // Read back the same, the font that is not installed included.
    frmHTML again(*main);
    EXPECT_FALSE(again.chkArtist->isChecked());
    EXPECT_TRUE(again.chkWebsite->isChecked());
    // The website box keeps its stored tick but is disabled, since Artists was loaded unticked.
    EXPECT_FALSE(again.chkWebsite->isEnabled());
    EXPECT_FALSE(again.chkNotes->isChecked());
    EXPECT_EQ(again.cmbFont->currentText(), QStringLiteral("Dingbats Unknown"));
    EXPECT_EQ(again.sampleFont(), QStringLiteral("Dingbats Unknown"));
    EXPECT_EQ(again.SampleFore, 255u);
    EXPECT_EQ(again.SampleBack, 16711680u);
    // A stored colour keeps red in its low byte. 255 is 0x0000FF and shows as red; 16711680 is
    // 0xFF0000 and shows as blue.
    EXPECT_EQ(again.txtSample->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(again.txtSample->palette().color(QPalette::Base), QColor(0, 0, 255));
}

// A font name typed into the box, not picked from its list, is the one the
// report uses, the sample shows and the dialog remembers.
TEST_F(DialogTest, ATypedFontNameIsRemembered)
{
    // An unusual face name makes sure the combo cannot match it to an installed font.
    const QString typed = QStringLiteral("Qqx Typed Face");
    {
        frmHTML d(*main);
        // The window is shown and exposed so that the simulated keystrokes reach a live line edit.
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QLineEdit *box = d.cmbFont->lineEdit();
        ASSERT_TRUE(box);
        // Selecting all first makes the typed text replace "Times New Roman" instead of being
        // appended to it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        // The typed name reaches options() and the sample at once, with no cmbFont_Click.
        EXPECT_EQ(d.options().FontName, typed);
        EXPECT_EQ(d.sampleFont(), typed);
        d.cmdClose_Click();
    }
    EXPECT_EQ(settings.get(QStringLiteral("HTMLFN")), typed);
    frmHTML again(*main);
    EXPECT_EQ(again.cmbFont->currentText(), typed);
}

TEST_F(DialogTest, EscapeAndCloseBoxSaveToo)
{
    // Both ways of closing must save. The settings are cleared on each pass so the second pass
    // cannot succeed on the first pass's saved value.
    for (const bool escape : {true, false}) {
        settings.values.clear();
        frmHTML d(*main);
        d.show();
        d.chkDate->setChecked(false);
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(settings.get(QStringLiteral("HTMLDate")), QStringLiteral("0")) << escape;
    }
}

// The default high-bit colours are stored as signed 32-bit decimals. 0x80000008 is 2147483648 + 8,
// which as signed is -2147483648 + 8 = -2147483640. Loading turns it back into the same unsigned
// value.
TEST_F(DialogTest, SystemColoursAreSavedAsNegativeNumbers)
{
    {
        frmHTML d(*main);
        d.cmdClose_Click();
    }
    EXPECT_EQ(settings.get(QStringLiteral("HTMLFC")), QStringLiteral("-2147483640"));
    EXPECT_EQ(settings.get(QStringLiteral("HTMLBC")), QStringLiteral("-2147483643"));
    frmHTML again(*main);
    EXPECT_EQ(again.SampleFore, 0x80000008u);
    EXPECT_EQ(again.SampleBack, 0x80000005u);
}

// A prompt answered with nullopt is a cancel and must leave the colour as it was. 65280 is
// 0x00FF00, which shows as green.
TEST_F(DialogTest, ColourCancelledKeepsTheSample)
{
    frmHTML d(*main);
    prompts.answerColour(65280);
    d.cmdTSelect_Click();
    // The first click must have raised a colour prompt, not some other kind.
    EXPECT_EQ(prompts.last().kind, ScriptedPrompts::Kind::Colour);
    prompts.answerColour(std::nullopt);
    d.cmdTSelect_Click();
    prompts.answerColour(std::nullopt);
    d.cmdBSelect_Click();
    EXPECT_EQ(d.SampleFore, 65280u);
    EXPECT_EQ(d.SampleBack, 0x80000005u);
    EXPECT_EQ(d.txtSample->palette().color(QPalette::Text), QColor(0, 255, 0));
}

// Only "0", even with surrounding spaces, unticks a box; any other stored text leaves it ticked.
// Colours are read as decimal, as "&H…&" hex or as a signed negative. Anything unreadable falls
// back to 0x80000008. Values above 24 bits, such as 16777216, are kept unchanged.
TEST_F(DialogTest, BadSettings)
{
    const struct {
        const char *value;
        bool ticked;
    } boxes[] = {{"0", false}, {"1", true}, {"2", true}, {"x", true}, {"", true}, {" 0 ", false}};
    for (const auto &b : boxes) {
        settings.set(QStringLiteral("HTMLGenre"), QString::fromLatin1(b.value));
        frmHTML d(*main);
        EXPECT_EQ(d.chkGenre->isChecked(), b.ticked) << b.value;
    }
    const struct {
        const char *value;
        quint32 number;
    } colours[] = {{"255", 255u},
                   {"&HFF&", 255u},
                   {"&H80000008&", 0x80000008u},
                   {"-2147483640", 0x80000008u},
                   {"blue", 0x80000008u},
                   {"&Hzz&", 0x80000008u},
                   {"16777216", 16777216u}};
    for (const auto &c : colours) {
        settings.set(QStringLiteral("HTMLFC"), QString::fromLatin1(c.value));
        frmHTML d(*main);
        EXPECT_EQ(d.SampleFore, c.number) << c.value;
    }
}

// Copy from Options takes the main options' font and colours. With nothing stored, these are Arial
// and the two system colours. It also unticks the font box that was clicked here, and it
// overwrites the colour picked just before.
TEST_F(DialogTest, CopyFromOptions)
{
    frmHTML d(*main);
    prompts.answerColour(255);
    d.cmdTSelect_Click();
    d.chkFont->click();
    d.cmdOptions_Click();   // nothing set: its own defaults
    EXPECT_EQ(d.cmbFont->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(d.sampleFont(), QStringLiteral("Arial"));
    EXPECT_EQ(d.SampleFore, 0x80000008u);
    EXPECT_EQ(d.SampleBack, 0x80000005u);
    EXPECT_FALSE(d.chkFont->isChecked());

    settings.set(QStringLiteral("FontName"), QStringLiteral("Courier"));
    settings.set(QStringLiteral("ForeColour"), QStringLiteral("65535"));
    // An unreadable background colour falls back to 0x80000005, the same way HTMLFC does in
    // BadSettings.
    settings.set(QStringLiteral("BackColour"), QStringLiteral("not a colour"));
    d.cmdOptions_Click();
    EXPECT_EQ(d.cmbFont->currentText(), QStringLiteral("Courier"));
    EXPECT_EQ(d.SampleFore, 65535u);
    EXPECT_EQ(d.SampleBack, 0x80000005u);
}

// Report tests take the base's temporary folder, so frmMain and the report share core.TF.
class GoTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        main = std::make_unique<frmMain>();
        main->TF = core.TF;
    }
    void TearDown() override
    {
        main.reset();
        ReportTest::TearDown();
    }
    std::unique_ptr<frmMain> main;
};

TEST_F(GoTest, WritesTheReportAndStaysOpen)
{
    main->CF.SetValue(QStringLiteral("Title"), QStringLiteral("Mine"));
    frmHTML d(*main);
    // A fixed clock makes the report's time stamp the same on every run.
    d.Clock = [] { return fixedTime(); };
    d.show();
    const QString report = path(QStringLiteral("out.htm"));
    prompts.answerSaveFile(report);
    prompts.answerMessage(MsgAnswer::OK);
    // Return reaches Go! because cmdGo is the default button. The two records are the save-file
    // prompt and then the success message.
    QTest::keyClick(&d, Qt::Key_Return);
    const auto &r = prompts.records();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].file.title, QStringLiteral("Export HTML Report"));
    EXPECT_EQ(r[0].file.filter, QStringLiteral("HTML File (*.htm)|*.htm|All files (*.*)|*.*"));
    // The filter string holds two pairs, and index 1 selects the first one, the .htm pair.
    EXPECT_EQ(r[0].file.filterIndex, 1);
    EXPECT_EQ(r[0].file.fileName, QString());
    EXPECT_EQ(r[1].text, QStringLiteral("Report successfully saved to '") + report + u'\'');
    EXPECT_EQ(r[1].title, QStringLiteral("Export HTML Report"));
    EXPECT_EQ(r[1].icon, MsgIcon::Information);
    // After a report is written, the dialog stays open and the wait cursor is put back.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.cursor().shape(), Qt::ArrowCursor);
    const QByteArray got = readFile(report);
    // The report uses CRLF line ends and the default Times New Roman face.
    EXPECT_TRUE(got.startsWith("<html>\r\n<head>\r\n"));
    EXPECT_TRUE(got.contains("<title>Mine - Ravelune HTML Report</title>"));
    EXPECT_TRUE(got.contains("<font face=\"Times New Roman\">"));
    EXPECT_TRUE(got.endsWith("</font></body></html>"));
}

// Cancelling says nothing; a picture left out is counted in the end
// message; a failure says why instead of claiming success.
TEST_F(GoTest, CancelSaysNothingAndTheEndMessageTellsWhatWentWrong)
{
    // One artist row, plus a Picture1 value prefixed with "L" that names a file that does not
    // exist.
    main->lvArtist.addRow(QStringList{QStringLiteral("A"), QStringLiteral("0"), QString(), QStringLiteral("1"), QString()});
    main->CF.SetValue(QStringLiteral("Picture1"), QStringLiteral("L") + path(QStringLiteral("missing.jpg")));
    frmHTML d(*main);
    // An empty answer is a cancel. Only the save prompt is recorded, with no message after it.
    prompts.answerSaveFile(QString());
    d.cmdGo_Click();
    EXPECT_EQ(prompts.records().size(), 1);

    const QString report = path(QStringLiteral("r.htm"));
    writeFile(report, "old");
    prompts.answerSaveFile(report);
    prompts.answerMessage(MsgAnswer::OK);
    // The missing picture does not fail the export. The success message counts it, and no img tag
    // is written.
    d.cmdGo_Click();   // the picture cannot be copied
    EXPECT_EQ(prompts.last().text, QStringLiteral("Report successfully saved to '") + report
                                       + QStringLiteral("'.  1 picture could not be copied and is left out."));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Information);
    EXPECT_FALSE(readFile(report).contains("<img"));
    EXPECT_EQ(d.cursor().shape(), Qt::ArrowCursor);

    // The picture is cleared so that the next failure comes only from the missing folder.
    main->CF.SetValue(QStringLiteral("Picture1"), QString());
    const QString nowhere = path(QStringLiteral("no/such/folder/r.htm"));
    prompts.answerSaveFile(nowhere);
    prompts.answerMessage(MsgAnswer::OK);
    d.cmdGo_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Export HTML Report"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("An error occurred when exporting the report to '") + nowhere
                                               + QStringLiteral("'.  ")))
        << prompts.last().text.toStdString();
    // The message ends with the reason and the number that the test expects for a path whose
    // folder does not exist.
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("No such file or directory, 53")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(d.cursor().shape(), Qt::ArrowCursor);
}

// With the server unregistered, a fresh control is unavailable. Two clicks on Go! then give one
// prompt in total, a message, and never a save prompt.
TEST_F(GoTest, WithoutTheLibraryOneMessage)
{
    automation::unregisterServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
    main->Velloy = std::make_unique<VelloyControl>();
    ASSERT_FALSE(main->Velloy->available());
    frmHTML d(*main);
    prompts.answerMessage(MsgAnswer::OK);
    d.cmdGo_Click();
    d.cmdGo_Click();
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.last().kind, ScriptedPrompts::Kind::Message);
}

// The real window: its size, the controls inside their frames and clear of
// each other, the indents, and the sample's colours on the screen.
TEST_F(DialogTest, WindowLayout)
{
    // The real window is checked against frmHTML::layout(): every named control exists, sits in
    // its frame (or in the dialog when there is no frame), lies inside that parent and is visible.
    frmHTML d(*main);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.size(), QSize(400, 424));
    QHash<QString, QWidget *> byName;
    for (const frmHTML::Place &p : frmHTML::layout()) {
        // The table also has an entry for the dialog itself, which has no parent to check.
        if (qstrcmp(p.name, "frmHTML") == 0)
            continue;
        QWidget *w = d.findChild<QWidget *>(QString::fromLatin1(p.name));
        ASSERT_TRUE(w) << p.name;
        byName[QString::fromLatin1(p.name)] = w;
        QWidget *frame = p.frame ? d.findChild<QWidget *>(QString::fromLatin1(p.frame)) : &d;
        EXPECT_EQ(w->parentWidget(), frame) << p.name;
        EXPECT_TRUE(frame->rect().contains(w->geometry())) << p.name;
        EXPECT_TRUE(w->isVisible()) << p.name;
    }
    const QList<QWidget *> all = byName.values();
    // Siblings under the same parent must not overlap; each pair is checked in both orders.
    for (QWidget *a : all)
        for (QWidget *b : all)
            if (a != b && a->parentWidget() == b->parentWidget()) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " over " << b->objectName().toStdString();
            }
    // Artist-level boxes are indented right of Artists, and track-level boxes right of Tracks.
    for (QCheckBox *b : {d.chkWebsite, d.chkAPicture, d.chkAAdded, d.chkATracks})
        EXPECT_GT(b->x(), d.chkArtist->x());
    for (QCheckBox *b : {d.chkTPicture, d.chkFilename, d.chkPL, d.chkGenre, d.chkDate, d.chkLyrics, d.chkNotes,
                         d.chkTAdded})
        EXPECT_GT(b->x(), d.chkATracks->x());
    // Every caption fits its box.
    for (QCheckBox *b : checks(d))
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString();

    prompts.answerColour(255);
    d.cmdTSelect_Click();
    prompts.answerColour(16711680);
    d.cmdBSelect_Click();
    // Red text on a blue background. The thresholds of 200 and 60 tolerate antialiased edges. Text
    // needs only more than 10 red pixels, but the background must cover over a third of the
    // grabbed image.
    const QImage img = d.txtSample->grab().toImage();
    int red = 0, blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++red;
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
                ++blue;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, img.width() * img.height() / 3);
    d.cmdClose_Click();
}

} // namespace
