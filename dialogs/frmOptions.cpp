/*
 * Runs the Options dialog, which covers the startup, gridline and stop-playing switches, and a
 * background picture choice previewed in picBGPic and applied live to the main window. It also
 * sets the list font and colours, shown on txtSample. Form_Load reads each value from the settings
 * store. The buttons change only the dialog's working values: BackColour, ForeColour, FNT,
 * FNTColour and the sample font. Form_Unload writes all of them back and pushes them to frmMain.
 * done runs Form_Unload once, so both accept and reject save.
 */
#include "dialogs/frmOptions.h"

#include "catalogue/Backgrounds.h"
#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"
#include "platform/QtPrompts.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "search/frmSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kReset_Back = int(0x80000005u);   // the system's window colour
constexpr int kReset_Fore = int(0x80000008u);   // the system's window-text colour
// Used by the Default colour buttons and when a stored colour cannot be parsed.
constexpr int kDefault_Back = 0x4C4C4C;
constexpr int kDefault_Fore = 0xFFFFFF;

// Font flags are stored as the words True and False.
QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// A stored whole number; nothing for a missing or non-numeric setting.
std::optional<int> wholeSetting(const QString &key)
{
    const Settings &s = services::settings();
    if (!s.contains(key))
        return std::nullopt;
    bool ok = false;
    // Surrounding spaces are allowed: " 1 " reads as 1, while "yes" or "" give nothing.
    const int v = s.get(key).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

frmOptions::frmOptions(frmMain &main, QWidget *parent) : QDialog(parent), m(main)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);

    const auto check = [this](QCheckBox *&box, const char *name, const char *caption, bool on) {
        box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
    };
    check(chkOpenSame, "chkOpenSame", "&Open the last database on startup", true);
    check(chkGridlines, "chkGridlines", "Show &gridlines", false);
    // These starting ticks are what Form_Load keeps when a setting is missing.
    check(chkStopPlay, "chkStopPlay", "&Stop playing track when not selected", true);

    fraBGPic = new QGroupBox(QStringLiteral("Background &Picture"), this);
    fraBGPic->setObjectName(QStringLiteral("fraBGPic"));
    cmbBGPic = new QComboBox(fraBGPic);
    cmbBGPic->setObjectName(QStringLiteral("cmbBGPic"));
    picBGPic = new QLabel(fraBGPic);
    picBGPic->setObjectName(QStringLiteral("picBGPic"));
    picBGPic->setFrameShape(QFrame::Box);
    lblCPic = new QLabel(QStringLiteral("&Custom picture filename:"), fraBGPic);
    lblCPic->setObjectName(QStringLiteral("lblCPic"));
    txtCPic = new QLineEdit(fraBGPic);
    txtCPic->setObjectName(QStringLiteral("txtCPic"));
    lblCPic->setBuddy(txtCPic);
    // The custom-file controls show only while Custom is chosen; cmbBGPic_Click toggles them.
    txtCPic->setVisible(false);

    fraFont = new QGroupBox(QStringLiteral("Font and Colour"), this);
    fraFont->setObjectName(QStringLiteral("fraFont"));
    txtSample = new QLineEdit(QStringLiteral("Sample Text"), fraFont);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setReadOnly(true);
    txtSample->setAutoFillBackground(true);
    const auto button = [this](QWidget *parent, QPushButton *&b, const char *name, const char *caption,
                               void (frmOptions::*handler)()) {
        b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // The handler pointer is captured by value, so each button calls its own method.
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button(fraBGPic, cmdCPic, "cmdCPic", "...", &frmOptions::cmdCPic_Click);
    lblCPic->setVisible(false);
    cmdCPic->setVisible(false);
    button(fraFont, cmdFont, "cmdFont", "&Font...", &frmOptions::cmdFont_Click);
    button(fraFont, cmdFColour, "cmdFColour", "Fo&nt colour...", &frmOptions::cmdFColour_Click);
    button(fraFont, cmdBColour, "cmdBColour", "&Background colour...", &frmOptions::cmdBColour_Click);
    button(fraFont, cmdDFColour, "cmdDFColour", "Def&ault font colour", &frmOptions::cmdDFColour_Click);
    button(fraFont, cmdDBColour, "cmdDBColour", "&Default background colour", &frmOptions::cmdDBColour_Click);
    button(fraFont, cmdReset, "cmdReset", "&Reset...", &frmOptions::cmdReset_Click);
    button(this, cmdClose, "cmdClose", "Close", &frmOptions::cmdClose_Click);
    cmdClose->setDefault(true);
    cmdClose->setAutoDefault(true);

    static const ControlPlace kPlaces[] = {
        {"chkOpenSame", 8, 8, 340, 22},
        {"chkGridlines", 8, 32, 340, 22},
        {"chkStopPlay", 8, 56, 340, 22},
        {"fraBGPic", 8, 84, 444, 150},
        {"cmbBGPic", 10, 24, 120, 24},
        {"picBGPic", 140, 24, 120, 72},
        {"lblCPic", 10, 100, 200, 20},
        {"txtCPic", 10, 120, 390, 22},
        {"cmdCPic", 404, 120, 30, 22},
        {"fraFont", 8, 240, 444, 172},
        {"txtSample", 10, 24, 424, 40},
        {"cmdFont", 10, 72, 130, 26},
        {"cmdFColour", 146, 72, 140, 26},
        {"cmdBColour", 292, 72, 142, 26},
        {"cmdDFColour", 10, 104, 205, 26},
        {"cmdDBColour", 221, 104, 213, 26},
        {"cmdReset", 10, 136, 130, 26},
        {"cmdClose", 360, 420, 92, 28},
    };
    placeControls(this, kPlaces);
    // Separate passes place the children of each group box, whose table coordinates lie inside
    // that box.
    placeControls(fraBGPic, kPlaces);
    placeControls(fraFont, kPlaces);
    setFixedSize(460, 456);

    // Every selection change, whether from the user or from Form_Load, applies the picture at
    // once.
    connect(cmbBGPic, &QComboBox::currentIndexChanged, this, [this] { cmbBGPic_Click(); });
    connect(txtCPic, &QLineEdit::textChanged, this, [this] { txtCPic_Change(); });
    Form_Load();
}

