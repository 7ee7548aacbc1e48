// The benchmarks' entry point: one QCoreApplication for the whole run, then
// the benchmark library's own main.
#include <benchmark/benchmark.h>

#include "platform/ScriptedPrompts.h"
#include "platform/Services.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// The benchmarks run without widgets: a message the program shows (a file
// held by another run, a damaged fixture) goes to the error output and is
// answered as a cancel, instead of a dialog that cannot be made.
class PrintedPrompts : public ScriptedPrompts {
public:
    MsgAnswer message(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                      int defaultButton) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return ScriptedPrompts::message(text, title, icon, buttons, defaultButton);
    }
};
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrintedPrompts prompts;
    services::setPrompts(&prompts);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
