/*
 * Checks the background and look code of the catalogue. It covers how a background choice text
 * resolves to none, the user's file or one of the 33 built-in pictures, and how loadBackground
 * writes built-in bytes to the temporary folder and reports Set, Keep or Clear. It also covers how
 * a picture is fitted into a box, and how colour numbers, number text and true/false words read
 * from settings drive SetFont. The last tests run the same code through frmMain, whose LoadBGPic
 * fills the lvBG list and imgHid and whose SetFontObjs styles its named controls. The path,
 * readFile, writeFile and settings helpers come from the Headless base.
 */
#include "support/Headless.h"

#include "catalogue/BackgroundList.h"
#include "catalogue/Backgrounds.h"
#include "catalogue/MainCore.h"
#include "catalogue/frmMain.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

using looks::BGChoice;
using looks::BGResult;

namespace {

// Builds a picture of one colour; RGB32 has no alpha channel, so every pixel is opaque and any
// transparent pixel found later must be a band the drawing code left empty.
QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// ASSERT_TRUE in a void helper only returns from this helper, so a failed save is reported but the
// calling test carries on without the file.
void writePng(const QString &path, const QImage &img)
{
    ASSERT_TRUE(img.save(path, "PNG"));
}

} // namespace

// The table pins the rule. Only the exact texts "0" and "1" give None and UserFile, since "00" and
// "01" do not. A number from 2 to 34, after trimming blanks, gives built-in id n + 98, with a
// fraction dropped, so "3.7" gives 101. Anything else falls back to picture 100, including "35",
// "34.5", "-1", "nan", "3abc" and the empty text.
TEST(Backgrounds, ChoiceResolution)
{
    const struct {
        const char *text;
        BGChoice::Kind kind;
        int id;
    } cases[] = {
        {"0", BGChoice::None, 0},      {"1", BGChoice::UserFile, 0}, {"2", BGChoice::BuiltIn, 100},
        {"3", BGChoice::BuiltIn, 101}, {"31", BGChoice::BuiltIn, 129}, {"34", BGChoice::BuiltIn, 132},
        {"35", BGChoice::BuiltIn, 100}, {"-1", BGChoice::BuiltIn, 100}, {"abc", BGChoice::BuiltIn, 100},
        {"", BGChoice::BuiltIn, 100},  {"3.7", BGChoice::BuiltIn, 101}, {"2.5", BGChoice::BuiltIn, 100},
        {"34.5", BGChoice::BuiltIn, 100}, {"3abc", BGChoice::BuiltIn, 100}, {"nan", BGChoice::BuiltIn, 100},
        {"00", BGChoice::BuiltIn, 100}, {"01", BGChoice::BuiltIn, 100}, {" 5 ", BGChoice::BuiltIn, 103},
    };
    for (const auto &c : cases) {
        const BGChoice got = looks::resolveBGChoice(QString::fromUtf8(c.text));
        // Both kind and id are compared even for None and UserFile, where the id is expected to be
        // 0.
        EXPECT_EQ(got.kind, c.kind) << c.text;
        EXPECT_EQ(got.id, c.id) << c.text;
    }
}

// Every built-in picture is stored, readable, and of its format and size.
TEST(Backgrounds, BuiltInPicturesAreStoredInTheirFormatsAndSizes)
{
    // Ids run from 100 to 132, one per index. Only 100, 129 and 132 are JPEG and the rest GIF, and
    // the format is read from the bytes themselves by QImageReader rather than taken from the jpeg
    // flag.
    const auto &pics = looks::builtInPictures();
    ASSERT_EQ(pics.size(), 33);
    for (int i = 0; i < pics.size(); ++i) {
        const auto &p = pics[i];
        EXPECT_EQ(p.id, 100 + i);
        EXPECT_EQ(p.jpeg, p.id == 100 || p.id == 129 || p.id == 132) << p.id;
        QByteArray bytes = looks::builtInBytes(p.id);
        ASSERT_FALSE(bytes.isEmpty()) << p.id;
        // QBuffer takes a pointer to a non-const QByteArray, which is why bytes is not declared
        // const.
        QBuffer buf(&bytes);
        QImageReader reader(&buf);
        EXPECT_EQ(reader.format(), p.jpeg ? QByteArray("jpeg") : QByteArray("gif")) << p.id;
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << p.id;
        EXPECT_EQ(img.size(), QSize(p.width, p.height)) << p.id;
    }
    // Ids just outside the 100 to 132 range have no entry and no bytes.
    EXPECT_EQ(looks::builtInPicture(99), nullptr);
    EXPECT_EQ(looks::builtInPicture(133), nullptr);
    EXPECT_TRUE(looks::builtInBytes(133).isEmpty());
}

