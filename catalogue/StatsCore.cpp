#include "catalogue/StatsCore.h"
#include "catalogue/store/FileOps.h"
#include "platform/Format.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

#include <exception>
#include <limits>

namespace {
const QStringList kHeaders{QStringLiteral("Database"),   QStringLiteral("Open"),       QStringLiteral("Artist"),
                           QStringLiteral("Track"),      QStringLiteral("Artist ID"),  QStringLiteral("Track ID"),
                           QStringLiteral("Play Count"), QStringLiteral("Last Played"), QStringLiteral("Artist Added"),
                           QStringLiteral("Track Added")};

// The stored keys of cells 2 .. 9, in column order.
const char *const kCellKeys[] = {"SIArtist", "SITrack", "SIAID", "SITID", "SIPC", "SILP", "SIAAdded", "SITAdded"};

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
    QVector<QStringList> rows;
    bool damaged = false;   // unreadable, or keys missing
};

// The rows of a statistics file, read through cf (left empty). A row whose
// keys are missing ends the table: what follows of a damaged file is not
// trusted.
Table readTable(const QString &file, ConfigFile &cf, int columns, int firstCell)
{
    Table t;
    try {
        cf.LoadFromFile(file);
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
        QStringList cells(columns);
        cells[0] = cf.GetValue(QStringLiteral("DB") + s);
        for (int k = 0; k < 8; ++k) {
            const QString key = QLatin1String(kCellKeys[k]) + s;
            if (!cf.Contains(key))
                t.damaged = true;
            cells[firstCell + k] = cf.GetValue(key);
        }
        t.rows << cells;
    }
    cf.ClearAll();
    return t;
}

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
        return r.value(0) + QChar(0x1f) + r.value(s.SIAID) + QChar(0x1f) + r.value(s.SITID);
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
        for (int c : {0, s.SIArtist, s.SITrack, s.SIAID, s.SITID, s.SIAAdded, s.SITAdded})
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
            for (int c : {0, s.SIArtist, s.SITrack, s.SIAID, s.SITID, s.SIAAdded, s.SITAdded})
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
    const Table t = readTable(file, CFStats, lvStats.columns(), SIArtist);
    m_damaged = t.damaged;
    setRows(t.rows);
}

void StatsCore::setRows(const QVector<QStringList> &rows)
{
    m_base.clear();
    for (const QStringList &r : rows) {
        QStringList b = r;
        b[SIOpen].clear();
        m_base << b;
        lvStats.setTag(lvStats.addRow(r), m_base.size());
    }
}

void StatsCore::Form_Unload()
{
    try {
        for (int r = 0; r < lvStats.count(); ++r)
            if (lvStats.text(r, SIOpen) == QLatin1String("Y"))
                lvStats.setText(r, 0, OrigTitle);
        if (m_p.isEmpty())
            return; // the table was never loaded: there is no folder to write to
        const QString file = statsFile();
        // One instance at a time reads the file and writes it back.
        QLockFile lock(file + QStringLiteral(".lock"));
        lock.tryLock(kLockWaitMs);

        // What the file holds now; a file gone or damaged since is taken
        // for the one this instance loaded.
        Table now;
        ConfigFile cf;
        if (QFileInfo::exists(file))
            now = readTable(file, cf, lvStats.columns(), SIArtist);
        else
            now.rows = m_base;
        if (now.damaged) {
            // The play history of the damaged file is kept for the user.
            if (!QFile::rename(file, badName(file)))
                return;
            now.rows = m_base;
        }
        m_damaged = false;

        QVector<QPair<QStringList, qint64>> mine;
        for (int r = 0; r < lvStats.count(); ++r)
            mine.append({lvStats.cells(r), lvStats.tag(r)});
        const QVector<QStringList> rows = Merge{*this}.run(m_base, now.rows, mine);

        CFStats.ClearAll();
        CFStats.SetValue(QStringLiteral("Lines"), rows.size());
        const int cols[] = {SIArtist, SITrack, SIAID, SITID, SIPC, SILP, SIAAdded, SITAdded};
        for (int r = 0; r < rows.size(); ++r) {
            const QString s = QString::number(r + 1);
            CFStats.SetValue(QStringLiteral("DB") + s, rows[r].value(0));
            for (int k = 0; k < 8; ++k)
                CFStats.SetValue(QLatin1String(kCellKeys[k]) + s, rows[r].value(cols[k]));
        }
        fileops::writeAtomically(file, CFStats.GetText());
        // The table is now what the file holds: a later write adds only
        // what changes after this one.
        lvStats.clear();
        setRows(rows);
    } catch (const std::exception &) {
        // the program ends normally
    }
    CFStats.ClearAll();
}
