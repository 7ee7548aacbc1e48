#include "catalogue/StatsCore.h"
#include "catalogue/store/FileOps.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Prompts.h"
#include "platform/Services.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

#include <array>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>

namespace {
const QStringList kHeaders{QStringLiteral("Database"),   QStringLiteral("Open"),       QStringLiteral("Artist"),
                           QStringLiteral("Track"),      QStringLiteral("Artist ID"),  QStringLiteral("Track ID"),
                           QStringLiteral("Play Count"), QStringLiteral("Last Played"), QStringLiteral("Artist Added"),
                           QStringLiteral("Track Added")};

// The stored keys of cells 2 .. 9, in column order.
const char *const kCellKeys[] = {"SIArtist", "SITrack", "SIAID", "SITID", "SIPC", "SILP", "SIAAdded", "SITAdded"};

// The key of the file a row was counted in.
const char *const kFileKey = "DBFile";

// How often the close reads the file again because another instance wrote
// it meanwhile, before it gives up rather than write over what it has not read.
constexpr int kMaxMerges = 20;

// How long the close waits for another instance writing the file; past it
// the file is written anyway rather than holding up the program's end.
constexpr int kLockWaitMs = 10000;

// A name for the damaged file that takes nothing away: "Stats.dat.bad", or
// with a number when an earlier damaged file already has that name.
QString badName(const QString &file)
{
    QString bad = file + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(bad) || QFileInfo(bad).isSymLink(); ++n)
        bad = file + QStringLiteral(".bad") + QString::number(n);
    return bad;
}

struct Table {
    QVector<QStringList> rows;   // the cells, then the file
    bool damaged = false;        // unreadable, or keys missing
};

