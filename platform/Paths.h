#pragma once
#include <QString>

namespace paths {

// The platform's path separator, written wherever the program joins a folder
// and a name.
QChar separator();

// a + separator + b, with exactly one separator between them.
QString join(const QString &a, const QString &b);

// The platform's temporary folder: TMPDIR when set, else /tmp.
QString systemTemp();

// The user's private working folder inside the temporary folder, named
// base + "-" + the user name, mode 0700. It is created when missing; a path
// that exists but is not a folder owned by this user (or is a symbolic link)
// is refused with an RvError rather than used.
QString privateTemp(const QString &base);

// The per-user data folder of the program (statistics, help file).
QString dataFolder();

} // namespace paths
