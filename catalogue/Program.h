#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QApplication;
class frmMain;

// The program's run in the main window w: the signals that end it caught
// (platform/EndSignals.h), the desktop session's end handed to the window,
// the load handler with the command line, then the event loop, whose exit
// code it returns. loaded, when given, runs right after the load handler.
int runProgram(QApplication &app, frmMain &w, const std::function<void()> &loaded = {});

// What the command line's arguments (the program's name left out) ask of the
// terminal: "--help" or "--version" as an argument of its own. Nothing else
// does, so a file of such a name still opens as ./--help.
enum class TerminalAsk { None, Help, Version };
TerminalAsk terminalAsk(const QStringList &args);
// The text printed for ask: the usage, or the program's name and version.
QString terminalText(TerminalAsk ask);
