// Saved-search files (".rls") as the search window opens them: any bytes
// give criteria or an error, never a crash.
#include "search/SearchFiles.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so each input overwrites the same file in a folder that lasts the whole run.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("input.rls"));
    {
        QFile f(file);
        // If the file cannot be written, the input is skipped.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        const searchfiles::SavedSearch s = searchfiles::ReadSavedSearch(file);
        // Whatever the bytes, a genre that is read must lie between 0 and 151. A file refused with
        // a std::exception passes.
        if (s.genre < 0 || s.genre > 151)
            __builtin_trap();
    } catch (const std::exception &) {
    }
    return 0;
}

void fuzzSeeds(const QString &dir)
{
    QDir().mkpath(dir);
    searchfiles::SavedSearch s;
    // Two seeds: default criteria, then every field set, including wildcards, a CRLF line break, a
    // non-ASCII letter and Match case.
    searchfiles::WriteSavedSearch(dir + QStringLiteral("/empty.rls"), s, QString());
    s.track = QStringLiteral("love");
    s.genre = 18;
    s.filename = QStringLiteral("mp3");
    s.lyrics = QStringLiteral("first*line\r\n[a-z]#");
    s.notes = QStringLiteral("caf\u00e9");
    s.matchCase = true;
    searchfiles::WriteSavedSearch(dir + QStringLiteral("/full.rls"), s, QString());
}