class BackgroundLoad : public Headless {
protected:
    // Each test gets a fresh "tf" folder under the fixture's temporary path; the failure test
    // instead passes a folder that is never made.
    void SetUp() override
    {
        Headless::SetUp();
        TF = path(QStringLiteral("tf"));
        ASSERT_TRUE(QDir().mkpath(TF));
    }
    // Wraps loadBackground with the fixture's folder, pwad, settings and imgHid, so a test states
    // only the choice text and whether imgHid should be filled.
    BGResult load(const QString &choice, bool optpic)
    {
        return looks::loadBackground(choice, optpic, TF, pwad, settings, imgHid);
    }
    // Whether a file or folder of that name exists inside TF.
    bool there(const QString &name) const { return QFileInfo::exists(QDir(TF).filePath(name)); }

    QString TF;
    PWAD pwad;
    PictureBuffer imgHid;
};

// Each built-in choice writes its picture's bytes under the name of its
// format, removing the other name first.
TEST_F(BackgroundLoad, BuiltInPicturesGoThroughTheTemporaryFolder)
{
    // The steps alternate JPEG and GIF so that each one proves the previous step's file, under the
    // other name, is removed; "abc" falls back to picture 100.
    const struct {
        const char *choice;
        int id;
        const char *written;
        const char *gone;
    } steps[] = {{"abc", 100, "bgpic.jpg", "bgpic.gif"},
                 {"30", 128, "bgpic.gif", "bgpic.jpg"},
                 {"31", 129, "bgpic.jpg", "bgpic.gif"},
                 {"3", 101, "bgpic.gif", "bgpic.jpg"},
                 {"34", 132, "bgpic.jpg", "bgpic.gif"}};
    for (const auto &s : steps) {
        const BGResult r = load(QString::fromUtf8(s.choice), false);
        ASSERT_EQ(r.action, BGResult::Set) << s.choice;
        const auto *pic = looks::builtInPicture(s.id);
        EXPECT_EQ(r.picture.size(), QSize(pic->width, pic->height)) << s.choice;
        // The written file must equal the stored bytes exactly, not merely decode to the same
        // picture.
        EXPECT_EQ(readFile(QDir(TF).filePath(QString::fromUtf8(s.written))), looks::builtInBytes(s.id)) << s.choice;
        EXPECT_FALSE(there(QString::fromUtf8(s.gone))) << s.choice;
    }
    // Every step so far passed false for optpic, so imgHid must still be empty.
    EXPECT_TRUE(imgHid.isEmpty()) << "imgHid is loaded only when asked";

    // Choice "30" is picture 128, which is 64 by 64; with optpic true it also goes to imgHid.
    ASSERT_EQ(load(QStringLiteral("30"), true).action, BGResult::Set);
    EXPECT_EQ(QSize(imgHid.width(), imgHid.height()), QSize(64, 64));

    // removeBGFiles deletes both names and still reports success when neither exists, as the
    // second call shows.
    EXPECT_TRUE(looks::removeBGFiles(TF));
    EXPECT_FALSE(there(QStringLiteral("bgpic.gif")));
    EXPECT_FALSE(there(QStringLiteral("bgpic.jpg")));
    EXPECT_TRUE(looks::removeBGFiles(TF)) << "nothing to remove is fine";
}

