// The benchmarks' entry point: one QCoreApplication for the whole run, then
// the benchmark library's own main.
#include <benchmark/benchmark.h>

#include "bench/PrintedPrompts.h"
#include "platform/Services.h"

#include <QCoreApplication>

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
