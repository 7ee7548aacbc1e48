#include "dialogs/MusicScan.h"

#include "catalogue/MainCore.h"
#include "catalogue/store/Schema.h"
#include "dialogs/clsID3.h"
#include "platform/Format.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringBuilder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// One wildcard pattern of the file types; "*.mp3" and the like, the usual
// kind, are tested as a plain suffix.
struct Pattern {
    QString suffix;
    QRegularExpression re;
    bool matches(const QString &name) const
    {
        return re.pattern().isEmpty() ? name.endsWith(suffix, Qt::CaseInsensitive) : re.match(name).hasMatch();
    }
};

QVector<Pattern> patterns(const QString &pattern)
{
    QVector<Pattern> out;
    for (const QString &part : pattern.split(u';', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        const QStringView rest = QStringView(p).mid(1);
        if (p.startsWith(u'*') && !rest.isEmpty() && !rest.contains(u'*') && !rest.contains(u'?') && !rest.contains(u'['))
            out.push_back({rest.toString(), {}});
        else
            out.push_back({{}, QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                                  QRegularExpression::CaseInsensitiveOption)});
    }
    return out;
}

// The walk reads folders by their bytes, so it also meets the names the
// platform cannot carry as text (not valid UTF-8): those files are counted,
// never linked, as are the files of such a folder.
struct Walk {
    QVector<Pattern> match;
    bool subfolders;
    QStringList &out;
    int skipped = 0;

    bool wanted(const QString &name) const
    {
        for (const Pattern &p : match)
            if (p.matches(name))
                return true;
        return false;
    }

    void folder(const QByteArray &raw, const QString &dir, bool carried)
    {
        DIR *d = ::opendir(raw.constData());
        if (!d)
            return;
        struct Sub {
            QString name;
            QByteArray raw;
            bool carried;
        };
        QStringList files;
        std::vector<Sub> folders;
        const int fd = ::dirfd(d);
        while (const dirent *e = ::readdir(d)) {
            const char *name = e->d_name;
            if (name[0] == '.')
                continue;   // hidden, and the folder itself and its parent
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN || type == DT_LNK) {
                // A link counts as the file it leads to; a link to a folder
                // is not followed.
                struct stat st {};
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                const bool link = S_ISLNK(st.st_mode);
                if (link && ::fstatat(fd, name, &st, 0) != 0)
                    continue;
                type = S_ISREG(st.st_mode) ? DT_REG : (S_ISDIR(st.st_mode) && !link) ? DT_DIR : DT_UNKNOWN;
            }
            if (type != DT_REG && !(type == DT_DIR && subfolders))
                continue;
            // A name of ASCII alone, the usual kind, reads as itself and is
            // carried whole: only other names are decoded and tried back.
            const QByteArrayView bytes(name, qsizetype(std::strlen(name)));
            const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
            const QString text = ascii ? QString::fromLatin1(bytes) : QFile::decodeName(bytes.toByteArray());
            const bool named = carried && (ascii || QFile::encodeName(text) == bytes);
            if (type == DT_DIR) {
                folders.push_back({text, bytes.toByteArray(), named});
            } else if (wanted(text)) {
                if (named)
                    files << text;
                else
                    ++skipped;   // a name no link can hold
            }
        }
        ::closedir(d);
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end(), [](const Sub &a, const Sub &b) { return a.name < b.name; });
        const QString base = dir.endsWith(u'/') ? dir : dir + u'/';
        const QByteArray rawBase = raw.endsWith('/') ? raw : raw + '/';
        for (const QString &f : std::as_const(files))
            out << base + f;
        for (const Sub &f : folders)
            folder(rawBase + f.raw, base + f.name, f.carried);
    }
};

QString trimBlanks(QStringView s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.mid(from, to - from).toString();
}

// The value is made only for a field still empty: most files are named by
// their tag, and the later methods then make nothing.
template <typename Make>
void fill(QString &field, const Make &value)
{
    if (field.isEmpty())
        field = value();
}

} // namespace