TEST_F(BackgroundLoad, NoneAndTheUsersFile)
{
    // mine.png is a real 40 by 30 picture, while junk.jpg has a picture's extension but bytes no
    // reader accepts.
    const QString png = path(QStringLiteral("mine.png"));
    writePng(png, solid(40, 30, Qt::red));
    const QString junk = path(QStringLiteral("junk.jpg"));
    writeFile(junk, "not a picture");

    // The expected actions show the split. Choice 0 keeps whatever is shown, and a readable file
    // sets it. A missing, empty, absent or folder path (".") clears it, while a file that exists
    // but cannot be read keeps the current picture.
    const struct {
        const char *choice;
        const char *file;   // nullptr: no "BGPicFile" at all
        BGResult::Action action;
    } cases[] = {
        {"0", "mine.png", BGResult::Keep},   {"1", "mine.png", BGResult::Set},
        {"1", "missing.png", BGResult::Clear}, {"1", nullptr, BGResult::Clear},
        {"1", "", BGResult::Clear},          {"1", "junk.jpg", BGResult::Keep},
        {"1", ".", BGResult::Clear},
    };
    for (const auto &c : cases) {
        settings.values.clear();
        // An empty file value is stored as an empty string rather than joined to the temporary
        // path, so the key exists but names nothing.
        if (c.file)
            settings.set(QStringLiteral("BGPicFile"), *c.file ? path(QString::fromUtf8(c.file)) : QString());
        // imgHid is refilled with a 3 by 3 picture before each load, so any write to it from the
        // user's file would show as a width change even though optpic is true.
        imgHid.setPicture(solid(3, 3, Qt::blue));
        const BGResult r = load(QString::fromUtf8(c.choice), true);
        EXPECT_EQ(r.action, c.action) << c.choice << " " << (c.file ? c.file : "(none)");
        if (r.action == BGResult::Set) {
            EXPECT_EQ(r.picture.size(), QSize(40, 30));
        }
        EXPECT_EQ(imgHid.width(), 3) << "the user's file never goes to imgHid";
    }
    // Only built-in choices write to TF; none of these cases may leave a file there.
    EXPECT_TRUE(QDir(TF).isEmpty()) << "none and the user's file write nothing";
}

TEST_F(BackgroundLoad, FailuresKeepThePicture)
{
    // The 3 by 3 marker lets each failure show that imgHid was left alone.
    imgHid.setPicture(solid(3, 3, Qt::blue));
    // No temporary folder.
    const BGResult missing =
        looks::loadBackground(QStringLiteral("2"), true, path(QStringLiteral("nowhere")), pwad, settings, imgHid);
    EXPECT_EQ(missing.action, BGResult::Keep);
    EXPECT_EQ(imgHid.width(), 3);
    // A folder in the way of the file name.
    ASSERT_TRUE(QDir(TF).mkdir(QStringLiteral("bgpic.jpg")));
    writeFile(QDir(TF).filePath(QStringLiteral("bgpic.jpg/keep")), "x");
    EXPECT_EQ(load(QStringLiteral("2"), true).action, BGResult::Keep);
    EXPECT_EQ(imgHid.width(), 3);
}

// fitPicture scales the picture by one factor, enlarging or reducing, until it touches the box on
// one side, and then centres it. For 200 by 100 in 100 by 100 the factor is 0.5, giving 100 by 50
// with a top of (100 - 50) / 2 = 25. For 640 by 640 in 120 by 80 it is 80 / 640 = 0.125, giving 80
// by 80 with a left of 20. A zero picture side or a zero box width gives no rectangle, but a zero
// box height still gives an empty one at x = 50.
TEST(Backgrounds, PictureFitting)
{
    const struct {
        QSizeF picture, box;
        bool drawn;
        QRectF rect;
    } cases[] = {
        {{200, 100}, {100, 100}, true, {0, 25, 100, 50}},     // wide picture: bands above and below
        {{100, 200}, {100, 100}, true, {25, 0, 50, 100}},     // tall picture: bands left and right
        {{50, 50}, {100, 100}, true, {0, 0, 100, 100}},       // square, enlarged
        {{10, 10}, {300, 100}, true, {100, 0, 100, 100}},     // small picture in a wide box
        {{10, 20}, {100, 300}, true, {0, 50, 100, 200}},      // small picture in a tall box
        {{327, 132}, {121, 121}, true, {0, (121 - 121 * 132.0 / 327) / 2, 121, 121 * 132.0 / 327}},
        {{640, 640}, {120, 80}, true, {20, 0, 80, 80}},       // large picture reduced
        {{0, 100}, {100, 100}, false, {}},
        {{100, 0}, {100, 100}, false, {}},
        {{100, 100}, {0, 100}, false, {}},
        {{0, 0}, {0, 0}, false, {}},
        {{100, 100}, {100, 0}, true, {50, 0, 0, 0}},          // no height: cleared, nothing shows
    };
    for (const auto &c : cases) {
        const auto r = looks::fitPicture(c.picture, c.box);
        // A wrong has_value stops the test; when no rectangle is expected the coordinate checks
        // are skipped.
        ASSERT_EQ(r.has_value(), c.drawn) << c.picture.width() << "x" << c.picture.height() << " in "
                                          << c.box.width() << "x" << c.box.height();
        if (!r)
            continue;
        EXPECT_DOUBLE_EQ(r->left(), c.rect.left());
        EXPECT_DOUBLE_EQ(r->top(), c.rect.top());
        EXPECT_DOUBLE_EQ(r->width(), c.rect.width());
        EXPECT_DOUBLE_EQ(r->height(), c.rect.height());
        // The free bands are equal.
        EXPECT_DOUBLE_EQ(r->left(), c.box.width() - r->right());
        EXPECT_DOUBLE_EQ(r->top(), c.box.height() - r->bottom());
    }
}

