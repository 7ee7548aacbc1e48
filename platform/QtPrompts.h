#pragma once
#include "platform/Prompts.h"

#include <QColor>
#include <QFont>
#include <QMessageBox>

class QFileDialog;
class QInputDialog;

// The prompts as real Qt dialogs, each modal over the active window.
class QtPrompts : public Prompts {
public:
    MsgAnswer message(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                      int defaultButton) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString openFile(FileRequest &request) override;
    QString saveFile(FileRequest &request) override;
    QString folder(const QString &title, const QString &startFolder) override;
    std::optional<int> colour(int initial) override;
    std::optional<FontChoice> font(const FontChoice &initial) override;
    void beep() override;
    ClashChoice fileClash(const QString &text, const QString &title) override;
};

// The pieces the dialogs are made of, apart so that they can be checked
// without showing anything.
namespace qtprompt {

// The window a box or dialog is shown over and centred on: the modal
// dialog or active window when shown and framed, else the main window.
QWidget *ownerWindow();
// The buttons of a set, in the order they are counted for the default button.
QList<QMessageBox::StandardButton> buttonsOf(MsgButtons buttons);
// Fills a message box: text, title (the program's name when empty), icon,
// buttons and the 1-based default button (the first when out of range).
void prepareMessageBox(QMessageBox &box, const QString &text, const QString &title, MsgIcon icon,
                       MsgButtons buttons, int defaultButton);
// The answer for the button that closed the box; a box closed some other
// way answers as its escape button would, else Cancel.
MsgAnswer answerOf(QMessageBox::StandardButton button, MsgButtons buttons);

// Fills a text input dialog: the prompt shows as written (a name in it
// with "&" or "<b>" included), title (the program's name when empty) and
// the default text.
void prepareInputDialog(QInputDialog &dialog, const QString &prompt, const QString &title, const QString &defaultText);

// The filter entries of a program filter, each in Qt's "Desc (*.a *.b)" form.
QStringList filterEntries(const QString &programFilter);
// Sets up an open or save dialog from a request: title, filter with the
// request's entry chosen, initial folder and file name.
void prepareFileDialog(QFileDialog &dialog, const FileRequest &request, bool save);
// The 1-based filter entry a dialog has chosen (1 when it has none).
int chosenFilterIndex(const QFileDialog &dialog);

// Colour numbers as the settings keep them: 0x00BBGGRR; a number with the
// top bit set names a system colour (0x80000005 window, 0x80000008 window
// text, ...), taken from the application's palette.
QColor colourFromNumber(int number);
int colourNumber(const QColor &colour);

QFont fontFromChoice(const FontChoice &choice);
FontChoice choiceFromFont(const QFont &font);

} // namespace qtprompt