QStringList collect(const QString &folder, const QString &pattern, bool subfolders, int *skipped)
{
    QStringList out;
    const QString abs = QDir(folder).absolutePath();
    Walk walk{patterns(pattern), subfolders, out};
    walk.folder(QFile::encodeName(abs), abs, true);
    if (skipped)
        *skipped = walk.skipped;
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
            const std::optional<clsID3::Fields> tag = clsID3::read(path);
            if (!tag)
                break;   // an unread file names nothing, not even genre 0
            fill(n.artist, [&] { return tag->artist; });
            fill(n.track, [&] { return tag->title; });
            fill(n.genre, [&] { return QString::number(tag->genre); });
            fill(n.date, [&] { return tag->year; });
            n.notes = tag->comment;
            break;
        }
        case Naming::ArtistDashTrack: {
            const int dash = int(path.lastIndexOf(u'-'));
            if (dash < 0 || dash < slash)
                break;
            const QStringView p(path);
            fill(n.artist, [&] { return trimBlanks(p.mid(slash + 1, dash - slash - 1)); });
            fill(n.track, [&] { return trimBlanks(dot > dash ? p.mid(dash + 1, dot - dash - 1) : p.mid(dash + 1)); });
            break;
        }
        case Naming::FolderTrack: {
            const QStringView p(path);
            fill(n.artist, [&] {
                const int prev = slash > 0 ? int(path.lastIndexOf(u'/', slash - 1)) : -1;
                return trimBlanks(slash >= 0 ? p.mid(prev + 1, slash - prev - 1) : QStringView());
            });
            fill(n.track, [&] { return trimBlanks(dot > slash ? p.mid(slash + 1, dot - slash - 1) : p.mid(slash + 1)); });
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
    // The files of a folder mostly share their artist: the last name asked
    // for is answered again without lower-casing and looking it up.
    if (!m_lastAid.isEmpty() && name == m_lastName)
        return m_lastAid;
    const QString aid = artistOf(name);
    m_lastName = name;
    m_lastAid = aid;
    return aid;
}

QString MusicScan::artistOf(const QString &name)
{
    const QString lower = name.toLower();
    if (auto it = m_artists.constFind(lower); it != m_artists.constEnd())
        return *it;
    const QString aid = m.CF.GetValue(schema::nextAid());
    // At the end of the range the artist is refused before anything is stored.
    const qint64 next = fmt::nextId(fmt::parseCount(aid));
    m.Aid = aid;
    m.ArtistAdd(name);
    m.CF.SetValue(schema::nextAid(), next);
    m_artists.insert(lower, aid);
    return aid;
}

void MusicScan::addFiles(const QStringList &paths, const scan::NamingOptions &options, bool makeBatch,
                         const std::function<void(int)> &progress)
{
    m_added = 0;
    m_batch.clear();
    if (makeBatch) {
        // A batch that could not be made is refused before any track is added.
        fmt::nextId(fmt::parseCount(m.CF.GetValue(schema::nextBid())));
        m_batch.reserve(paths.size() * 12);
    }
    // Each file's track brings its fields and its place in the artist's list:
    // room for them all at once rather than growing by doubling.
    m.CF.Reserve(paths.size() * (qsizetype(std::size(schema::kTrackFields)) + 1));
    // The added time is the same text for every file of one second.
    qint64 second = -1;
    QString added;
    MainCore::TextHolder notes(m);
    for (const QString &path : paths) {
        if (const qint64 s = QDateTime::currentSecsSinceEpoch(); s != second) {
            second = s;
            added = fmt::timeStamp(QDateTime::fromSecsSinceEpoch(s));
        }
        const scan::Names n = scan::nameFile(path, options);
        const QString aid = artistFor(n.artist);
        const QString tid = m.TrackAdd(aid, n.track, u'L' + path, QString(), n.genre, n.date, QString(), QString(), added);
        ++m_added;
        m.Aid = aid;
        // The track came with empty notes: a comment becomes its notes as a
        // pending text, held until a file of it is needed.
        if (!n.notes.isEmpty())
            m.CF.SetValue(schema::track(aid, schema::TrackField::Notes, tid),
                          QStringLiteral("Etxt|") + notes.hold(MainCore::TextBytes(n.notes)));
        if (makeBatch)
            m_batch += schema::batchEntry(aid, tid);
        if (progress)
            progress(m_added);
    }
}

void MusicScan::storeBatch(const QString &name)
{
    m.NewBatch(name, m_batch);
}

QString MusicScan::nextBatchName(const MainCore &core)
{
    return QStringLiteral("Batch ") + QString::number(fmt::parseCount(core.CF.GetValue(schema::batches())) + 1);
}