// The bytes of file, or nothing when there is none; RvError when it cannot
// be read (anything but a plain file is not read at all).
std::optional<QByteArray> contents(const QString &file)
{
    const QFileInfo fi(file);
    if (!fi.exists())
        return std::nullopt;
    if (!fi.isFile())
        throw RvError(RvError::PathFileAccess, QStringLiteral("'%1' is not a file").arg(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw RvError(RvError::PermissionDenied, QStringLiteral("Cannot read the file '%1': %2").arg(file, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw RvError(RvError::DeviceIO, QStringLiteral("Cannot read the file '%1': %2").arg(file, f.errorString()));
    return bytes;
}

// The rows of a statistics file's text, read through cf (left empty). A row
// whose keys are missing ends the table: what follows of a damaged file is
// not trusted. A row without its file was stored before files were
// recorded.
Table readTable(const QByteArray &text, ConfigFile &cf, int columns, int firstCell)
{
    Table t;
    try {
        cf.LoadText(text);
    } catch (const std::exception &) {
        t.damaged = true;
        cf.ClearAll();
        return t;
    }
    const QString lines = cf.GetValue(QStringLiteral("Lines"));
    if (!fmt::isDigits(lines))
        t.damaged = true;
    const qint64 n = fmt::parseCount(lines);
    for (qint64 i = 1; i <= n; ++i) {
        const QString s = QString::number(i);
        if (!cf.Contains(QStringLiteral("DB") + s)) {
            t.damaged = true;
            break;
        }
        QStringList cells(columns + 1);
        cells[0] = cf.GetValue(QStringLiteral("DB") + s);
        for (int k = 0; k < 8; ++k) {
            const QString key = QLatin1String(kCellKeys[k]) + s;
            if (!cf.Contains(key))
                t.damaged = true;
            cells[firstCell + k] = cf.GetValue(key);
        }
        const QString fileKey = QLatin1String(kFileKey) + s;
        cells[columns] = cf.Contains(fileKey) ? cf.GetValue(fileKey) : StatsCore::ByTitle;
        t.rows << cells;
    }
    cf.ClearAll();
    return t;
}

// Writes bytes to tmp, the file made beside target.
void writeBytes(const QString &tmp, const QByteArray &bytes, const QString &target)
{
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw RvError(RvError::DeviceIO,
                      QStringLiteral("Cannot write the file '%1': %2").arg(target, f.errorString()));
}

// Thrown when the file changed between reading it and replacing it.
struct ChangedMeanwhile {};

qint64 addCounts(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

// Merging at close --------------------------------------------------------------
//
// Another instance may have written the file since this one loaded it. The
// rows this instance loaded are its base: what it changed is the difference
// between a row now and its base row, and that difference is applied to the
// file's row of the same database, artist and track. Rows the file gained
// meanwhile are kept, and plays counted on both sides add up.

struct StatsCore::Merge {
    const StatsCore &s;

    QString key(const QStringList &r) const
    {
        return r.value(0) + QChar(0x1f) + r.value(s.lvStats.columns()) + QChar(0x1f) + r.value(s.SIAID) + QChar(0x1f)
               + r.value(s.SITID);
    }

    // The cells a row is told by and named with, and its file: what changes
    // of them here is taken as it is.
    std::array<int, 8> identity() const
    {
        return {0, s.SIArtist, s.SITrack, s.SIAID, s.SITID, s.SIAAdded, s.SITAdded, s.lvStats.columns()};
    }

    // The later of two "Last Played" times; mine when they cannot be read.
    static QString later(const QString &mine, const QString &theirs)
    {
        const QString f = QStringLiteral("yyyy/MM/dd HH:mm:ss");
        const QDateTime a = QDateTime::fromString(mine, f), b = QDateTime::fromString(theirs, f);
        if (a.isValid() && b.isValid())
            return b > a ? theirs : mine;
        return a.isValid() || !b.isValid() ? mine : theirs;
    }

    // The file's row with this instance's changes since base applied.
    QStringList combine(const QStringList &base, const QStringList &file, const QStringList &mine) const
    {
        QStringList out = file;
        for (int c : identity())
            if (mine.value(c) != base.value(c))
                out[c] = mine.value(c);
        out[s.SIOpen] = mine.value(s.SIOpen);
        if (mine.value(s.SIPC) != base.value(s.SIPC)) {
            const qint64 added = addCounts(fmt::parseCount(mine.value(s.SIPC)), -fmt::parseCount(base.value(s.SIPC)));
            out[s.SIPC] = fmt::count(std::max<qint64>(0, addCounts(fmt::parseCount(file.value(s.SIPC)), added)));
        }
        const QString lp = mine.value(s.SILP), was = base.value(s.SILP), theirs = file.value(s.SILP);
        if (lp != was)
            out[s.SILP] = theirs == was ? lp : later(lp, theirs);
        return out;
    }

    // mine: the table with each row's base number (0 for a row added here).
    QVector<QStringList> run(const QVector<QStringList> &base, const QVector<QStringList> &file,
                             const QVector<QPair<QStringList, qint64>> &mine) const
    {
        // The file's rows by key; rows sharing a key are paired in order.
        QHash<QString, QVector<int>> fileByKey;
        for (int i = 0; i < file.size(); ++i)
            fileByKey[key(file[i])] << i;
        QVector<int> baseInFile(base.size(), -1);
        QVector<bool> fromBase(file.size(), false);
        QHash<QString, int> nth;
        for (int b = 0; b < base.size(); ++b) {
            const QString k = key(base[b]);
            const int n = nth[k]++;
            const QVector<int> &at = fileByKey[k];
            if (n < at.size()) {
                baseInFile[b] = at[n];
                fromBase[at[n]] = true;
            }
        }

        QVector<QStringList> out;
        QVector<bool> used(file.size(), false);
        QVector<bool> kept(base.size(), false);
        for (const auto &[row, tag] : mine) {
            if (tag > 0 && tag <= base.size()) {
                const int b = int(tag - 1);
                kept[b] = true;
                const int f = baseInFile[b];
                if (f >= 0 && !used[f]) {
                    used[f] = true;
                    out << combine(base[b], file[f], row);
                } else if (row.value(s.SIPC) != base[b].value(s.SIPC)) {
                    // Gone from the file, but played here since: its plays stay.
                    out << row;
                }
                continue;
            }
            // A row added here; another instance may have added the same
            // track's row meanwhile.
            int f = -1;
            for (int i : fileByKey.value(key(row)))
                if (!used[i] && !fromBase[i]) {
                    f = i;
                    break;
                }
            if (f < 0) {
                out << row;
                continue;
            }
            used[f] = true;
            QStringList none = file[f];
            none[s.SIPC] = QStringLiteral("0");
            none[s.SILP].clear();
            for (int c : identity())
                none[c] = row.value(c);
            out << combine(none, file[f], row);
        }
        // A row this instance removed goes, unless another instance played
        // it since; rows the file gained meanwhile stay.
        QVector<int> removedFrom(file.size(), -1);
        for (int b = 0; b < base.size(); ++b)
            if (!kept[b] && baseInFile[b] >= 0)
                removedFrom[baseInFile[b]] = b;
        for (int i = 0; i < file.size(); ++i) {
            if (used[i])
                continue;
            const int b = removedFrom[i];
            if (b >= 0 && file[i].value(s.SIPC) == base[b].value(s.SIPC))
                continue;
            out << file[i];
        }
        return out;
    }
};

const QString StatsCore::ByTitle = QStringLiteral("*");

StatsCore::StatsCore() : lvStats(kHeaders) {}

StatsCore::~StatsCore() = default;

QString StatsCore::statsFile() const { return m_p + QStringLiteral("Stats.dat"); }

void StatsCore::LoadCF(QString &p)
{
    m_p = p;
    m_damaged = false;
    m_base.clear();
    for (int r = 0; r < lvStats.count(); ++r)
        lvStats.setTag(r, 0);   // rows already there count as added here
    const QString file = statsFile();
    if (!QFileInfo::exists(file))
        return;
    Table t;
    try {
        t = readTable(contents(file).value_or(QByteArray()), CFStats, lvStats.columns(), SIArtist);
    } catch (const std::exception &) {
        t.damaged = true;
    }
    m_damaged = t.damaged;
    setRows(t.rows);
}

void StatsCore::setRows(const QVector<QStringList> &rows)
{
    const int cols = lvStats.columns();
    m_base.clear();
    for (const QStringList &r : rows) {
        QStringList b = r;
        b[SIOpen].clear();
        m_base << b;
        lvStats.setTag(lvStats.addRow(r.mid(0, cols), r.value(cols)), m_base.size());
    }
}

void StatsCore::giveOpenRows(const QString &title, const QString &file)
{
    for (int r = 0; r < lvStats.count(); ++r) {
        if (lvStats.text(r, SIOpen) == QLatin1String("Y")) {
            lvStats.setText(r, 0, title);
            lvStats.setKey(r, file);
        } else if (!file.isEmpty() && lvStats.key(r) == file) {
            lvStats.setKey(r, QString());
        }
    }
}

void StatsCore::CloseRows(const QString &title, const QString &file)
{
    giveOpenRows(title, file);
    for (int r = 0; r < lvStats.count(); ++r)
        lvStats.setText(r, SIOpen, QString());
}

void StatsCore::OpenRows(const QString &title, const QString &file, const Lookup &lookup)
{
    int r = 0;
    while (r < lvStats.count()) {
        const QString owner = lvStats.key(r);
        const bool own = !file.isEmpty() && owner == file;
        const bool byTitle = owner == ByTitle && lvStats.text(r, 0) == title;
        const std::optional<Match> m =
            own || byTitle ? lookup(lvStats.text(r, SIAID), lvStats.text(r, SITID)) : std::nullopt;
        if (!m) {
            if (own) {
                lvStats.removeRow(r);
                continue;
            }
            lvStats.setText(r, SIOpen, QString());
            ++r;
            continue;
        }
        lvStats.setText(r, 0, title);
        lvStats.setText(r, SIOpen, QStringLiteral("Y"));
        lvStats.setKey(r, file);
        lvStats.setText(r, SIArtist, m->artist);
        lvStats.setText(r, SITrack, m->track);
        lvStats.setText(r, SIAAdded, m->artistAdded);
        lvStats.setText(r, SITAdded, m->trackAdded);
        ++r;
    }
}

bool StatsCore::Form_Unload()
{
    m_problem.clear();
    try {
        giveOpenRows(OrigTitle, OrigFile);
        if (m_p.isEmpty())
            return true; // the table was never loaded: there is no folder to write to
        const QString file = statsFile();
        // One instance at a time reads the file and writes it back.
        QLockFile lock(file + QStringLiteral(".lock"));
        lock.tryLock(kLockWaitMs);

        const int cols = lvStats.columns();
        QVector<QPair<QStringList, qint64>> mine;
        for (int r = 0; r < lvStats.count(); ++r)
            mine.append({lvStats.cells(r) << lvStats.key(r), lvStats.tag(r)});
        for (int merges = 1;; ++merges) {
            // What the file holds now; a file gone or damaged since is taken
            // for the one this instance loaded.
            std::optional<QByteArray> before;
            Table now;
            ConfigFile cf;
            try {
                before = contents(file);
                if (before)
                    now = readTable(*before, cf, cols, SIArtist);
                else
                    now.rows = m_base;
            } catch (const std::exception &) {
                now.damaged = true;
            }
            if (now.damaged) {
                // The play history of the damaged file is kept for the user.
                const QString bad = badName(file);
                if (!QFile::rename(file, bad))
                    throw RvError(RvError::PermissionDenied,
                                  QStringLiteral("The damaged file '%1' could not be kept as '%2'").arg(file, bad));
                before.reset();
                now.rows = m_base;
            }
            m_damaged = false;

            const QVector<QStringList> rows = Merge{*this}.run(m_base, now.rows, mine);
            CFStats.ClearAll();
            CFStats.SetValue(QStringLiteral("Lines"), rows.size());
            const int cells[] = {SIArtist, SITrack, SIAID, SITID, SIPC, SILP, SIAAdded, SITAdded};
            for (int r = 0; r < rows.size(); ++r) {
                const QString s = QString::number(r + 1);
                CFStats.SetValue(QStringLiteral("DB") + s, rows[r].value(0));
                for (int k = 0; k < 8; ++k)
                    CFStats.SetValue(QLatin1String(kCellKeys[k]) + s, rows[r].value(cells[k]));
                if (rows[r].value(cols) != ByTitle)
                    CFStats.SetValue(QLatin1String(kFileKey) + s, rows[r].value(cols));
            }
            const QByteArray text = CFStats.GetText();
            CFStats.ClearAll();
            try {
                fileops::writeBeside(file, [&](const QString &tmp) {
                    writeBytes(tmp, text, file);
                    fileops::syncFile(tmp);
                    beforeReplace();
                    // An instance that could not wait for the lock, or took
                    // it for stale, may have written since the file was read
                    // here: what it wrote is merged, never written over.
                    std::optional<QByteArray> after;
                    try {
                        after = contents(file);
                    } catch (const std::exception &) {
                        throw ChangedMeanwhile{};
                    }
                    if (after != before)
                        throw ChangedMeanwhile{};
                });
            } catch (const ChangedMeanwhile &) {
                if (merges == kMaxMerges)
                    throw RvError(RvError::PermissionDenied,
                                  QStringLiteral("Another program kept changing the file '%1'").arg(file));
                continue;
            }
            // The table is now what the file holds: a later write adds only
            // what changes after this one.
            lvStats.clear();
            setRows(rows);
            return true;
        }
    } catch (const std::exception &e) {
        m_problem = errorInfo(e).text();
    }
    CFStats.ClearAll();
    return false;
}

void StatsCore::UnloadAndReport(bool mayAsk)
{
    while (!Form_Unload()) {
        const QString text = QStringLiteral("The play statistics could not be saved to the file '") + statsFile() +
                             QStringLiteral("'.  ") + m_problem +
                             QStringLiteral("\n\nThe plays counted since the program started are lost unless the file "
                                            "can be written: free some space or make its folder writable, then choose "
                                            "Retry.");
        if (!mayAsk) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            return;
        }
        if (services::prompts().message(text, QStringLiteral("Ravelune Statistics"), MsgIcon::Exclamation,
                                        MsgButtons::RetryCancel) != MsgAnswer::Retry)
            return;
    }
}
