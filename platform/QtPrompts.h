#pragma once
#include "platform/Prompts.h"

// The prompts as real Qt dialogs.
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
};
