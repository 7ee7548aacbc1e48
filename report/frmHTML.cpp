/*
 * Runs the HTML report dialog. A table of check boxes (member, object name, caption, settings key)
 * lets one loop create, load and save them all, and a table of places in twips sizes the dialog
 * and puts each widget inside its group box. The constructor builds and connects the widgets and
 * ends with Form_Load, which reads the settings and then sets which boxes are enabled; done()
 * writes them back once through Form_Unload. The font combo and colour buttons change the sample
 * box, whose font and SampleFore/SampleBack numbers are what is saved. cmdGo_Click asks for a
 * path, hands the options, the statistics rows and the VelloyControl escaper and folder test to a
 * ReportWriter, and reports the outcome.
 */
#include "report/frmHTML.h"

#include "catalogue/Backgrounds.h"
#include "catalogue/StatsCore.h"
#include "catalogue/frmMain.h"
#include "platform/Errors.h"
#include "platform/Services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Layout figures are in twips; integer division by this gives pixels, so the dialog's 6000 by 6360
// becomes 400 by 424.
constexpr int kTwipsPerPixel = 15;
const QString kTitle = QStringLiteral("Export HTML Report");

// The check boxes in the order of their settings, with their captions.
struct CheckBox {
    // A pointer to the frmHTML member that holds the box, so this->*member reaches the same widget
    // when creating, loading and saving.
    QCheckBox *frmHTML::*member;
    const char *name;
    const char *caption;
    // The settings key that holds "1" or "0" for the box's tick.
    const char *key;
};
const CheckBox kChecks[] = {
    {&frmHTML::chkArtist, "chkArtist", "Art&ists", "HTMLArtists"},
    {&frmHTML::chkWebsite, "chkWebsite", "&Website", "HTMLWebsite"},
    {&frmHTML::chkAPicture, "chkAPicture", "&Picture", "HTMLAPicture"},
    {&frmHTML::chkAAdded, "chkAAdded", "&Added", "HTMLAAdded"},
    {&frmHTML::chkATracks, "chkATracks", "Track&s", "HTMLATracks"},
    {&frmHTML::chkTPicture, "chkTPicture", "Pi&cture", "HTMLTPicture"},
    {&frmHTML::chkFilename, "chkFilename", "File&name", "HTMLFilename"},
    {&frmHTML::chkPL, "chkPL", "Play &length", "HTMLPL"},
    {&frmHTML::chkGenre, "chkGenre", "&Genre", "HTMLGenre"},
    {&frmHTML::chkDate, "chkDate", "Da&te", "HTMLDate"},
    {&frmHTML::chkLyrics, "chkLyrics", "Ly&rics", "HTMLLyrics"},
    {&frmHTML::chkNotes, "chkNotes", "N&otes", "HTMLNotes"},
    {&frmHTML::chkTAdded, "chkTAdded", "A&dded", "HTMLTAdded"},
    {&frmHTML::chkBatches, "chkBatches", "&Batches", "HTMLBatches"},
    {&frmHTML::chkBTracks, "chkBTracks", "Track na&mes", "HTMLBTracks"},
    {&frmHTML::chkBAdded, "chkBAdded", "Add&ed", "HTMLBAdded"},
    {&frmHTML::chkRLS, "chkRLS", "&Ravelune Statistics", "HTMLRLS"},
    {&frmHTML::chkFont, "chkFont", "Custom &font:", "HTMLFont"},
    {&frmHTML::chkTextCol, "chkTextCol", "Custom te&xt colour", "HTMLTextCol"},
    {&frmHTML::chkBGCol, "chkBGCol", "C&ustom background colour", "HTMLBGCol"},
};

// The default colours in the stored-setting form that readColour accepts, "&H", hex digits, "&".
// Both have the top bit set, matching the defaults of ReportOptions.
const QString kWindowTextDefault = QStringLiteral("&H80000008&");
const QString kWindowBackDefault = QStringLiteral("&H80000005&");

// Converts a place to pixels with truncating division, e.g. chkArtist's 120, 270, 2400, 255 gives
// 8, 18, 160, 17.
QRect pixels(const frmHTML::Place &p)
{
    return QRect(p.left / kTwipsPerPixel, p.top / kTwipsPerPixel, p.width / kTwipsPerPixel,
                 p.height / kTwipsPerPixel);
}

// The hourglass on the dialog while a report is written.
struct BusyPointer {
    QWidget *w;
    // Set on construction and unset on destruction, so the normal pointer comes back on every way
    // out of cmdGo_Click, the error return included.
    explicit BusyPointer(QWidget *w) : w(w) { w->setCursor(Qt::WaitCursor); }
    ~BusyPointer() { w->unsetCursor(); }
};

} // namespace