// img2pic here is the free function taking a picture and a label; the result is expected at the
// label's contents size, which is why the box size and its contents rect are checked first.
TEST(Backgrounds, Img2picDrawsIntoTheBox)
{
    QLabel box;
    box.resize(100, 100);
    ASSERT_EQ(box.contentsRect().size(), QSize(100, 100));

    ASSERT_TRUE(img2pic(solid(200, 100, Qt::red), &box));
    QImage shown = box.pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(100, 100));
    // The 200 by 100 picture fits as 100 by 50 at rows 25 to 74, so row 26 is inside while rows 10
    // and 90 fall in the bands, which stay transparent.
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(50, 26), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(50, 10).alpha(), 0) << "the band above stays empty";
    EXPECT_EQ(shown.pixelColor(50, 90).alpha(), 0) << "the band below stays empty";

    // An empty picture leaves the box as it was.
    EXPECT_FALSE(img2pic(QImage(), &box));
    EXPECT_EQ(box.pixmap().toImage().pixelColor(50, 50), QColor(Qt::red));

    // A tall picture replaces it.
    ASSERT_TRUE(img2pic(solid(100, 200, Qt::green), &box));
    shown = box.pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::green));
    // The 100 by 200 picture fits as 50 by 100 at columns 25 to 74, so columns 10 and 90 are
    // transparent.
    EXPECT_EQ(shown.pixelColor(10, 50).alpha(), 0);
    EXPECT_EQ(shown.pixelColor(90, 50).alpha(), 0);
}

TEST(Backgrounds, ColourNumbers)
{
    // Parsing yields 32-bit values. "5000268" is 0x4C4C4C, and a negative value wraps, so
    // "-2147483643" and "2147483653" both give 0x80000005. "4294967296" is one past the range and
    // fails, trailing letters fail, and "255.4" gives 255.
    const struct {
        const char *text;
        std::optional<quint32> number;
    } parsed[] = {
        {"5000268", 0x4C4C4Cu},     {"16777215", 0xFFFFFFu},    {"255", 0xFFu},
        {" 0 ", 0u},                {"-2147483643", 0x80000005u}, {"2147483653", 0x80000005u},
        {"-1", 0xFFFFFFFFu},        {"4294967296", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt},         {"12ab", std::nullopt},      {"255.4", 255u},
    };
    for (const auto &c : parsed)
        EXPECT_EQ(looks::parseColourNumber(QString::fromUtf8(c.text)), c.number) << c.text;

    // Each palette role gets a distinct colour so the table can tell which role a number picks.
    QPalette pal;
    pal.setColor(QPalette::Base, QColor(1, 2, 3));
    pal.setColor(QPalette::Text, QColor(4, 5, 6));
    pal.setColor(QPalette::Button, QColor(7, 8, 9));
    pal.setColor(QPalette::Highlight, QColor(10, 11, 12));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(13, 14, 15));
    // Plain numbers hold red in the low byte, so 0x0000FF is red and 0xFF0000 blue. Numbers with
    // the top bit set name a palette role; those the table does not map give no colour, as does
    // any number above 0xFFFFFF without that bit.
    const struct {
        quint32 number;
        std::optional<QColor> colour;
    } colours[] = {
        {0x0000FFu, QColor(255, 0, 0)},     {0x00FF00u, QColor(0, 255, 0)},  {0xFF0000u, QColor(0, 0, 255)},
        {0x4C4C4Cu, QColor(76, 76, 76)},    {0x80000005u, QColor(1, 2, 3)},  {0x80000008u, QColor(4, 5, 6)},
        {0x8000000Fu, QColor(7, 8, 9)},     {0x8000000Du, QColor(10, 11, 12)}, {0x80000011u, QColor(13, 14, 15)},
        {0x80000019u, std::nullopt},        {0x8000001Fu, std::nullopt},     {0x800000FFu, std::nullopt},
        {0x01000000u, std::nullopt},        {0xFFFFFFFFu, std::nullopt},
    };
    for (const auto &c : colours)
        EXPECT_EQ(looks::colourFromNumber(c.number, pal), c.colour) << std::hex << c.number;
}

