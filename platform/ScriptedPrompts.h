#pragma once
#include "platform/Prompts.h"
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <deque>

// Prompts for tests: every prompt is recorded and answered from a queue the
// test fills beforehand. A prompt with no queued answer of its kind is noted
// in unexpected() and answered as a cancel would be.
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Colour, Font, FileClash };

    struct Record {
        Kind kind;
        QString text;     // message text or input prompt
        QString title;
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::OK;
        int defaultButton = 1;
        QString defaultText;   // input box default
        FileRequest file;      // file dialogs
    };

    // Queue answers, in the order the prompts will come.
    void answerMessage(MsgAnswer a);
    void answerInput(const QString &text);      // empty: cancelled
    void answerOpenFile(const QString &path);   // empty: cancelled
    void answerSaveFile(const QString &path);   // empty: cancelled
    void answerFolder(const QString &path);     // empty: cancelled
    void answerColour(std::optional<int> c);
    void answerFont(std::optional<FontChoice> f);
    void answerFileClash(ClashAnswer a, bool forAll = false);

    const QVector<Record> &records() const { return m_records; }
    const Record &last() const { return m_records.back(); }
    const QStringList &unexpected() const { return m_unexpected; }
    int pending() const { return int(m_queue.size()); }
    int beeps() const { return m_beeps; }
    void clear();

    MsgAnswer message(const QString &text, const QString &title, MsgIcon icon = MsgIcon::None,
                      MsgButtons buttons = MsgButtons::OK, int defaultButton = 1) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText = {}) override;
    QString openFile(FileRequest &request) override;
    QString saveFile(FileRequest &request) override;
    QString folder(const QString &title, const QString &startFolder = {}) override;
    std::optional<int> colour(int initial) override;
    std::optional<FontChoice> font(const FontChoice &initial) override;
    void beep() override { ++m_beeps; }
    ClashChoice fileClash(const QString &text, const QString &title) override;

private:
    bool take(Kind k, const Record &r, QVariant &answer);

    std::deque<std::pair<Kind, QVariant>> m_queue;
    QVector<Record> m_records;
    QStringList m_unexpected;
    int m_beeps = 0;
};

const char *kindName(ScriptedPrompts::Kind k);
