/*
 * Answers each prompt from a queue of (kind, answer) pairs the test filled, recording every prompt
 * as a Record first. Each prompt method builds its Record, asks take() for the front answer of its
 * kind and converts the QVariant back; when take() fails the method returns what a cancelled
 * prompt would. Answers with more than one part are packed into one QVariant.
 */
#include "platform/ScriptedPrompts.h"

// Lets FontChoice travel inside a QVariant, as answerFont and font() need.
Q_DECLARE_METATYPE(FontChoice)

const char *kindName(ScriptedPrompts::Kind k)
{
    switch (k) {
    case ScriptedPrompts::Kind::Message: return "message";
    case ScriptedPrompts::Kind::Input: return "input";
    case ScriptedPrompts::Kind::OpenFile: return "open file";
    case ScriptedPrompts::Kind::SaveFile: return "save file";
    case ScriptedPrompts::Kind::Folder: return "folder";
    case ScriptedPrompts::Kind::Colour: return "colour";
    case ScriptedPrompts::Kind::Font: return "font";
    case ScriptedPrompts::Kind::FileClash: return "file clash";
    }
    // Reached only for a value outside the enum.
    return "?";
}

void ScriptedPrompts::answerMessage(MsgAnswer a) { m_queue.emplace_back(Kind::Message, QVariant::fromValue(int(a))); }
void ScriptedPrompts::answerInput(const QString &text) { m_queue.emplace_back(Kind::Input, text); }
void ScriptedPrompts::answerOpenFile(const QString &path) { m_queue.emplace_back(Kind::OpenFile, path); }
void ScriptedPrompts::answerSaveFile(const QString &path) { m_queue.emplace_back(Kind::SaveFile, path); }
void ScriptedPrompts::answerFolder(const QString &path) { m_queue.emplace_back(Kind::Folder, path); }
void ScriptedPrompts::answerColour(std::optional<int> c)
{
    // An empty optional is queued as an invalid QVariant, which colour() turns back into nullopt.
    m_queue.emplace_back(Kind::Colour, c ? QVariant(*c) : QVariant());
}
void ScriptedPrompts::answerFont(std::optional<FontChoice> f)
{
    m_queue.emplace_back(Kind::Font, f ? QVariant::fromValue(*f) : QVariant());
}

void ScriptedPrompts::answerFileClash(ClashAnswer a, bool forAll)
{
    // Packs answer and flag into one int, answer times two plus one for all: answer 2 with forAll
    // queues 5, which fileClash() splits back with /2 and %2 into 2 and true.
    m_queue.emplace_back(Kind::FileClash, QVariant::fromValue(int(a) * 2 + (forAll ? 1 : 0)));
}

void ScriptedPrompts::clear()
{
    m_queue.clear();
    m_records.clear();
    m_unexpected.clear();
    m_beeps = 0;
}

bool ScriptedPrompts::take(Kind k, const Record &r, QVariant &answer)
{
    m_records.push_back(r);
    // The front answer must be of the asked kind; on a mismatch the queue is left as it is, so
    // later prompts still meet their answers in order, and the note names the kind that was
    // waiting. The prompt was recorded above either way.
    if (m_queue.empty() || m_queue.front().first != k) {
        m_unexpected << QStringLiteral("%1 \"%2\" (%3)%4")
                            .arg(QString::fromLatin1(kindName(k)), r.text, r.title,
                                 m_queue.empty() ? QString()
                                                 : QStringLiteral(" while a %1 answer was queued")
                                                       .arg(QString::fromLatin1(kindName(m_queue.front().first))));
        return false;
    }
    answer = m_queue.front().second;
    m_queue.pop_front();
    return true;
}

MsgAnswer ScriptedPrompts::message(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                                   int defaultButton)
{
    Record r{Kind::Message, text, title, icon, buttons, defaultButton, {}, {}};
    QVariant a;
    if (!take(Kind::Message, r, a)) {
        // With no answer queued, each button set answers with its declining choice: OK for a lone
        // OK, No, Abort, and Cancel for the rest.
        switch (buttons) {
        case MsgButtons::OK: return MsgAnswer::OK;
        case MsgButtons::YesNo: return MsgAnswer::No;
        case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
        default: return MsgAnswer::Cancel;
        }
    }
    // The answer was queued as its int value and is cast back to the enum.
    return MsgAnswer(a.toInt());
}

QString ScriptedPrompts::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    Record r{Kind::Input, prompt, title, MsgIcon::None, MsgButtons::OKCancel, 1, defaultText, {}};
    QVariant a;
    return take(Kind::Input, r, a) ? a.toString() : QString();
}

QString ScriptedPrompts::openFile(FileRequest &request)
{
    // The request's file name is recorded as the text, and the whole request is kept so tests can
    // check title and filter.
    Record r{Kind::OpenFile, request.fileName, request.title, MsgIcon::None, MsgButtons::OKCancel, 1, {}, request};
    QVariant a;
    return take(Kind::OpenFile, r, a) ? a.toString() : QString();
}

QString ScriptedPrompts::saveFile(FileRequest &request)
{
    Record r{Kind::SaveFile, request.fileName, request.title, MsgIcon::None, MsgButtons::OKCancel, 1, {}, request};
    QVariant a;
    return take(Kind::SaveFile, r, a) ? a.toString() : QString();
}

QString ScriptedPrompts::folder(const QString &title, const QString &startFolder)
{
    Record r{Kind::Folder, startFolder, title, MsgIcon::None, MsgButtons::OKCancel, 1, {}, {}};
    QVariant a;
    return take(Kind::Folder, r, a) ? a.toString() : QString();
}

std::optional<int> ScriptedPrompts::colour(int initial)
{
    // The initial colour number is recorded as decimal text, so tests compare it as a string.
    Record r{Kind::Colour, QString::number(initial), {}, MsgIcon::None, MsgButtons::OKCancel, 1, {}, {}};
    QVariant a;
    if (!take(Kind::Colour, r, a) || !a.isValid())
        return std::nullopt;
    return a.toInt();
}

std::optional<FontChoice> ScriptedPrompts::font(const FontChoice &initial)
{
    // Only the font's name is recorded.
    Record r{Kind::Font, initial.name, {}, MsgIcon::None, MsgButtons::OKCancel, 1, {}, {}};
    QVariant a;
    if (!take(Kind::Font, r, a) || !a.isValid())
        return std::nullopt;
    return a.value<FontChoice>();
}

ClashChoice ScriptedPrompts::fileClash(const QString &text, const QString &title)
{
    Record r{Kind::FileClash, text, title, MsgIcon::Question, MsgButtons::OKCancel, 1, {}, {}};
    QVariant a;
    if (!take(Kind::FileClash, r, a))
        return {ClashAnswer::Cancel, false};
    return {ClashAnswer(a.toInt() / 2), a.toInt() % 2 == 1};
}