TEST(Backgrounds, NumbersAndWords)
{
    const struct {
        const char *text;
        // readNumber reads a leading number, stops at the first character that cannot continue it,
        // and returns 0 when there is none. Spaces, tabs and newlines are skipped even inside, so
        // "1 2" gives 12, and a comma ends the number, so "10,5" gives 10. An exponent counts only
        // with digits after it: "1e1" is 10 but "7e" is 7.
        double value;
    } numbers[] = {{"10.5", 10.5}, {"10,5", 10}, {" 12 ", 12}, {"1 2", 12}, {"\t9\n", 9}, {"abc", 0},
                   {"", 0},        {"-3", -3},   {".5", 0.5},  {"8pt", 8},  {"1e1", 10}, {"7e", 7},
                   {"1\r2", 1}};   // a carriage return is no blank: reading stops there
    for (const auto &c : numbers)
        EXPECT_DOUBLE_EQ(looks::readNumber(QString::fromUtf8(c.text)), c.value) << c.text;

    // boolWord accepts True and False in any case, and numbers, where any non-zero value such as
    // -1 is true; other words and the empty text give no value.
    const struct {
        const char *text;
        std::optional<bool> value;
    } words[] = {{"True", true}, {"False", false}, {"true", true}, {"FALSE", false}, {"1", true},
                 {"0", false},   {"-1", true},     {"yes", std::nullopt}, {"", std::nullopt}};
    for (const auto &c : words)
        EXPECT_EQ(looks::boolWord(QString::fromUtf8(c.text)), c.value) << c.text;
}

// The prepared style differs from the defaults SetFont applies, so each check can tell whether a
// property was set or kept.
class SetFontTest : public Headless {
protected:
    // A control with its own style: bold, italic, Serif 7pt, black on yellow.
    void prepare(QWidget &w)
    {
        QFont f(QStringLiteral("Serif"));
        f.setPointSizeF(7);
        f.setBold(true);
        f.setItalic(true);
        w.setFont(f);
        QPalette p = w.palette();
        p.setColor(QPalette::Base, Qt::yellow);
        p.setColor(QPalette::Text, Qt::black);
        w.setPalette(p);
    }
};

