#include "platform/QtPrompts.h"
// Placeholder until the dialogs are written.
MsgAnswer QtPrompts::message(const QString &, const QString &, MsgIcon, MsgButtons, int) { return MsgAnswer::Cancel; }
QString QtPrompts::input(const QString &, const QString &, const QString &) { return {}; }
QString QtPrompts::openFile(FileRequest &) { return {}; }
QString QtPrompts::saveFile(FileRequest &) { return {}; }
QString QtPrompts::folder(const QString &, const QString &) { return {}; }
std::optional<int> QtPrompts::colour(int) { return std::nullopt; }
std::optional<FontChoice> QtPrompts::font(const FontChoice &) { return std::nullopt; }
void QtPrompts::beep() {}
QString qtFilter(const QString &f) { return f; }