FontChoice frmOptions::sampleFont() const
{
    // The working font is whatever txtSample shows, converted back to a FontChoice.
    return qtprompt::choiceFromFont(txtSample->font());
}

void frmOptions::setSampleFont(const FontChoice &c)
{
    QFont f = txtSample->font();
    f.setBold(c.bold);
    f.setFamily(c.name);
    // A size of 0 or less keeps the sample's current point size.
    if (c.size > 0)
        f.setPointSizeF(c.size);
    f.setItalic(c.italic);
    f.setStrikeOut(c.strikethrough);
    f.setUnderline(c.underline);
    txtSample->setFont(f);
}

void frmOptions::showSampleColours()
{
    looks::FontLooks l;
    const QPalette pal = QPalette();
    // Both working numbers are converted against a default palette and applied to the sample
    // together.
    l.back = looks::colourFromNumber(quint32(BackColour), pal);
    l.fore = looks::colourFromNumber(quint32(ForeColour), pal);
    looks::applyFontLooks(txtSample, l);
}

void frmOptions::TB2FNT()
{
    // Copies the sample's font into FNT and the current text colour into FNTColour, so
    // cmdFont_Click starts from what the sample shows.
    const FontChoice c = sampleFont();
    FNT.bold = c.bold;
    FNTColour = ForeColour;
    FNT.name = c.name;
    FNT.size = c.size;
    FNT.italic = c.italic;
    FNT.strikethrough = c.strikethrough;
    FNT.underline = c.underline;
}

