#pragma once
#include <QString>

#include <functional>

class ReportList;
namespace benchmark {
class State;
}

// The database of the catalogue benchmarks (a tenth as many artists as
// tracks, 200 batches) and its statistics rows, made once for the run.
const QString &databaseBenchCatalogue(int tracks, const ReportList **stats);
// Prints the cost per track of a run (seconds over all its iterations) and,
// above 50,000 and above 200,000 tracks, its ratio to the cost per track of
// the same benchmark's run at 50,000 and at 200,000.
void benchPerTrack(benchmark::State &state, const char *name, int tracks, double seconds);
// Resident memory of the process now, in bytes.
qint64 benchResidentBytes();
// Runs step when the run ends, while the application still stands: a
// fixture removes what it made (the newest first).
void atRunEnd(std::function<void()> step);
