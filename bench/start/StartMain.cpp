// The program's start as a user gets it, for the start-up benchmark: the
// real main window opens the database named on the command line. Once its
// load handler has returned and the event loop has turned once (the window
// shown and taking input), the moment is written to stdout as monotonic
// clock nanoseconds and the process ends without its shut-down.
#include "bench/PrintedPrompts.h"
#include "catalogue/Program.h"
#include "catalogue/frmMain.h"
#include "platform/Automation.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/Settings.h"

#include "VelloyOcxPath.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

// The user's settings are neither read nor written; the batch chooser,
// which would wait for an answer, stays closed.
class MemorySettings : public Settings {
public:
    QString get(const QString &key, const QString &defaultValue) const override { return m_values.value(key, defaultValue); }
    bool contains(const QString &key) const override { return m_values.contains(key); }
    void set(const QString &key, const QString &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }

private:
    QHash<QString, QString> m_values;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamsor Velloy"));
    QApplication::setApplicationName(QStringLiteral("Ravelune"));
    // A message goes to the error output: a run never waits on a dialog.
    PrintedPrompts prompts;
    services::setPrompts(&prompts);
    // The utility library of this build, registered as the installer would
    // where the machine's registration does not load.
    if (!VelloyControl().available())
        automation::registerServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
    MemorySettings settings;
    settings.set(QStringLiteral("BatchesOnOpen"), QStringLiteral("0"));
    settings.set(QStringLiteral("OpenSame"), QStringLiteral("0"));
    services::setSettings(&settings);
    frmMain w;
    return runProgram(app, w, [&w] {
        QTimer::singleShot(0, &w, [&w] {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            std::fflush(stdout);
            const bool opened = !w.CurFile.isEmpty();
            paths::removeInstanceTemp(w.PWAD.tempFolderName());
            _exit(opened ? 0 : 2);
        });
    });
}
