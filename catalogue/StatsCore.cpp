#include "catalogue/StatsCore.h"
#include "catalogue/store/FileOps.h"
#include "platform/Format.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {
const QStringList kHeaders{QStringLiteral("Database"),   QStringLiteral("Open"),       QStringLiteral("Artist"),
                           QStringLiteral("Track"),      QStringLiteral("Artist ID"),  QStringLiteral("Track ID"),
                           QStringLiteral("Play Count"), QStringLiteral("Last Played"), QStringLiteral("Artist Added"),
                           QStringLiteral("Track Added")};

// The stored keys of cells 2 .. 9, in column order.
const char *const kCellKeys[] = {"SIArtist", "SITrack", "SIAID", "SITID", "SIPC", "SILP", "SIAAdded", "SITAdded"};

// A name for the damaged file that takes nothing away: "Stats.dat.bad", or
// with a number when an earlier damaged file already has that name.
QString badName(const QString &file)
{
    QString bad = file + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(bad) || QFileInfo(bad).isSymLink(); ++n)
        bad = file + QStringLiteral(".bad") + QString::number(n);
    return bad;
}
} // namespace

StatsCore::StatsCore() : lvStats(kHeaders) {}

StatsCore::~StatsCore() = default;

QString StatsCore::statsFile() const { return m_p + QStringLiteral("Stats.dat"); }

void StatsCore::LoadCF(QString &p)
{
    m_p = p;
    m_damaged = false;
    const QString file = statsFile();
    if (!QFileInfo::exists(file))
        return;
    try {
        CFStats.LoadFromFile(file);
    } catch (const std::exception &) {
        m_damaged = true;
        CFStats.ClearAll();
        return;
    }
    const QString lines = CFStats.GetValue(QStringLiteral("Lines"));
    if (!fmt::isDigits(lines))
        m_damaged = true;
    const qint64 n = fmt::parseCount(lines);
    for (qint64 i = 1; i <= n; ++i) {
        const QString s = QString::number(i);
        // A row whose keys are missing ends the table: what follows of a
        // damaged file is not trusted, and the file is kept as it is.
        if (!CFStats.Contains(QStringLiteral("DB") + s)) {
            m_damaged = true;
            break;
        }
        QStringList cells(lvStats.columns());
        cells[0] = CFStats.GetValue(QStringLiteral("DB") + s);
        for (int k = 0; k < 8; ++k) {
            const QString key = QLatin1String(kCellKeys[k]) + s;
            if (!CFStats.Contains(key))
                m_damaged = true;
            cells[SIArtist + k] = CFStats.GetValue(key);
        }
        lvStats.addRow(cells);
    }
    CFStats.ClearAll();
}

void StatsCore::Form_Unload()
{
    try {
        for (int r = 0; r < lvStats.count(); ++r)
            if (lvStats.text(r, SIOpen) == QLatin1String("Y"))
                lvStats.setText(r, 0, OrigTitle);
        CFStats.ClearAll();
        CFStats.SetValue(QStringLiteral("Lines"), lvStats.count());
        const int cols[] = {SIArtist, SITrack, SIAID, SITID, SIPC, SILP, SIAAdded, SITAdded};
        for (int r = 0; r < lvStats.count(); ++r) {
            const QString s = QString::number(r + 1);
            CFStats.SetValue(QStringLiteral("DB") + s, lvStats.text(r, 0));
            for (int k = 0; k < 8; ++k)
                CFStats.SetValue(QLatin1String(kCellKeys[k]) + s, lvStats.text(r, cols[k]));
        }
        if (m_p.isEmpty())
            return; // the table was never loaded: there is no folder to write to
        const QString file = statsFile();
        if (m_damaged && QFileInfo::exists(file)) {
            // The play history of the damaged file is kept for the user.
            if (!QFile::rename(file, badName(file)))
                return;
            m_damaged = false;
        }
        fileops::writeAtomically(file, CFStats.GetText());
    } catch (const std::exception &) {
        // the program ends normally
    }
    CFStats.ClearAll();
}