void frmOptions::Form_Load()
{
    // 1. The user's font and colours, size included.
    m.SetFont(txtSample, true);
    const Settings &s = services::settings();
    // Missing or unparseable colour numbers fall back to kDefault_Back and kDefault_Fore.
    BackColour = int(looks::parseColourNumber(s.get(QStringLiteral("BackColour"))).value_or(quint32(kDefault_Back)));
    ForeColour = int(looks::parseColourNumber(s.get(QStringLiteral("ForeColour"))).value_or(quint32(kDefault_Fore)));
    showSampleColours();
    // 2.
    TB2FNT();
    // 3. A missing or non-numeric setting keeps the box's own state.
    const struct {
        QCheckBox *box;
        const char *key;
    } boxes[] = {{chkOpenSame, "OpenSame"}, {chkGridlines, "Gridlines"}, {chkStopPlay, "StopPlay"}};
    // A box is set from its key only when wholeSetting returns a number; any non-zero value ticks
    // it.
    for (const auto &b : boxes)
        if (const auto v = wholeSetting(QLatin1String(b.key)))
            b.box->setChecked(*v != 0);
    // 4.
    {
        // Signals are blocked while filling, because adding the first item would make None current
        // and run cmbBGPic_Click, clearing the main window's background.
        QSignalBlocker block(cmbBGPic);
        cmbBGPic->clear();
        cmbBGPic->addItem(QStringLiteral("None"));
        cmbBGPic->addItem(QStringLiteral("Custom"));
        // None sits at index 0 and Custom at 1, then the texts 0 to 32 fill indices 2 to 34.
        for (int n = 0; n <= 32; ++n)
            cmbBGPic->addItem(QString::number(n));
        // Left at -1, so selecting a valid stored index below is always a change and fires
        // cmbBGPic_Click.
        cmbBGPic->setCurrentIndex(-1);
    }
    // 5. Selecting the stored choice applies it again; out of range selects nothing.
    const int bg = s.contains(QStringLiteral("BGPic")) ? wholeSetting(QStringLiteral("BGPic")).value_or(-1) : 2;
    if (bg >= 0 && bg < cmbBGPic->count())
        cmbBGPic->setCurrentIndex(bg);
    // 6. Runs the custom-file step even when the text is already empty.
    {
        // The text is set silently and txtCPic_Change is then called once, which does nothing
        // unless Custom is selected.
        QSignalBlocker block(txtCPic);
        txtCPic->setText(s.get(QStringLiteral("BGPicFile")));
    }
    txtCPic_Change();
}

void frmOptions::cmbBGPic_Click()
{
    const int i = cmbBGPic->currentIndex();
    const bool custom = i == 1;
    lblCPic->setVisible(custom);
    txtCPic->setVisible(custom);
    cmdCPic->setVisible(custom);
    // Index 0 clears the picture in both places. Index 2 and up passes the index as text to
    // LoadBGPic (index 5 loads "5") and then fills the preview. Index -1 only hides the custom
    // controls.
    if (i == 0) {
        m.lvBG->clearPicture();
        picBGPic->clear();
    } else if (custom) {
        txtCPic_Change();
    } else if (i >= 2) {
        m.LoadBGPic(QString::number(i), true);
        m.img2pic(picBGPic);
    }
}

void frmOptions::txtCPic_Change()
{
    if (cmbBGPic->currentIndex() != 1)
        return;
    const QString path = txtCPic->text();
    // A file that is no picture shows as a missing one: nothing.
    QImage picture;
    // The file is read only when the path is non-empty and m.PWAD reports that it exists; a failed
    // load leaves picture null.
    if (!path.isEmpty() && m.PWAD.FileExists(path))
        picture.load(path);
    if (picture.isNull()) {
        m.lvBG->clearPicture();
        picBGPic->clear();
        return;
    }
    // The old picture is cleared before the new one is set, the same image goes to imgHid, and
    // then img2pic fills the preview.
    m.lvBG->clearPicture();
    m.lvBG->setPicture(picture);
    m.imgHid.setPicture(picture);
    m.img2pic(picBGPic);
}

void frmOptions::cmdCPic_Click()
{
    FileRequest r;
    r.title = QStringLiteral("Choose a Picture");
    r.filter = m.PicFilter;
    const QString path = services::prompts().openFile(r);
    // An empty path keeps the current text; a chosen one fires txtCPic_Change through textChanged.
    if (!path.isEmpty())
        txtCPic->setText(path);
}

