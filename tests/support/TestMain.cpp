// One QApplication on the offscreen platform (on X for the tests that ask
// for it) for every test program. Before it starts, the process gets its own
// home, settings, data and temporary folders, so no test touches the user's
// real settings, statistics or temporary files.
#include <gtest/gtest.h>

#include "VelloyOcxPath.h"
#include "platform/Automation.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Only the tests of windows on an X display run on one.
    qputenv("QT_QPA_PLATFORM", qgetenv("RAVELUNE_TEST_DISPLAY") == "x11" ? "xcb" : "offscreen");
    const QByteArray base = QDir::tempPath().toLocal8Bit() + "/ravelune-test-XXXXXX";
    QByteArray tmpl = base;
    char *root = ::mkdtemp(tmpl.data());
    if (!root)
        return 2;
    const QByteArray r(root);
    for (const char *sub : {"/home", "/config", "/data", "/cache", "/tmp"})
        QDir().mkpath(QString::fromLocal8Bit(r + sub));
    qputenv("HOME", r + "/home");
    qputenv("XDG_CONFIG_HOME", r + "/config");
    qputenv("XDG_DATA_HOME", r + "/data");
    qputenv("XDG_CACHE_HOME", r + "/cache");
    qputenv("TMPDIR", r + "/tmp");
    qputenv("RAVELUNE_TEST_ROOT", r);

    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamsor Velloy"));
    QApplication::setApplicationName(QStringLiteral("Ravelune"));

    // The utility library is registered for every test program, as an
    // installed program finds it; tests of a missing library unregister it.
    try {
        automation::registerServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
    } catch (const std::exception &e) {
        fprintf(stderr, "utility library not registered: %s\n", e.what());
    }

    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    QDir(QString::fromLocal8Bit(r)).removeRecursively();
    return rc;
}
