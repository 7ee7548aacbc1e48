#pragma once
#include <QString>

class ReportList;

// The database of the catalogue benchmarks (5,000 artists, 50,000 tracks,
// 200 batches; sizes from RV_DB_* as there) and its statistics rows, made
// once for the run.
const QString &databaseBenchCatalogue(const ReportList **stats);
