#pragma once
#include <functional>

class QApplication;
class frmMain;

// The program's run in the main window w: the signals that end it caught
// (platform/EndSignals.h), the desktop session's end handed to the window,
// the load handler with the command line, then the event loop, whose exit
// code it returns. loaded, when given, runs right after the load handler.
int runProgram(QApplication &app, frmMain &w, const std::function<void()> &loaded = {});