TEST_F(SetFontTest, NoSettingsGiveTheDefaultsAndKeepTheStyle)
{
    QLineEdit box;
    prepare(box);
    // With no stored settings SetFont applies a 0x4C4C4C base, white text and Arial. It leaves
    // bold and italic as the control had them, and the point size too unless changeSize is true.
    looks::SetFont(&box, false);
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(0x4C, 0x4C, 0x4C));
    EXPECT_EQ(box.palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(box.font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(box.font().pointSizeF(), 7) << "the size only when asked";
    EXPECT_TRUE(box.font().bold());
    EXPECT_TRUE(box.font().italic());
    EXPECT_FALSE(box.font().underline());

    // With changeSize true and no FontSize setting the size becomes 12.
    looks::SetFont(&box, true);
    EXPECT_DOUBLE_EQ(box.font().pointSizeF(), 12);
}

TEST_F(SetFontTest, StoredSettings)
{
    // Each case stores one key only, so every other property shows its default or the prepared
    // value. An unreadable word ("yes") or empty text leaves bold as prepared. An empty size, "0",
    // or any size with changeSize false keeps 7pt, and "10,5" reads as 10. An empty FontName keeps
    // Serif. A colour text that does not parse keeps the control's own colour, while an empty one
    // gives the default grey. ForeColour "-2147483623" wraps to 0x80000019, which maps to no
    // colour, so the prepared black stays.
    const struct {
        const char *key, *value;
        bool changeSize;
        QColor base, text;
        const char *family;
        double size;
        bool bold, italic, strike, underline;
    } cases[] = {
        {"FontBold", "False", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, false, true, false, false},
        {"FontItalic", "False", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, false, false, false},
        {"FontUnderline", "True", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, true, false, true},
        {"FontStrikethrough", "true", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, true, true, false},
        {"FontBold", "yes", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, true, false, false},
        {"FontBold", "", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, true, false, false},
        {"FontSize", "10.5", true, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 10.5, true, true, false, false},
        {"FontSize", "10,5", true, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 10, true, true, false, false},
        {"FontSize", "10.5", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, true, false, false},
        {"FontSize", "", true, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, true, false, false},
        {"FontSize", "0", true, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, true, false, false},
        {"FontName", "", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Serif", 7, true, true, false, false},
        {"FontName", "Courier", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Courier", 7, true, true, false, false},
        {"BackColour", "255", false, Qt::red, Qt::white, "Arial", 7, true, true, false, false},
        {"BackColour", "", false, {0x4C, 0x4C, 0x4C}, Qt::white, "Arial", 7, true, true, false, false},
        {"BackColour", "grey", false, Qt::yellow, Qt::white, "Arial", 7, true, true, false, false},
        {"ForeColour", "65280", false, {0x4C, 0x4C, 0x4C}, Qt::green, "Arial", 7, true, true, false, false},
        {"ForeColour", "-2147483623", false, {0x4C, 0x4C, 0x4C}, Qt::black, "Arial", 7, true, true, false, false},
    };
    for (const auto &c : cases) {
        settings.values.clear();
        settings.set(QString::fromUtf8(c.key), QString::fromUtf8(c.value));
        // A new control per case, prepared again, so no case inherits another's font or palette.
        QLineEdit box;
        prepare(box);
        looks::SetFont(&box, c.changeSize);
        const std::string what = std::string(c.key) + "=" + c.value;
        EXPECT_EQ(box.palette().color(QPalette::Base), c.base) << what;
        EXPECT_EQ(box.palette().color(QPalette::Text), c.text) << what;
        EXPECT_EQ(box.font().family(), QString::fromUtf8(c.family)) << what;
        EXPECT_DOUBLE_EQ(box.font().pointSizeF(), c.size) << what;
        EXPECT_EQ(box.font().bold(), c.bold) << what;
        EXPECT_EQ(box.font().italic(), c.italic) << what;
        EXPECT_EQ(box.font().strikeOut(), c.strike) << what;
        EXPECT_EQ(box.font().underline(), c.underline) << what;
    }
}

TEST_F(SetFontTest, SystemColoursFollowThePalette)
{
    // 0x8000000F and -2147483640, which wraps to 0x80000008, are expected to give the application
    // palette's Button and Text colours.
    settings.set(QStringLiteral("BackColour"), QString::number(0x8000000Fu));   // button face
    settings.set(QStringLiteral("ForeColour"), QString::number(-2147483640));   // window text
    QLineEdit box;
    looks::SetFont(&box, false);
    EXPECT_EQ(box.palette().color(QPalette::Base), QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(box.palette().color(QPalette::Text), QGuiApplication::palette().color(QPalette::Text));
}

class MainLooks : public Headless {};

TEST_F(MainLooks, LoadBGPicShowsTheChoiceInTheBackgroundList)
{
    // TF is set on the window before any load, since LoadBGPic writes built-in bytes there.
    frmMain w;
    w.TF = path(QStringLiteral("tf"));
    ASSERT_TRUE(QDir().mkpath(w.TF));
    ASSERT_NE(w.lvBG, nullptr);
    EXPECT_EQ(w.lvBG->objectName(), QStringLiteral("lvBG"));

    // Start-up with "BGPic" missing: picture 0, a JPEG.
    w.LoadBGPic(settings.get(QStringLiteral("BGPic"), QStringLiteral("2")), false);
    EXPECT_EQ(w.lvBG->picture().size(), QSize(327, 132));
    EXPECT_TRUE(QFileInfo::exists(QDir(w.TF).filePath(QStringLiteral("bgpic.jpg"))));
    EXPECT_TRUE(w.imgHid.isEmpty());

    w.LoadBGPic(QStringLiteral("0"), true);
    EXPECT_EQ(w.lvBG->picture().size(), QSize(327, 132)) << "none leaves the picture";

    // The file starts like a bitmap but holds no picture, so loading fails and the list keeps the
    // previous picture.
    const QString junk = path(QStringLiteral("junk.bmp"));
    writeFile(junk, "BMnot really");
    settings.set(QStringLiteral("BGPicFile"), junk);
    w.LoadBGPic(QStringLiteral("1"), false);
    EXPECT_EQ(w.lvBG->picture().size(), QSize(327, 132)) << "a file that is not a picture changes nothing";

    settings.set(QStringLiteral("BGPicFile"), path(QStringLiteral("gone.png")));
    w.LoadBGPic(QStringLiteral("1"), false);
    EXPECT_FALSE(w.lvBG->hasPicture()) << "a missing file clears the background";

    // Picture 128 is 64 by 64, and with optpic true it fills imgHid as well.
    w.LoadBGPic(QStringLiteral("30"), true);
    EXPECT_EQ(w.lvBG->picture().size(), QSize(64, 64));
    EXPECT_EQ(w.imgHid.width(), 64);
    // The list's area shows the picture repeated.
    w.lvBG->resize(200, 200);
    const QImage area = w.lvBG->viewport()->grab().toImage();
    const QImage tile = w.lvBG->picture().convertToFormat(QImage::Format_RGB32);
    // At 200 by 200 the 64-pixel picture repeats, so (69, 7) and (5, 135) lie one tile right and
    // two tiles down from (5, 7) and must show the same pixel.
    for (const QPoint p : {QPoint(5, 7), QPoint(64 + 5, 7), QPoint(5, 128 + 7)})
        EXPECT_EQ(area.pixelColor(p), tile.pixelColor(5, 7)) << p.x() << "," << p.y();

    // The options dialog's preview.
    QLabel preview;
    // The 128 by 64 preview takes the window's 64 by 64 picture at columns 32 to 95, so column 10
    // is a transparent band and column 64 is picture.
    preview.resize(128, 64);
    w.img2pic(&preview);
    const QImage shown = preview.pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(128, 64));
    EXPECT_EQ(shown.pixelColor(10, 32).alpha(), 0);
    EXPECT_EQ(shown.pixelColor(64, 32).alpha(), 255);
}

TEST_F(MainLooks, SetFontObjsReachesTheNamedControls)
{
    // FontSize is stored before the window is built. The table records which controls take the
    // size (lvArtist, lvTrack, txtLyrics, txtNotes) and which take only the colours and family.
    settings.set(QStringLiteral("FontSize"), QStringLiteral("15"));
    frmMain w;
    // frmStats is a separate window, not a child of w, yet SetFontObjs is expected to give its
    // lvStats the colours while leaving its own point size.
    QWidget stats;
    stats.setObjectName(QStringLiteral("frmStats"));
    auto *lvStats = new QTreeView(&stats);
    lvStats->setObjectName(QStringLiteral("lvStats"));
    const double ownSize = lvStats->font().pointSizeF();

    w.SetFontObjs();
    const struct {
        const char *name;
        bool size;
    } controls[] = {{"lvArtist", true},    {"cmbPlayBatch", false}, {"txtQSearch", false},
                    {"lvTrack", true},     {"lblArtist", false},    {"lblTrack", false},
                    {"txtWebsite", false}, {"txtLyrics", true},     {"txtNotes", true}};
    int seen = 0;
    for (const auto &c : controls) {
        // A control the window lacks is skipped, and seen makes sure at least two were checked.
        const QWidget *ob = w.findChild<QWidget *>(QLatin1String(c.name));
        if (!ob)
            continue;
        ++seen;
        EXPECT_EQ(ob->palette().color(QPalette::Base), QColor(0x4C, 0x4C, 0x4C)) << c.name;
        EXPECT_EQ(ob->palette().color(QPalette::Text), QColor(Qt::white)) << c.name;
        EXPECT_EQ(ob->font().family(), QStringLiteral("Arial")) << c.name;
        EXPECT_EQ(ob->font().pointSizeF() == 15, c.size) << c.name;
    }
    EXPECT_GE(seen, 2) << "the artist and track lists at least";
    EXPECT_EQ(lvStats->palette().color(QPalette::Base), QColor(0x4C, 0x4C, 0x4C));
    EXPECT_DOUBLE_EQ(lvStats->font().pointSizeF(), ownSize);
}