// Every widget's place in twips. A place with a frame is relative to that group box, since the
// widget is created inside it, and the "frmHTML" place gives the dialog's own size.
const QVector<frmHTML::Place> &frmHTML::layout()
{
    // The artist options stand indented under chkArtist, the track options
    // further under chkATracks.
    static const QVector<Place> places = {
        {"frmHTML", nullptr, 0, 0, 6000, 6360},
        {"fraArtist", nullptr, 120, 120, 2700, 4020},
        {"chkArtist", "fraArtist", 120, 270, 2400, 255},
        {"chkWebsite", "fraArtist", 480, 570, 2100, 255},
        {"chkAPicture", "fraArtist", 480, 840, 2100, 255},
        {"chkAAdded", "fraArtist", 480, 1110, 2100, 255},
        {"chkATracks", "fraArtist", 480, 1380, 2100, 255},
        {"chkTPicture", "fraArtist", 840, 1650, 1740, 255},
        {"chkFilename", "fraArtist", 840, 1920, 1740, 255},
        {"chkPL", "fraArtist", 840, 2190, 1740, 255},
        {"chkGenre", "fraArtist", 840, 2460, 1740, 255},
        {"chkDate", "fraArtist", 840, 2730, 1740, 255},
        {"chkLyrics", "fraArtist", 840, 3000, 1740, 255},
        {"chkNotes", "fraArtist", 840, 3270, 1740, 255},
        {"chkTAdded", "fraArtist", 840, 3540, 1740, 255},
        {"fraBatches", nullptr, 2940, 120, 2940, 1230},
        {"chkBatches", "fraBatches", 120, 270, 2640, 255},
        {"chkBTracks", "fraBatches", 480, 570, 2280, 255},
        {"chkBAdded", "fraBatches", 480, 840, 2280, 255},
        {"fraRLS", nullptr, 2940, 1470, 2940, 1290},
        {"chkRLS", "fraRLS", 120, 270, 2640, 255},
        {"lblInfo", "fraRLS", 120, 600, 2700, 570},
        {"cmdGo", nullptr, 2940, 3765, 1380, 375},
        {"cmdClose", nullptr, 4500, 3765, 1380, 375},
        {"fraOptions", nullptr, 120, 4260, 5760, 1980},
        {"chkFont", "fraOptions", 120, 300, 1560, 255},
        {"cmbFont", "fraOptions", 1740, 270, 3870, 330},
        {"chkTextCol", "fraOptions", 120, 720, 3000, 255},
        {"cmdTSelect", "fraOptions", 3180, 690, 420, 315},
        {"chkBGCol", "fraOptions", 120, 1110, 3000, 255},
        {"cmdBSelect", "fraOptions", 3180, 1080, 420, 315},
        {"txtSample", "fraOptions", 3720, 690, 1890, 705},
        {"cmdOptions", "fraOptions", 120, 1500, 3480, 375},
    };
    return places;
}

