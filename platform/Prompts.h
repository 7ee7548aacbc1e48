#pragma once
#include <QString>
#include <functional>
#include <optional>

// Every question the program asks goes through this one interface: the
// windows never open a message box or a dialog of their own. The program
// installs QtPrompts; the tests install ScriptedPrompts.

enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

// An open or save file dialog. The filter is in the program's own form,
// "Description|*.a;*.b|All files (*.*)|*.*"; filterIndex is 1-based and
// is written back with the entry the user chose.
struct FileRequest {
    QString title;
    QString filter;
    int filterIndex = 1;
    QString fileName;   // initial file name (may hold a folder)
    QString initDir;
};

// What to do with a file about to be written where one of that name is
// already: write over it, leave it and write nothing, keep both (the new
// file under a numbered name), or stop the command. forAll: the same for
// every later such file of the command.
enum class ClashAnswer { Replace, Skip, KeepBoth, Cancel };
struct ClashChoice {
    ClashAnswer answer = ClashAnswer::Skip;
    bool forAll = false;
};

struct FontChoice {
    QString name;
    double size = 8.25;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    bool operator==(const FontChoice &) const = default;
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // defaultButton is 1-based among the buttons of the set.
    virtual MsgAnswer message(const QString &text, const QString &title, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::OK, int defaultButton = 1) = 0;
    // The text typed, or empty when cancelled.
    virtual QString input(const QString &prompt, const QString &title, const QString &defaultText = {}) = 0;
    // A path, or empty when cancelled.
    virtual QString openFile(FileRequest &request) = 0;
    virtual QString saveFile(FileRequest &request) = 0;
    // A folder, or empty when cancelled.
    virtual QString folder(const QString &title, const QString &startFolder = {}) = 0;
    // A colour number (0x00BBGGRR, as the settings store them), or nothing when cancelled.
    virtual std::optional<int> colour(int initial) = 0;
    virtual std::optional<FontChoice> font(const FontChoice &initial) = 0;
    // The short warning sound.
    virtual void beep() = 0;
    // Asks what to do about a file of the name about to be written (text
    // says which), as desktop file managers ask. Where nobody can be asked,
    // the file is left alone.
    virtual ClashChoice fileClash(const QString &text, const QString &title)
    {
        static_cast<void>(text);
        static_cast<void>(title);
        return {};
    }
};

// The filter of a file request in Qt's form ("Desc (*.a *.b);;All files (*)").
QString qtFilter(const QString &programFilter);

// A name typed into a save dialog without an extension gets the one of the
// chosen filter entry (its first pattern, "*.rld" gives ".rld"); an entry
// for any file ("*.*") adds none.
QString withFilterExtension(const QString &path, const QString &programFilter, int filterIndex);

// The folder a file dialog starts in when its request names none: the
// folder the source gives (the open database's), else the user's home.
// The source belongs to owner, who alone may take it away again.
void setDialogFolderSource(const void *owner, std::function<QString()> source);
void clearDialogFolderSource(const void *owner);
QString dialogStartFolder();
