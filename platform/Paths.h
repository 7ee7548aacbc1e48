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

// This running instance's own folder inside privateTemp(base), made at its
// first use; every temporary file of the instance goes there, so that two
// instances never share a name. A running instance holds a lock on a file
// beside its folder; making the folder first removes the folders of
// instances that no longer run. When the private folder cannot be had,
// another private folder is made in the user's cache folder and the
// reason is kept for tempProblem; the
// shared temporary folder itself is never used. RvError when no private
// folder can be made at all.
QString instanceTemp(const QString &base);
// Removes this instance's folder of base with everything in it, and lets go
// of its lock; a later instanceTemp(base) makes a new one.
void removeInstanceTemp(const QString &base);
// Removes the folders of instances that no longer run from folder (a
// private folder); the running ones and anything else there stay.
void removeStaleInstances(const QString &folder);
// Why a private folder could not be had and where the files went instead,
// given once per run; empty when nothing went wrong or it was given before.
QString tempProblem();
// True when path names a regular file (not a link) inside one of the
// temporary folders of base this user's instances use.
bool isPrivateTempFile(const QString &path, const QString &base);

// The per-user data folder of the program (statistics, help file).
QString dataFolder();

} // namespace paths