// With no parent given, the main window becomes the parent.
frmHTML::frmHTML(frmMain &main, QWidget *parent) : QDialog(parent ? parent : &main), m_main(main)
{
    setObjectName(QStringLiteral("frmHTML"));
    setWindowTitle(kTitle);
    setModal(true);

    const auto frame = [&](QGroupBox *&g, const char *name, const char *caption) {
        g = new QGroupBox(QString::fromLatin1(caption), this);
        g->setObjectName(QString::fromLatin1(name));
    };
    frame(fraArtist, "fraArtist", "Artists");
    frame(fraBatches, "fraBatches", "Batches");
    frame(fraRLS, "fraRLS", "Ravelune Statistics");
    frame(fraOptions, "fraOptions", "Options");
    // Finds the group box by object name; a null or unknown frame name gives the dialog itself.
    const auto frameOf = [&](const char *name) -> QWidget * {
        for (QGroupBox *g : {fraArtist, fraBatches, fraRLS, fraOptions})
            if (g->objectName() == QLatin1String(name))
                return g;
        return this;
    };
    // A name missing from layout() gets a zero place with no frame, so its widget is put on the
    // dialog.
    const auto placeOf = [](const char *name) {
        for (const Place &p : layout())
            if (qstrcmp(p.name, name) == 0)
                return p;
        return Place{name, nullptr, 0, 0, 0, 0};
    };
    // Every box starts ticked; Form_Load only clears those whose stored value is "0".
    for (const CheckBox &c : kChecks) {
        const Place p = placeOf(c.name);
        QCheckBox *b = new QCheckBox(QString::fromLatin1(c.caption), frameOf(p.frame));
        b->setObjectName(QString::fromLatin1(c.name));
        b->setChecked(true);
        this->*c.member = b;
    }
    lblInfo = new QLabel(QStringLiteral("Ensure the statistics are sorted in the desired order"), fraRLS);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmbFont = new QComboBox(fraOptions);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    // Editable, so that a stored name of a font that is not installed shows.
    cmbFont->setEditable(true);
    // NoInsert keeps typed names out of the list of installed families.
    cmbFont->setInsertPolicy(QComboBox::NoInsert);
    const auto button = [&](QPushButton *&b, const char *name, const char *caption, QWidget *in) {
        b = new QPushButton(QString::fromLatin1(caption), in);
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default a focused button does not take Enter, so Enter stays with cmdGo,
        // the default button.
        b->setAutoDefault(false);
    };
    button(cmdTSelect, "cmdTSelect", "...", fraOptions);
    button(cmdBSelect, "cmdBSelect", "...", fraOptions);
    button(cmdOptions, "cmdOptions", "Cop&y from Ravelune Options", fraOptions);
    button(cmdGo, "cmdGo", "Go!", this);
    button(cmdClose, "cmdClose", "Close", this);
    cmdGo->setDefault(true);
    txtSample = new QLineEdit(QStringLiteral("Sample"), fraOptions);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setAlignment(Qt::AlignCenter);
    QFont f = txtSample->font();
    f.setFamily(QStringLiteral("Times New Roman"));
    txtSample->setFont(f);

    // findChild searches the whole widget tree by object name, so widgets inside group boxes are
    // found too; names with no widget are skipped.
    for (const Place &p : layout()) {
        if (!p.frame && qstrcmp(p.name, "frmHTML") == 0) {
            setFixedSize(pixels(p).size());
            continue;
        }
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(p.name)))
            w->setGeometry(pixels(p));
    }

    // toggled also fires for setChecked in Form_Load, so a box cleared from the settings updates
    // the enabling at once.
    connect(chkArtist, &QCheckBox::toggled, this, [this] { chkArtist_Click(); });
    connect(chkATracks, &QCheckBox::toggled, this, [this] { chkATracks_Click(); });
    connect(chkBatches, &QCheckBox::toggled, this, [this] { chkBatches_Click(); });
    connect(chkFont, &QCheckBox::toggled, this, [this] { chkFont_Click(); });
    connect(chkTextCol, &QCheckBox::toggled, this, [this] { chkTextCol_Click(); });
    connect(chkBGCol, &QCheckBox::toggled, this, [this] { chkBGCol_Click(); });
    // A name typed, not picked, is the report's font too: the sample takes
    // it, and the sample's font is what the dialog remembers.
    connect(cmbFont, &QComboBox::editTextChanged, this, [this] { cmbFont_Click(); });
    connect(cmdTSelect, &QPushButton::clicked, this, [this] { cmdTSelect_Click(); });
    connect(cmdBSelect, &QPushButton::clicked, this, [this] { cmdBSelect_Click(); });
    connect(cmdOptions, &QPushButton::clicked, this, [this] { cmdOptions_Click(); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { cmdGo_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    Form_Load();
}

frmHTML::~frmHTML() = default;

// Reads a colour setting. "&H80000008&" takes the hex branch: the prefix and one trailing "&" are
// removed and "80000008" is read as 0x80000008. An empty digit string, non-hex text or more than
// 32 bits gives no value, and callers then keep the colour they had. Any other text goes to
// looks::parseColourNumber.
std::optional<quint32> frmHTML::readColour(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        QStringView digits = QStringView(t).mid(2);
        if (digits.endsWith(u'&'))
            digits.chop(1);
        bool ok = false;
        const qulonglong n = digits.toULongLong(&ok, 16);
        if (!ok || digits.isEmpty() || n > 0xFFFFFFFFull)
            return std::nullopt;
        return quint32(n);
    }
    return looks::parseColourNumber(t);
}

// The family of the sample box, which Form_Unload saves as HTMLFN.
QString frmHTML::sampleFont() const { return txtSample->font().family(); }

void frmHTML::setSampleFont(const QString &name)
{
    QFont f = txtSample->font();
    f.setFamily(name);
    txtSample->setFont(f);
}

// A number that looks::colourFromNumber resolves to no colour leaves that palette role as it was;
// the application palette is passed for it to read.
void frmHTML::setSampleColours()
{
    QPalette pal = txtSample->palette();
    const QPalette app = QApplication::palette();
    if (const auto c = looks::colourFromNumber(SampleFore, app))
        pal.setColor(QPalette::Text, *c);
    if (const auto c = looks::colourFromNumber(SampleBack, app))
        pal.setColor(QPalette::Base, *c);
    txtSample->setPalette(pal);
}

void frmHTML::Form_Load()
{
    Settings &s = services::settings();
    // Fills the combo with the installed families and shows the default before the stored name
    // replaces it.
    cmbFont->clear();
    cmbFont->addItems(QFontDatabase::families());
    cmbFont->setEditText(QStringLiteral("Times New Roman"));
    for (const CheckBox &c : kChecks) {
        // "0" clears a box; anything but "1" leaves it as it was (ticked).
        const QString v = s.get(QString::fromLatin1(c.key), QStringLiteral("1")).trimmed();
        if (v == QLatin1String("0") || v == QLatin1String("1"))
            (this->*c.member)->setChecked(v == QLatin1String("1"));
    }
    const QString font = s.get(QStringLiteral("HTMLFN"), QStringLiteral("Times New Roman"));
    setSampleFont(font);
    cmbFont->setEditText(font);
    // An unreadable stored colour keeps the previous value of SampleFore.
    if (const auto n = readColour(s.get(QStringLiteral("HTMLFC"), kWindowTextDefault)))
        SampleFore = *n;
    if (const auto n = readColour(s.get(QStringLiteral("HTMLBC"), kWindowBackDefault)))
        SampleBack = *n;
    setSampleColours();
    // Called explicitly because boxes left ticked never toggle, so their dependent boxes would
    // otherwise keep the constructor's enabling. chkArtist_Click covers the track boxes as well.
    chkArtist_Click();
    chkBatches_Click();
    chkBGCol_Click();
    chkFont_Click();
    chkTextCol_Click();
}

// Saves every tick as "1" or "0", the sample's family and both colours.
void frmHTML::Form_Unload()
{
    Settings &s = services::settings();
    for (const CheckBox &c : kChecks)
        s.set(QString::fromLatin1(c.key), (this->*c.member)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    s.set(QStringLiteral("HTMLFN"), sampleFont());
    // Colours are written as signed decimal, e.g. 0x80000008 becomes "-2147483640" and 0x00FF0000
    // becomes "16711680".
    s.set(QStringLiteral("HTMLFC"), QString::number(qint32(SampleFore)));
    s.set(QStringLiteral("HTMLBC"), QString::number(qint32(SampleBack)));
}

// Every close of the dialog, cmdClose's reject included, passes through here; m_unloaded keeps the
// settings from being written twice when done runs again.
void frmHTML::done(int r)
{
    if (!m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    QDialog::done(r);
}

// Enables the four artist options by chkArtist's tick, then recomputes the track options, whose
// enabling depends on chkATracks being enabled.
void frmHTML::chkArtist_Click()
{
    const bool on = chkArtist->isChecked();
    for (QCheckBox *b : {chkWebsite, chkAPicture, chkAAdded, chkATracks})
        b->setEnabled(on);
    chkATracks_Click();
}

void frmHTML::chkATracks_Click()
{
    // Needs both: with chkArtist cleared and chkATracks still ticked, the eight track boxes are
    // disabled.
    const bool on = chkATracks->isEnabled() && chkATracks->isChecked();
    for (QCheckBox *b : {chkTPicture, chkFilename, chkPL, chkGenre, chkDate, chkLyrics, chkNotes, chkTAdded})
        b->setEnabled(on);
}

void frmHTML::chkBatches_Click()
{
    chkBTracks->setEnabled(chkBatches->isChecked());
    chkBAdded->setEnabled(chkBatches->isChecked());
}

void frmHTML::chkFont_Click() { cmbFont->setEnabled(chkFont->isChecked()); }
void frmHTML::chkTextCol_Click() { cmdTSelect->setEnabled(chkTextCol->isChecked()); }
void frmHTML::chkBGCol_Click() { cmdBSelect->setEnabled(chkBGCol->isChecked()); }

// Runs on each edit of the combo text, so a typed name that is not in the list becomes the
// sample's font as well.
void frmHTML::cmbFont_Click() { setSampleFont(cmbFont->currentText()); }

void frmHTML::cmdTSelect_Click()
{
    // The current colour is offered as a signed int; a cancelled prompt gives no value and leaves
    // the colour and the sample untouched.
    if (const auto c = services::prompts().colour(int(SampleFore))) {
        SampleFore = quint32(*c);
        setSampleColours();
    }
}

void frmHTML::cmdBSelect_Click()
{
    if (const auto c = services::prompts().colour(int(SampleBack))) {
        SampleBack = quint32(*c);
        setSampleColours();
    }
}

// Copies the font and colours stored under the main options' keys, with Arial as the default font,
// into the combo and the sample; the ticks are not changed, and an unreadable colour keeps the
// current one.
void frmHTML::cmdOptions_Click()
{
    const Settings &s = services::settings();
    const QString font = s.get(QStringLiteral("FontName"), QStringLiteral("Arial"));
    cmbFont->setEditText(font);
    setSampleFont(font);
    if (const auto n = readColour(s.get(QStringLiteral("ForeColour"), kWindowTextDefault)))
        SampleFore = *n;
    if (const auto n = readColour(s.get(QStringLiteral("BackColour"), kWindowBackDefault)))
        SampleBack = *n;
    setSampleColours();
}

void frmHTML::cmdClose_Click() { reject(); }

// A snapshot of the dialog: FontName is the combo's current, possibly typed, text and the colours
// are the sample's numbers.
ReportOptions frmHTML::options() const
{
    ReportOptions o;
    o.Artist = chkArtist->isChecked();
    o.Website = chkWebsite->isChecked();
    o.APicture = chkAPicture->isChecked();
    o.AAdded = chkAAdded->isChecked();
    o.ATracks = chkATracks->isChecked();
    o.TPicture = chkTPicture->isChecked();
    o.Filename = chkFilename->isChecked();
    o.PL = chkPL->isChecked();
    o.Genre = chkGenre->isChecked();
    o.Date = chkDate->isChecked();
    o.Lyrics = chkLyrics->isChecked();
    o.Notes = chkNotes->isChecked();
    o.TAdded = chkTAdded->isChecked();
    o.Batches = chkBatches->isChecked();
    o.BTracks = chkBTracks->isChecked();
    o.BAdded = chkBAdded->isChecked();
    o.RLS = chkRLS->isChecked();
    o.Font = chkFont->isChecked();
    o.TextCol = chkTextCol->isChecked();
    o.BGCol = chkBGCol->isChecked();
    o.FontName = cmbFont->currentText();
    o.TextColour = SampleFore;
    o.BackColour = SampleBack;
    return o;
}

void frmHTML::cmdGo_Click()
{
    // With no VelloyControl there is no report and no message; one that is unavailable reports
    // this itself. Both cases return before the file prompt.
    VelloyControl *v = m_main.Velloy.get();
    if (!v || !v->available()) {
        if (v)
            v->reportUnavailable();
        return;
    }
    FileRequest req;
    req.title = kTitle;
    req.filter = QStringLiteral("HTML File (*.htm)|*.htm|All files (*.*)|*.*");
    req.filterIndex = 1;
    const QString path = services::prompts().saveFile(req);
    // An empty path means the prompt was cancelled.
    if (path.isEmpty())
        return;
    BusyPointer busy(this);
    int missing = 0;
    try {
        // Without a statistics window the rows stay null and the default column numbers 1 to 9
        // apply; with one, its lvStats and its own column numbers are used.
        StatsColumns cols;
        const ReportList *rows = nullptr;
        if (const StatsCore *s = m_main.Stats) {
            rows = &s->lvStats;
            cols = StatsColumns{s->SIOpen, s->SIArtist, s->SITrack, s->SIAID, s->SITID,
                                s->SIPC,   s->SILP,     s->SIAAdded, s->SITAdded};
        }
        // The escaper and folder test call through v, which was checked as available above.
        ReportWriter w(
            m_main, rows, options(), [v](QString &t, bool brs) { return v->PT2HTML(t, brs); },
            [v](const QString &folder) { return v->DirExists(folder); }, Clock, cols);
        // write raises on failure; the catch below turns any std::exception into one critical
        // message, and no success message follows.
        w.write(path);
        missing = w.missingPictures();
    } catch (const std::exception &e) {
        services::prompts().message(QStringLiteral("An error occurred when exporting the report to '") + path
                                        + QStringLiteral("'.  ") + errorInfo(e).text(),
                                    kTitle, MsgIcon::Critical);
        return;
    }
    QString text = QStringLiteral("Report successfully saved to '") + path + u'\'';
    // missing counts the pictures whose files could not be read: 1 gives the singular sentence, 3
    // gives "3 pictures could not be copied and are left out.", and 0 adds nothing.
    if (missing == 1)
        text += QStringLiteral(".  1 picture could not be copied and is left out.");
    else if (missing > 1)
        text += QStringLiteral(".  %1 pictures could not be copied and are left out.").arg(missing);
    services::prompts().message(text, kTitle, MsgIcon::Information);
}
