/*
 * Implements the Prompts interface with Qt dialogs and holds the helpers those dialogs share.
 * qtprompt helpers turn the program's own forms into Qt ones and back: button sets, answers,
 * "desc|patterns" filters, 0x00BBGGRR colour numbers and FontChoice values. Each QtPrompts method
 * builds its dialog on the stack, parents it to ownerWindow(), lets a prepare helper fill it, runs
 * it modally with exec, and then reads the result. The dialog start folder comes from a single
 * global source, which only its registering owner can clear.
 */
#include "platform/QtPrompts.h"
#include "platform/Format.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>

namespace {

QWidget *owner() { return qtprompt::ownerWindow(); }

QString titleOr(const QString &title)
{
    // An empty title falls back to the application's name.
    return title.isEmpty() ? QApplication::applicationName() : fmt::shortCaption(title);
}

// A caption with its mnemonic marks taken out ("&&" stays one "&").
QString withoutMnemonic(QString text)
{
    // "&&" is parked as \x01 while single marks are removed, then restored as one "&": "Save &&
    // E&xit" becomes "Save & Exit".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

} // namespace

namespace qtprompt {

QList<QMessageBox::StandardButton> buttonsOf(MsgButtons buttons)
{
    using B = QMessageBox::StandardButton;
    switch (buttons) {
    case MsgButtons::OK: return {B::Ok};
    case MsgButtons::OKCancel: return {B::Ok, B::Cancel};
    case MsgButtons::YesNo: return {B::Yes, B::No};
    case MsgButtons::YesNoCancel: return {B::Yes, B::No, B::Cancel};
    case MsgButtons::RetryCancel: return {B::Retry, B::Cancel};
    case MsgButtons::AbortRetryIgnore: return {B::Abort, B::Retry, B::Ignore};
    }
    // Reached only by a value outside the enum's listed members.
    return {B::Ok};
}

void prepareMessageBox(QMessageBox &box, const QString &text, const QString &title, MsgIcon icon,
                       MsgButtons buttons, int defaultButton)
{
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(titleOr(title));
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    const auto list = buttonsOf(buttons);
    QMessageBox::StandardButtons set;
    for (auto b : list)
        set |= b;
    box.setStandardButtons(set);
    // A defaultButton outside 1..count selects the first button. For YesNoCancel, 3 gives Cancel,
    // while 0 or 4 gives Yes.
    const int i = (defaultButton >= 1 && defaultButton <= list.size()) ? defaultButton - 1 : 0;
    box.setDefaultButton(list[i]);
}

MsgAnswer answerOf(QMessageBox::StandardButton button, MsgButtons buttons)
{
    using B = QMessageBox::StandardButton;
    // A null or non-standard clicked button maps to NoButton and falls through to the per-set
    // answer below.
    switch (button) {
    case B::Ok: return MsgAnswer::OK;
    case B::Cancel: return MsgAnswer::Cancel;
    case B::Yes: return MsgAnswer::Yes;
    case B::No: return MsgAnswer::No;
    case B::Retry: return MsgAnswer::Retry;
    case B::Abort: return MsgAnswer::Abort;
    case B::Ignore: return MsgAnswer::Ignore;
    default: break;
    }
    // Closed from the title bar or with Escape.
    switch (buttons) {
    case MsgButtons::OK: return MsgAnswer::OK;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
    default: return MsgAnswer::Cancel;
    }
}

QStringList filterEntries(const QString &programFilter)
{
    QStringList entries;
    if (programFilter.trimmed().isEmpty())
        return entries;
    // Even parts are descriptions and odd parts are their patterns; an odd count leaves a last
    // description with no patterns, and that entry gets "*".
    const QStringList parts = programFilter.split(u'|');
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QStringList patterns;
        if (i + 1 < parts.size()) {
            // "*.*" becomes Qt's "*", and repeated or empty patterns are dropped.
            for (QString p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
                p = p.trimmed();
                if (p == QLatin1String("*.*"))
                    p = QStringLiteral("*");
                if (!p.isEmpty() && !patterns.contains(p))
                    patterns << p;
            }
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        // Qt reads the patterns from the parentheses at the end of the entry,
        // so the description's own list (written with ";") is replaced.
        QString desc = parts[i];
        // "Text files (*.txt;*.log)|*.txt;*.log" becomes "Text files (*.txt *.log)", and "All
        // files (*.*)|*.*" becomes "All files (*)". An empty description is replaced by the
        // pattern list itself, as in "*.a (*.a)".
        desc.remove(trailingPatterns);
        desc = desc.trimmed();
        if (desc.isEmpty())
            desc = patterns.join(u' ');
        entries << desc + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return entries;
}

void prepareFileDialog(QFileDialog &dialog, const FileRequest &request, bool save)
{
    dialog.setWindowTitle(request.title.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                                                  : fmt::shortCaption(request.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Only the save dialog asks before writing over an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
    const QStringList entries = filterEntries(request.filter);
    if (!entries.isEmpty()) {
        dialog.setNameFilters(entries);
        // An out-of-range filterIndex selects the first entry.
        const int i = (request.filterIndex >= 1 && request.filterIndex <= entries.size()) ? request.filterIndex - 1 : 0;
        dialog.selectNameFilter(entries[i]);
    }
    // initDir counts only when it names an existing folder; otherwise the shared start folder is
    // used.
    if (!request.initDir.isEmpty() && QFileInfo(request.initDir).isDir())
        dialog.setDirectory(request.initDir);
    else
        dialog.setDirectory(dialogStartFolder());
    if (save) {
        // The dialog itself adds the extension, so that it asks about
        // replacing the file that will really be written.
        auto suffixOf = [filter = request.filter, entries](const QString &entry) {
            // Entry k of filterEntries comes from parts 2k and 2k+1, so indexOf plus one is the
            // matching filterIndex. "x" with "*.rld" gives "x.rld", hence "rld"; an entry of "*"
            // leaves "x", hence no suffix.
            const QString p = withFilterExtension(QStringLiteral("x"), filter, int(entries.indexOf(entry)) + 1);
            return p.size() > 2 ? p.mid(2) : QString();
        };
        dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
        // The connection belongs to the dialog, so the lambda holding a reference to it cannot
        // outlive it.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffixOf](const QString &entry) { dialog.setDefaultSuffix(suffixOf(entry)); });
    }
    // Applied after the folder is set: a fileName naming a folder overrides initDir, and any other
    // name is preselected.
    if (!request.fileName.isEmpty()) {
        const QFileInfo fi(request.fileName);
        if (fi.isDir())
            dialog.setDirectory(fi.absoluteFilePath());
        else
            dialog.selectFile(request.fileName);
    }
}

int chosenFilterIndex(const QFileDialog &dialog)
{
    const int i = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    // A selected filter that is not in the list reports entry 1.
    return i < 0 ? 1 : i + 1;
}

QColor colourFromNumber(int number)
{
    const quint32 n = quint32(number);
    // With the top bit set, the low byte picks a palette role of the running application instead
    // of an RGB value; unlisted bytes fall back to the window colour.
    if (n & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (n & 0xFFu) {
        case 4: return pal.color(QPalette::Window);           // menu
        case 5: return pal.color(QPalette::Base);             // window
        case 7: return pal.color(QPalette::WindowText);       // menu text
        case 8: return pal.color(QPalette::Text);             // window text
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);
        case 16: return pal.color(QPalette::Dark);
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);
        case 21: return pal.color(QPalette::Shadow);
        case 22: return pal.color(QPalette::Midlight);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: return pal.color(QPalette::Window);
        }
    }
    // The low byte is red: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

int colourNumber(const QColor &colour)
{
    // An invalid colour becomes 0. The top bit is never set, so a palette colour chosen in the
    // dialog comes back as plain RGB.
    if (!colour.isValid())
        return 0;
    const QColor c = colour.toRgb();
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QFont fontFromChoice(const FontChoice &choice)
{
    QFont f;
    if (!choice.name.isEmpty())
        f.setFamily(choice.name);
    // An empty name or a size of 0 or below keeps the default font's family or size.
    if (choice.size > 0)
        f.setPointSizeF(choice.size);
    f.setBold(choice.bold);
    f.setItalic(choice.italic);
    f.setStrikeOut(choice.strikethrough);
    f.setUnderline(choice.underline);
    return f;
}

FontChoice choiceFromFont(const QFont &font)
{
    FontChoice c;
    c.name = font.family();
    c.size = font.pointSizeF();
    c.bold = font.bold();
    c.italic = font.italic();
    c.strikethrough = font.strikeOut();
    c.underline = font.underline();
    return c;
}

} // namespace qtprompt

// The window that asks: a box or dialog is centred on it. A window that is
// not shown, or a frameless one (the splash window, which goes by itself),
// would put it in the middle of the screen or take it along when it goes,
// so the program's main window stands in.
QWidget *qtprompt::ownerWindow()
{
    // Visible, not minimised, not a splash screen and not frameless.
    auto usable = [](QWidget *w) {
        return w && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::SplashScreen
            && !w->windowFlags().testFlag(Qt::FramelessWindowHint);
    };
    // An open modal dialog comes first, then the active window, then the first usable top-level
    // main window; null leaves the dialog without a parent.
    if (QWidget *m = QApplication::activeModalWidget(); usable(m))
        return m;
    if (QWidget *a = QApplication::activeWindow(); usable(a))
        return a;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (usable(w) && w->inherits("QMainWindow"))
            return w;
    return nullptr;
}

QString qtFilter(const QString &programFilter)
{
    return qtprompt::filterEntries(programFilter).join(QStringLiteral(";;"));
}

QString withFilterExtension(const QString &path, const QString &programFilter, int filterIndex)
{
    const QStringList parts = programFilter.split(u'|');
    // filterIndex k reads part 2(k-1)+1, so index 2 reads part 3, the patterns of the second
    // entry.
    const int at = 2 * (filterIndex - 1) + 1;
    if (path.isEmpty() || filterIndex < 1 || at >= parts.size())
        return path;
    const QString name = QFileInfo(path).fileName();
    // A name that has any dot, such as "my.report", is kept as typed.
    if (name.isEmpty() || name.contains(u'.'))
        return path;
    const QString first = parts[at].split(u';').value(0).trimmed();
    // Only a plain "*.ext" first pattern adds an extension; "*.*", "*" or "a*.txt" add none.
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch m = plain.match(first);
    return m.hasMatch() ? path + u'.' + m.captured(1) : path;
}

namespace {
const void *g_folderOwner = nullptr;
std::function<QString()> g_folderSource;
} // namespace

void setDialogFolderSource(const void *owner, std::function<QString()> source)
{
    // A new registration replaces whatever source another owner had set.
    g_folderOwner = owner;
    g_folderSource = std::move(source);
}

void clearDialogFolderSource(const void *owner)
{
    // An earlier owner clearing late cannot remove the source a later owner installed.
    if (owner != g_folderOwner)
        return;
    g_folderOwner = nullptr;
    g_folderSource = nullptr;
}

QString dialogStartFolder()
{
    if (g_folderSource) {
        const QString f = g_folderSource();
        // The source's answer is used only when it names an existing folder.
        if (!f.isEmpty() && QFileInfo(f).isDir())
            return f;
    }
    return QDir::homePath();
}

ClashChoice QtPrompts::fileClash(const QString &text, const QString &title)
{
    QMessageBox box(owner());
    // Sets the text, title and icon, then the standard buttons are replaced by a Cancel button
    // alone plus three custom buttons.
    qtprompt::prepareMessageBox(box, text, title, MsgIcon::Question, MsgButtons::OK, 1);
    box.setStandardButtons(QMessageBox::Cancel);
    QPushButton *replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    QPushButton *skip = box.addButton(QStringLiteral("&Skip"), QMessageBox::RejectRole);
    QPushButton *both = box.addButton(QStringLiteral("&Keep Both"), QMessageBox::AcceptRole);
    box.setDefaultButton(skip);
    // Escape gives Cancel, while Enter takes the default Skip, the answer that writes nothing.
    box.setEscapeButton(QMessageBox::Cancel);
    // Owned by the box, and read after exec while the box still exists.
    auto *all = new QCheckBox(QStringLiteral("&Apply to all"), &box);
    box.setCheckBox(all);
    box.exec();
    const QAbstractButton *chosen = box.clickedButton();
    ClashChoice c;
    c.answer = chosen == replace ? ClashAnswer::Replace
        : chosen == skip         ? ClashAnswer::Skip
        : chosen == both         ? ClashAnswer::KeepBoth
                                 : ClashAnswer::Cancel;
    c.forAll = all->isChecked();
    return c;
}

MsgAnswer QtPrompts::message(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                             int defaultButton)
{
    QMessageBox box(owner());
    qtprompt::prepareMessageBox(box, text, title, icon, buttons, defaultButton);
    box.exec();
    // standardButton of a null clicked button is NoButton, which answerOf maps by the button set.
    return qtprompt::answerOf(box.standardButton(box.clickedButton()), buttons);
}

void qtprompt::prepareInputDialog(QInputDialog &dialog, const QString &prompt, const QString &title,
                                  const QString &defaultText)
{
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(titleOr(title));
    // The prompt names the box it stands over, so an "&" would mark an access key.
    dialog.setLabelText(fmt::asCaption(prompt));
    if (auto *label = dialog.findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(defaultText);
}

QString QtPrompts::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dlg(owner());
    qtprompt::prepareInputDialog(dlg, prompt, title, defaultText);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    // An accepted empty text cannot be told apart from a cancel.
    return dlg.textValue();
}

static QString runFileDialog(FileRequest &request, bool save)
{
    QFileDialog dlg(owner());
    qtprompt::prepareFileDialog(dlg, request, save);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty())
        return {};
    // filterIndex is written back only when the dialog had filter entries; otherwise the caller's
    // value stays.
    if (!dlg.nameFilters().isEmpty())
        request.filterIndex = qtprompt::chosenFilterIndex(dlg);
    // A saved name without a dot gets the chosen entry's extension; a name the dialog already
    // suffixed has a dot and is left alone.
    return save ? withFilterExtension(files.first(), request.filter, request.filterIndex) : files.first();
}

QString QtPrompts::openFile(FileRequest &request) { return runFileDialog(request, false); }

QString QtPrompts::saveFile(FileRequest &request) { return runFileDialog(request, true); }

QString QtPrompts::folder(const QString &title, const QString &startFolder)
{
    // The title loses its mnemonic marks before it is shortened.
    return QFileDialog::getExistingDirectory(owner(), fmt::shortCaption(withoutMnemonic(title)), startFolder,
                                             QFileDialog::ShowDirsOnly);
}

std::optional<int> QtPrompts::colour(int initial)
{
    QColorDialog dlg(qtprompt::colourFromNumber(initial), owner());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The picked colour returns as an RGB number, whatever form the initial number had.
    return qtprompt::colourNumber(dlg.selectedColor());
}

std::optional<FontChoice> QtPrompts::font(const FontChoice &initial)
{
    QFontDialog dlg(qtprompt::fontFromChoice(initial), owner());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return qtprompt::choiceFromFont(dlg.selectedFont());
}

void QtPrompts::beep() { QApplication::beep(); }
