#pragma once
// What the fuzz harness gives every target in tests/fuzz.
//
// A target is one file <Reader>Fuzz.cpp that defines
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
//   void fuzzSeeds(const QString &dir);   // writes seed inputs into dir
//
// and nothing else global. Before the first input (and before fuzzSeeds)
// the harness has made an offscreen QApplication, given the process its own
// home, settings, data and temporary folders, and installed prompts that
// answer every question as a cancel, scripted settings and scripted players:
// a target makes none of these itself.
#include <QByteArray>
#include <QString>

// Writes one seed input into dir.
void writeSeed(const QString &dir, const QString &name, const QByteArray &bytes);

// A folder of this process for files a target writes (removed at exit).
QString fuzzScratch();
