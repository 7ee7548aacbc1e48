// The process around a fuzz target: its application object and private
// folders, and (when not linked with libFuzzer) a small driver that writes
// the target's seeds or runs saved inputs through it.
//
//   <Target>Seeds seeds DIR       write the seed inputs into DIR
//   <Target>Seeds run PATH...     run each file (or each file of a folder)
//   <Target>Seeds check           write the seeds and run them
#include "support/FuzzHarness.h"

#include "platform/Prompts.h"
#include "platform/ScriptedMediaPlayer.h"
#include "platform/ScriptedSettings.h"
#include "platform/Services.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// The target's two entry points. A target file defines them, and the driver below calls them:
// LLVMFuzzerTestOneInput for each input, and fuzzSeeds for the seeds command.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
void fuzzSeeds(const QString &dir);

namespace {

// Every question answered as a cancel, nothing recorded (a long run asks
// millions).
class CancelPrompts : public Prompts {
public:
    // Maps each button set to the answer that declines or ends: OK for a lone OK, No for Yes/No,
    // Abort for Abort/Retry/Ignore, and Cancel for any other set. A target therefore never waits
    // on a user.
    MsgAnswer message(const QString &, const QString &, MsgIcon, MsgButtons buttons, int) override
    {
        switch (buttons) {
        case MsgButtons::OK: return MsgAnswer::OK;
        case MsgButtons::YesNo: return MsgAnswer::No;
        case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
        default: return MsgAnswer::Cancel;
        }
    }
    // An empty text or name, or nullopt, reads to the caller as a dialog the user dismissed.
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(FileRequest &) override { return {}; }
    QString saveFile(FileRequest &) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    std::optional<int> colour(int) override { return std::nullopt; }
    std::optional<FontChoice> font(const FontChoice &) override { return std::nullopt; }
    void beep() override {}
};

// The process's own root folder, set once by setUp. It stays empty until then, and removeRoot then
// removes nothing.
QString g_root;

void removeRoot()
{
    if (!g_root.isEmpty())
        QDir(g_root).removeRecursively();
}

// Runs once, before any input or seed. The environment is set first because QApplication and
// QStandardPaths read these variables when they start.
void setUp(int &argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // mkdtemp replaces the trailing XXXXXX with a unique name and creates the folder with mode
    // 0700. If it fails, the process exits with 2, the same code as a usage or seed-writing
    // failure.
    QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/ravelune-fuzz-XXXXXX";
    const char *root = ::mkdtemp(tmpl.data());
    if (!root) {
        perror("mkdtemp");
        std::exit(2);
    }
    const QByteArray r(root);
    // Each redirected variable gets its own subfolder of the root, so settings, caches and
    // temporary files written by the code under test stay inside it. scratch is the folder
    // fuzzScratch hands out.
    for (const char *sub : {"/home", "/config", "/data", "/cache", "/tmp", "/scratch"})
        QDir().mkpath(QString::fromLocal8Bit(r + sub));
    qputenv("HOME", r + "/home");
    qputenv("XDG_CONFIG_HOME", r + "/config");
    qputenv("XDG_DATA_HOME", r + "/data");
    qputenv("XDG_CACHE_HOME", r + "/cache");
    qputenv("TMPDIR", r + "/tmp");
    g_root = QString::fromLocal8Bit(r);
    std::atexit(removeRoot);

    QStandardPaths::setTestModeEnabled(true);
    // Lives for the whole process: a fuzzer never returns to a caller.
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
    QApplication::setOrganizationName(QStringLiteral("Tamsor Velloy"));
    QApplication::setApplicationName(QStringLiteral("Ravelune"));
    // These are static so the pointers given to services stay valid for the whole process.
    static CancelPrompts prompts;
    static ScriptedSettings settings;
    static ScriptedPlayerFactory players;
    services::setPrompts(&prompts);
    services::setSettings(&settings);
    services::setPlayers(&players);
}

} // namespace

// The process ends with 2 if the file cannot be opened or not every byte is written, so a seeds
// run never reports success with a partial set.
void writeSeed(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(dir).filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        fprintf(stderr, "cannot write seed %s\n", qPrintable(f.fileName()));
        std::exit(2);
    }
}

// Only meaningful after setUp. Before it, g_root is empty and the result is just "/scratch".
QString fuzzScratch()
{
    return g_root + QStringLiteral("/scratch");
}

#ifdef RAVELUNE_LIBFUZZER

// libFuzzer calls this once, before the first input, and passes its own argc and argv on to setUp.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setUp(*argc, *argv);
    return 0;
}

#else

namespace {

// The whole file is read and passed to the target once. An unreadable file gives 1, while an abort
// inside the target ends the process.
int runFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray b = f.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
    return 0;
}

// A folder is run file by file, without descending into subfolders, and the results are ORed
// together. A folder with no files also gives 1, so a mistyped path cannot pass silently.
int runPath(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return runFile(path);
    int rc = 0, n = 0;
    QDirIterator it(path, QDir::Files);
    while (it.hasNext()) {
        rc |= runFile(it.next());
        ++n;
    }
    if (n == 0) {
        fprintf(stderr, "no inputs in %s\n", qPrintable(path));
        return 1;
    }
    return rc;
}

} // namespace

// Exit codes: 0 on success, 1 when an input is unreadable or a folder is empty, 2 on bad usage or
// a failed setup or seed write.
int main(int argc, char **argv)
{
    setUp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString cmd = args.value(1);
    if (cmd == QLatin1String("seeds") && args.size() == 3) {
        QDir().mkpath(args[2]);
        fuzzSeeds(args[2]);
        return 0;
    }
    if (cmd == QLatin1String("run") && args.size() >= 3) {
        int rc = 0;
        for (int i = 2; i < args.size(); ++i)
            rc |= runPath(args[i]);
        return rc;
    }
    // The seeds go into a folder under the root, which is removed at exit. Running them checks
    // that every seed the target writes goes through it without an abort.
    if (cmd == QLatin1String("check") && args.size() == 2) {
        const QString dir = g_root + QStringLiteral("/seeds");
        QDir().mkpath(dir);
        fuzzSeeds(dir);
        return runPath(dir);
    }
    fprintf(stderr, "usage: %s seeds DIR | run PATH... | check\n", argv[0]);
    return 2;
}

#endif
