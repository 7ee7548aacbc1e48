#pragma once
// The benchmarks' prompts: a message the program shows (a file held by
// another run, a damaged fixture, a library that does not load) goes to the
// error output and is answered as a cancel, instead of a dialog that cannot
// be made or that nobody would answer.
#include "platform/ScriptedPrompts.h"

#include <cstdio>

class PrintedPrompts : public ScriptedPrompts {
public:
    MsgAnswer message(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                      int defaultButton) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return ScriptedPrompts::message(text, title, icon, buttons, defaultButton);
    }
};
