#include "dialogs/MusicScan.h"

#include "catalogue/MainCore.h"
#include "dialogs/clsID3.h"
#include "platform/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace scan {

const QStringList kNamingEntries = {QStringLiteral("ID3 Tags"), QStringLiteral("Based on 'artist - track.?\?\?'"),
                                    QStringLiteral("Based on 'artist\\track.?\?\?'")};

Naming namingOf(const QString &entry)
{
    switch (entry.size()) {
    case 8: return Naming::Tag;
    case 29: return Naming::ArtistDashTrack;
    case 27: return Naming::FolderTrack;
    default: return Naming::None;
    }
}

namespace {

QVector<QRegularExpression> patterns(const QString &pattern)
{
    QVector<QRegularExpression> out;
    for (const QString &p : pattern.split(u';', Qt::SkipEmptyParts))
        out << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p.trimmed()),
                                  QRegularExpression::CaseInsensitiveOption);
    return out;
}

void walk(const QString &dir, const QVector<QRegularExpression> &match, bool subfolders, QStringList &out)
{
    QStringList files, folders;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        if (name.startsWith(u'.'))
            continue;
        if (fi.isDir()) {
            if (subfolders && !fi.isSymLink())
                folders << name;
        } else if (fi.isFile()) {
            for (const QRegularExpression &re : match)
                if (re.match(name).hasMatch()) {
                    files << name;
                    break;
                }
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    const QString base = dir.endsWith(u'/') ? dir : dir + u'/';
    for (const QString &f : std::as_const(files))
        out << base + f;
    for (const QString &f : std::as_const(folders))
        walk(base + f, match, true, out);
}

QString trimBlanks(const QString &s)
{
    int from = 0, to = int(s.size());
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.mid(from, to - from);
}

void fill(QString &field, const QString &value)
{
    if (field.isEmpty())
        field = value;
}

} // namespace

QStringList collect(const QString &folder, const QString &pattern, bool subfolders)
{
    QStringList out;
    const QString abs = QDir(folder).absolutePath();
    walk(abs, patterns(pattern), subfolders, out);
    return out;
}

QString properCase(const QString &text)
{
    QString out = text;
    bool start = true;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0) {
            start = true;
            continue;
        }
        c = start ? c.toUpper() : c.toLower();
        start = false;
    }
    return out;
}

Names nameFile(const QString &path, const NamingOptions &options)
{
    Names n;
    const int slash = int(path.lastIndexOf(u'/'));
    const int dot = int(path.lastIndexOf(u'.'));
    for (const Naming method : options.order) {
        switch (method) {
        case Naming::Tag: {
            clsID3 id3;
            id3.setFilename(path);
            if (!id3.isActive)
                break;   // an unread file names nothing, not even genre 0
            fill(n.artist, id3.Artist());
            fill(n.track, id3.Title());
            fill(n.genre, QString::number(id3.genre()));
            fill(n.date, id3.Year());
            n.notes = id3.Comment();
            break;
        }
        case Naming::ArtistDashTrack: {
            const int dash = int(path.lastIndexOf(u'-'));
            if (dash < 0 || dash < slash)
                break;
            fill(n.artist, trimBlanks(path.mid(slash + 1, dash - slash - 1)));
            fill(n.track, trimBlanks(dot > dash ? path.mid(dash + 1, dot - dash - 1) : path.mid(dash + 1)));
            break;
        }
        case Naming::FolderTrack: {
            const int prev = slash > 0 ? int(path.lastIndexOf(u'/', slash - 1)) : -1;
            fill(n.artist, trimBlanks(slash >= 0 ? path.mid(prev + 1, slash - prev - 1) : QString()));
            fill(n.track, trimBlanks(dot > slash ? path.mid(slash + 1, dot - slash - 1) : path.mid(slash + 1)));
            break;
        }
        case Naming::None:
            break;
        }
    }
    if (options.properCase) {
        n.artist = properCase(n.artist);
        n.track = properCase(n.track);
    }
    if (n.genre.isEmpty() || n.genre.toInt() > 147)
        n.genre = QString::number(options.defaultGenre);
    if (n.date.isEmpty())
        n.date = options.defaultDate;
    return n;
}

} // namespace scan

MusicScan::MusicScan(MainCore &core) : m(core)
{
    // Display order, so of several equal names the last row wins.
    m_artists.reserve(m.lvArtist.count());
    for (int r = 0; r < m.lvArtist.count(); ++r)
        m_artists.insert(m.lvArtist.text(r).toLower(), m.lvArtist.text(r, m.SIAID));
}

QString MusicScan::artistFor(const QString &name)
{
    const QString lower = name.toLower();
    if (auto it = m_artists.constFind(lower); it != m_artists.constEnd())
        return *it;
    const QString aid = m.CF.GetValue(QStringLiteral("NextAID"));
    m.Aid = aid;
    m.ArtistAdd(name);
    m.CF.SetValue(QStringLiteral("NextAID"), fmt::parseCount(aid) + 1);
    m_artists.insert(lower, aid);
    return aid;
}

void MusicScan::addFiles(const QStringList &paths, const scan::NamingOptions &options, bool makeBatch,
                         const std::function<void(int)> &progress)
{
    m_added = 0;
    m_batch.clear();
    if (makeBatch)
        m_batch.reserve(paths.size() * 12);
    for (const QString &path : paths) {
        const scan::Names n = scan::nameFile(path, options);
        const QString aid = artistFor(n.artist);
        QString tid = m.CF.GetValue(QStringLiteral("NextTID") + aid);
        m.TrackAdd(aid, n.track, QStringLiteral("L") + path, QString(), n.genre, n.date, QString(), QString(),
                   fmt::now());
        ++m_added;
        m.Aid = aid;
        if (n.notes.isEmpty())
            m.CF.SetValue(aid + QStringLiteral("Notes") + tid, QString());
        else
            m.SetLyricsNotes(n.notes, QStringLiteral("Notes"), tid);
        if (makeBatch)
            m_batch += u'{' + aid + u'_' + tid + u'}';
        if (progress)
            progress(m_added);
    }
}

void MusicScan::storeBatch(const QString &name)
{
    const qint64 n = fmt::parseCount(m.CF.GetValue(QStringLiteral("Batches")));
    const QString bid = m.CF.GetValue(QStringLiteral("NextBID"));
    m.CF.SetValue(QStringLiteral("Batches"), n + 1);
    m.CF.SetValue(QStringLiteral("NextBID"), fmt::parseCount(bid) + 1);
    m.CF.SetValue(QStringLiteral("BN") + bid, name);
    m.CF.SetValue(QStringLiteral("BC") + bid, m_batch);
    m.CF.SetValue(QStringLiteral("BA") + bid, fmt::now());
    m.CF.SetValue(QStringLiteral("BID") + QString::number(n + 1), bid);
}

QString MusicScan::nextBatchName(const MainCore &core)
{
    return QStringLiteral("Batch ") + QString::number(fmt::parseCount(core.CF.GetValue(QStringLiteral("Batches"))) + 1);
}
