#pragma once
#include <QString>

class QWidget;

// Opens a web address, a mail link or a document with the desktop's own
// handler. The program installs the desktop launcher; tests install one that
// records what it was given. Nothing here goes through a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens target for the window owner; false when nothing could open it.
    virtual bool OpenDocument(QWidget *owner, const QString &target) = 0;
};

// The launcher over the desktop's URL handlers. A target with a scheme is
// opened as that URL; a text without one is read the way an address bar
// reads it (an existing file, else a web address).
class DesktopLauncher : public Launcher {
public:
    bool OpenDocument(QWidget *owner, const QString &target) override;
};

namespace launcher {
Launcher &instance();
// Installs a launcher (not owned); nullptr restores the desktop one.
void setInstance(Launcher *l);
// Whether target is something the web-address box may hand on: a web or
// mail address (http, https, ftp, mailto) or a text with no scheme, which
// is read as a web address. Local files and other handlers are refused, so a
// text from a database file never starts a program.
bool isWebAddress(const QString &target);
} // namespace launcher