void frmOptions::cmdFont_Click()
{
    FontChoice initial = FNT;
    const auto chosen = services::prompts().font(initial);
    // Nothing changes if the font chooser returns no choice.
    if (!chosen)
        return;
    // The chooser has no colour of its own here: FNT's colour goes back.
    FontChoice c = *chosen;
    setSampleFont(c);
    ForeColour = FNTColour;
    showSampleColours();
    // FNT is read back from the sample, so it matches what setSampleFont actually applied.
    FNT = sampleFont();
}

void frmOptions::cmdFColour_Click()
{
    const auto c = services::prompts().colour(ForeColour);
    if (!c)
        return;
    ForeColour = *c;
    // FNTColour follows, so a later font choice keeps this colour.
    FNTColour = *c;
    showSampleColours();
}

void frmOptions::cmdBColour_Click()
{
    const auto c = services::prompts().colour(BackColour);
    if (!c)
        return;
    BackColour = *c;
    showSampleColours();
}

void frmOptions::cmdDFColour_Click()
{
    ForeColour = kDefault_Fore;
    // FNTColour follows the default too, for the same reason as in cmdFColour_Click.
    FNTColour = kDefault_Fore;
    showSampleColours();
}

void frmOptions::cmdDBColour_Click()
{
    BackColour = kDefault_Back;
    showSampleColours();
}

void frmOptions::cmdReset_Click()
{
    // Only a Yes answer resets.
    if (services::prompts().message(QStringLiteral("Are you sure you want to reset the Font and Colour options?"),
                                    QStringLiteral("Reset Font and Colour Options"), MsgIcon::Question,
                                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    BackColour = kReset_Back;
    ForeColour = kReset_Fore;
    // The other FontChoice fields keep their defaults; TB2FNT then copies the reset look into FNT
    // and FNTColour.
    FontChoice c;
    c.name = QStringLiteral("Arial");
    c.size = 12;
    setSampleFont(c);
    showSampleColours();
    TB2FNT();
}

// accept ends in done, which saves.
void frmOptions::cmdClose_Click() { accept(); }

QString frmOptions::fontSizeText(double size)
{
    // Read back with "." as the only decimal point, so never the locale's.
    QString t = QString::number(size, 'f', 4);
    // Trailing zeros are dropped, then a bare point: 12.5 gives "12.5000" and then "12.5", while
    // 12 gives "12.0000", then "12." and then "12".
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

void frmOptions::Form_Unload()
{
    Settings &s = services::settings();
    const FontChoice f = sampleFont();
    // Check boxes are stored as 1 or 0, the form that wholeSetting reads back.
    const auto box = [](const QCheckBox *b) { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    s.set(QStringLiteral("BackColour"), QString::number(BackColour));
    s.set(QStringLiteral("FontBold"), trueFalse(f.bold));
    s.set(QStringLiteral("ForeColour"), QString::number(ForeColour));
    s.set(QStringLiteral("FontName"), f.name);
    s.set(QStringLiteral("FontSize"), fontSizeText(f.size));
    s.set(QStringLiteral("FontItalic"), trueFalse(f.italic));
    s.set(QStringLiteral("FontStrikethrough"), trueFalse(f.strikethrough));
    s.set(QStringLiteral("FontUnderline"), trueFalse(f.underline));
    s.set(QStringLiteral("OpenSame"), box(chkOpenSame));
    s.set(QStringLiteral("Gridlines"), box(chkGridlines));
    s.set(QStringLiteral("StopPlay"), box(chkStopPlay));
    // The index itself is stored, or -1 when nothing is selected, which Form_Load treats as out of
    // range.
    s.set(QStringLiteral("BGPic"), QString::number(cmbBGPic->currentIndex()));
    s.set(QStringLiteral("BGPicFile"), txtCPic->text());

    // The saved values are also pushed to m, so they take effect while the program keeps running.
    m.SP = chkStopPlay->isChecked() ? 1 : 0;
    m.ShowGridlines(chkGridlines->isChecked());
    m.SetFontObjs();
    // Only a loaded search window: loading it here would run its load step
    // hidden, and later showings would then run no search set-up.
    if (m.SearchLoaded())
        m.SearchWindow()->SetSearchFonts();
}

void frmOptions::done(int r)
{
    // m_saved stops a second save if done runs again.
    if (!m_saved) {
        m_saved = true;
        Form_Unload();
    }
    QDialog::done(r);
}
