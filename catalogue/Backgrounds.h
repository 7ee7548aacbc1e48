#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <optional>

class PWAD;
class QWidget;
class Settings;

// A picture held in memory: the main window's hidden image imgHid, which
// callers load and img2pic draws from.
class PictureBuffer {
public:
    // Loads the picture at path; the empty path loads no picture. A file that
    // is missing or not a picture raises RvError and the buffer keeps what
    // it had.
    void LoadPicture(const QString &path);
    void setPicture(const QImage &image) { m_image = image; }
    void clear() { m_image = QImage(); }
    bool isEmpty() const { return m_image.isNull(); }
    const QImage &picture() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

private:
    QImage m_image;
};

// Backgrounds, picture fitting and fonts: the parts that need no window.
namespace looks {

// Built-in background pictures ---------------------------------------------

struct BuiltInPicture {
    int id;            // 100 .. 132
    bool jpeg;         // else GIF
    int width, height; // pixels
};

// The 33 built-in pictures in id order.
const QVector<BuiltInPicture> &builtInPictures();
// The built-in picture of an id; nullptr outside 100 .. 132.
const BuiltInPicture *builtInPicture(int id);
// The resource path of a built-in picture (":/backgrounds/100.jpg").
QString builtInResource(int id);
// Its bytes as stored; empty for an unknown id.
QByteArray builtInBytes(int id);

// The names a built-in picture is written to in the temporary folder.
inline const QString BGPicJpg = QStringLiteral("bgpic.jpg");
inline const QString BGPicGif = QStringLiteral("bgpic.gif");

// Background choice -------------------------------------------------------

struct BGChoice {
    enum Kind { None, UserFile, BuiltIn };
    Kind kind = None;
    int id = 0;        // the built-in picture's id when kind is BuiltIn
    bool operator==(const BGChoice &) const = default;
};

// "0" none; "1" the user's file; any other text read as a number n gives
// picture id n + 98 when that lies in 101 .. 132 (its whole part), else 100;
// a text that is not a number gives 100 as well.
BGChoice resolveBGChoice(const QString &DataName);

// What a background choice does to the background list's picture.
struct BGResult {
    enum Action { Keep, Clear, Set };
    Action action = Keep;
    QImage picture;    // with Set
};

// Runs background choice DataName: a built-in picture is written to TF as
// "bgpic.jpg" or "bgpic.gif" (both names removed first) and loaded from
// there, into imgHid too when optpic is true; "1" loads the file named by the
// setting "BGPicFile" (Clear when it does not exist). Any failure gives Keep
// and leaves imgHid as it was.
BGResult loadBackground(const QString &DataName, bool optpic, const QString &TF, const PWAD &pwad,
                        const Settings &settings, PictureBuffer &imgHid);

// Removes "bgpic.gif" and "bgpic.jpg" from TF when they are there; false
// when one could not be removed.
bool removeBGFiles(const QString &TF);

// Picture fitting ---------------------------------------------------------

// Where a picture of size picture goes in a box of inner size box: scaled to
// the box's width or height with its proportions kept and centred in the
// other direction. No rectangle when the picture's width or height or the
// box's width is zero or less (nothing is drawn and the box keeps what it
// shows). A box of no height gives an empty rectangle: the box is cleared.
std::optional<QRectF> fitPicture(const QSizeF &picture, const QSizeF &box);

// Colours and fonts -------------------------------------------------------

// A stored colour number read as a whole number: decimal text, negative
// values taken as their 32-bit pattern (system colours are stored either way).
std::optional<quint32> parseColourNumber(const QString &text);

// The palette role standing for system colour index (the low bits of a
// colour number with the top bit set).
struct SystemRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
std::optional<SystemRole> systemColourRole(quint32 index);

// The colour of a colour number: red in the lowest byte, then green, then
// blue; with the top bit set, the system colour's role in pal. No colour for
// an unknown system colour or a number above 0xFFFFFF without the top bit.
std::optional<QColor> colourFromNumber(quint32 number, const QPalette &pal);

// A number read from the start of text whatever the locale: "." is the only
// decimal point, blanks, tabs and line feeds are skipped, reading stops at
// the first other character; 0 when no digit comes first.
double readNumber(const QString &text);

// The words True and False (any letter case) or a number (non-zero is true);
// nothing for any other text.
std::optional<bool> boolWord(const QString &text);

// The user's colours and font as the settings give them; a missing part
// leaves the control's own.
struct FontLooks {
    std::optional<QColor> back, fore;
    std::optional<QString> name;
    std::optional<double> size;
    std::optional<bool> bold, italic, strikeout, underline;
};

// Reads "BackColour", "ForeColour", "FontName", "FontSize" (only when
// ChangeSize), "FontBold", "FontItalic", "FontStrikethrough" and
// "FontUnderline"; system colours are taken from pal.
FontLooks readFontLooks(const Settings &settings, bool ChangeSize, const QPalette &pal);

// Gives ob the looks: the back colour to its base, window and button roles,
// the text colour to its text, window-text and button-text roles, and the
// font parts that are present.
void applyFontLooks(QWidget *ob, const FontLooks &looks);

// readFontLooks from the program's settings, applied to ob.
void SetFont(QWidget *ob, bool ChangeSize);

} // namespace looks
