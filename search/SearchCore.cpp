#include "search/SearchCore.h"
#include "catalogue/store/Schema.h"
#include "search/FieldColumn.h"
#include "search/SearchFiles.h"
#include "search/SearchPattern.h"

#include "catalogue/MainCore.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/modGenres.h"
#include "catalogue/modLVSort.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/FreshMemory.h"
#include "platform/Parallel.h"
#include "platform/Services.h"

#include "catalogue/store/FileOps.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("Search Database");

// The hourglass for the length of a command, whichever way it ends.
struct Busy {
    MainCore &m;
    explicit Busy(MainCore &main) : m(main) { m.SetBusy(true); }
    ~Busy() { m.SetBusy(false); }
};

// AutoPlay for the length of one Player call.
struct AutoPlayOn {
    bool &flag;
    explicit AutoPlayOn(bool &f) : flag(f) { flag = true; }
    ~AutoPlayOn() { flag = false; }
};

QString genreCell(const QString &stored)
{
    if (!fmt::isDigits(stored) || stored.size() > 3)
        return {};
    return GenreName(stored.toInt());
}

// The cells of result rows. A cell whose stored bytes are those of the row
// before is that row's cell: genres, dates and times added repeat from track
// to track.
class RowReader {
public:
    // The cells the store gives (Track, Genre, Date, Filename, Track Added).
    enum Field { Track, Genre, Date, Filename, Added, Fields };
    static constexpr schema::TrackField kStored[Fields] = {schema::TrackField::Name, schema::TrackField::Genre,
                                                           schema::TrackField::Date, schema::TrackField::Filename,
                                                           schema::TrackField::Added};

    explicit RowReader(const SearchCore &s) : m_s(s), m_values(s.Main.CF)
    {
        std::fill(std::begin(m_fieldOf), std::end(m_fieldOf), -1);
        for (int f = 0; f < Fields; ++f)
            m_fieldOf[column(Field(f))] = f;
    }

    QStringList row(const QString &aid, QByteArrayView aidUtf8, const QString &tid, QByteArrayView tidUtf8,
                    const QString &artist, const QString &artistAdded)
    {
        QStringList row(9);
        row[0] = artist;
        row[m_s.SIAID] = aid;
        row[m_s.SITID] = tid;
        row[m_s.SIAAdded] = artistAdded;
        for (int f = 0; f < Fields; ++f)
            row[column(Field(f))] = stored(Field(f), aidUtf8, tidUtf8);
        return row;
    }
    // The field column col shows, if the store gives it.
    std::optional<Field> fieldOf(int col) const
    {
        if (col < 0 || col >= int(std::size(m_fieldOf)) || m_fieldOf[col] < 0)
            return std::nullopt;
        return Field(m_fieldOf[col]);
    }
    // The cell of a field from the bytes the store holds for it (none:
    // the key is missing), else by a look-up of its key. plain: the bytes
    // are the loaded text's own, which give their text.
    QString stored(Field field, QByteArrayView aidUtf8, QByteArrayView tidUtf8,
                   std::optional<QByteArrayView> b = std::nullopt, bool plain = false)
    {
        // Bytes that may not give their text (see TrackValues::exact) are
        // looked up.
        bool odd = !b || (!plain && b->contains('?'));
        if (odd) {
            b = m_values.bytes(aidUtf8, QLatin1StringView(schema::word(kStored[field])), tidUtf8);
            if (!b)
                return cellOf(field, ConfigFile::NotFound);
            odd = b->contains('?');
        }
        Last &last = m_last[field];
        if (odd) {
            last.valid = false;
            return cellOf(field, m_values.exact(*b));
        }
        if (field == Track || field == Filename)
            return cellOf(field, *b);   // seldom the same from row to row
        if (!last.valid || QByteArrayView(last.bytes) != *b) {
            last.bytes.assign(b->data(), size_t(b->size()));
            last.cell = cellOf(field, *b);
            last.valid = true;
        }
        return last.cell;
    }

private:
    int column(Field f) const
    {
        const int cols[Fields] = {m_s.SITrack, m_s.SIGenre, m_s.SIDate, m_s.SIFilename, m_s.SITAdded};
        return cols[f];
    }
    struct Last {
        bool valid = false;
        std::string bytes;
        QString cell;
    };
    // Genre: the name of a whole number 0-150; Filename: the cell by FN.
    static QString cellOf(Field field, const QString &stored)
    {
        return field == Genre ? genreCell(stored) : field == Filename ? SearchCore::FN(stored) : stored;
    }
    // The same from bytes that give their text.
    static QString cellOf(Field field, QByteArrayView stored)
    {
        // A linked file's path is the text after its "L", decoded alone.
        if (field == Filename && stored.startsWith('L'))
            return ConfigFile::FromBytes(stored.sliced(1));
        if (field == Filename || field == Genre)
            return cellOf(field, ConfigFile::FromBytes(stored));
        return ConfigFile::FromBytes(stored);
    }

    const SearchCore &m_s;
    TrackValues m_values;
    Last m_last[Fields];
    int m_fieldOf[9];   // by column: its field, or -1
};

// The stored bytes of one artist's found rows, read in one walk of the
// artist's keys in key order (its fields come one after another, each by
// track id) when the first of them is wanted: rows read one after another
// then read the store's text in order, not a key at random each. The walk
// reads at most a given number of keys; a cell it did not meet is looked up.
class ArtistCells {
public:
    bool holds(int artist) const { return m_artist == artist; }
    // rows: the tids of the artist's rows in order.
    void read(const ConfigFile &cf, int artist, QByteArrayView aid, const std::vector<QByteArrayView> &rows, int walk)
    {
        m_artist = artist;
        m_cells.assign(rows.size() * RowReader::Fields, Kept());
        m_bytes.clear();
        m_text = cf.LoadedText();
        m_byTid.resize(rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            m_byTid[r] = int(r);
        std::stable_sort(m_byTid.begin(), m_byTid.end(), [&](int x, int y) { return rows[size_t(x)] < rows[size_t(y)]; });
        // The fields' words, in key order, and the field each is.
        static const auto words = [] {
            std::vector<std::pair<QByteArrayView, RowReader::Field>> w;
            for (int f = 0; f < RowReader::Fields; ++f)
                w.push_back({QByteArrayView(schema::word(RowReader::kStored[f])), RowReader::Field(f)});
            std::sort(w.begin(), w.end());
            return w;
        }();
        const QByteArray first = aid.toByteArray().append(words.front().first);
        const QByteArrayView last = words.back().first;
        // A field's keys come by tid in byte order, as m_byTid: a cursor
        // moves on through it.
        size_t word = 0, cursor = 0;
        int left = walk;
        cf.WalkFromBound(first, [&](QByteArrayView k, QByteArrayView v) {
            if (--left < 0 || !k.startsWith(aid))
                return false;
            const QByteArrayView rest = k.sliced(aid.size());
            if (rest.isEmpty() || rest[0] < 'A' || rest[0] > 'Z' || (rest > last && !rest.startsWith(last)))
                return false;
            if (!rest.startsWith(words[word].first)) {
                size_t w = 0;
                while (w < words.size() && !rest.startsWith(words[w].first))
                    ++w;
                if (w == words.size())
                    return true;   // another field's key
                if (w != word)
                    cursor = 0;
                word = w;
            }
            const QByteArrayView tid = rest.sliced(words[word].first.size());
            if (cursor > 0 && tid < rows[size_t(m_byTid[cursor - 1])])
                cursor = 0;   // keys out of order
            while (cursor < m_byTid.size() && rows[size_t(m_byTid[cursor])] < tid)
                ++cursor;
            if (cursor == m_byTid.size() || rows[size_t(m_byTid[cursor])] != tid)
                return true;
            const Kept kept = keep(v);
            for (size_t c = cursor; c < m_byTid.size() && rows[size_t(m_byTid[c])] == tid; ++c)
                m_cells[size_t(m_byTid[c]) * RowReader::Fields + words[word].second] = kept;
            return true;
        });
    }
    // The bytes of field of the artist's row r (from 0) that the walk met.
    std::optional<QByteArrayView> value(int r, RowReader::Field field) const
    {
        const Kept k = m_cells[size_t(r) * RowReader::Fields + field];
        if (k.from < 0)
            return std::nullopt;
        return k.inText ? QByteArrayView(m_text.data() + k.from, k.to - k.from)
                        : QByteArrayView(m_bytes.data() + k.from, k.to - k.from);
    }

private:
    // Bytes of the store's loaded text stay where they are; others (a
    // value set since the load, one with escapes) are copied.
    struct Kept {
        qsizetype from = -1, to = -1;
        bool inText = false;
    };
    Kept keep(QByteArrayView v)
    {
        const char *t = m_text.data();
        if (v.data() >= t && v.data() + v.size() <= t + m_text.size())
            return {v.data() - t, v.data() - t + v.size(), true};
        const qsizetype from = qsizetype(m_bytes.size());
        m_bytes.append(v.data(), size_t(v.size()));
        return {from, qsizetype(m_bytes.size()), false};
    }

    int m_artist = -1;
    QByteArrayView m_text;
    std::string m_bytes;
    std::vector<Kept> m_cells;   // by row, then field
    std::vector<int> m_byTid;    // rows by their tid's bytes
};

// The value that starts at offset at of the store's loaded text, whose
// every line ends in a line feed. (Values are short: a look byte by byte
// costs less than a call.)
inline QByteArrayView lineValueAt(QByteArrayView text, quint32 at)
{
    const char *v = text.data() + at, *e = v;
    while (*e != '\n')
        ++e;
    return QByteArrayView(v, e - v);
}

// Result rows read from the store whenever shown: per row its artist (aid,
// name and Added kept once) and its tid. The store's change hook makes them
// whole before any change, so they show the values as at the search; until
// then a row read keeps no cells of its own.
class FoundRows : public ReportList::RowSource {
public:
    explicit FoundRows(const SearchCore &s) : m_s(s), m_reader(s) {}

    // listed: the cells of the artist's row in the artist list (kept as they
    // are now, whatever becomes of the row). An artist's rows are added
    // after it and before the next artist.
    int addArtist(const QString &aid, QByteArrayView aidUtf8, const QStringList &listed)
    {
        m_artists.push_back({aid, qsizetype(m_aids.size()), aidUtf8.size(), listed, int(m_items.size()), 0});
        m_aids.append(aidUtf8.data(), size_t(aidUtf8.size()));
        return int(m_artists.size()) - 1;
    }
    // tid: its text when its bytes do not give it (see TrackValues::exact).
    void add(int artist, QByteArrayView tidUtf8, const QString &tid = {})
    {
        int exact = -1;
        if (!tid.isNull()) {
            exact = int(m_exactTids.size());
            m_exactTids.push_back(tid);
        }
        m_items.push_back({artist, int(m_tids.size()), int(tidUtf8.size()), exact});
        ++m_artists[size_t(artist)].rows;
        m_tids.append(tidUtf8.data(), size_t(tidUtf8.size()));
    }
    int size() const { return int(m_items.size()); }
    void reserve(qint64 rows)
    {
        m_items.reserve(size_t(rows));
        m_spans.reserve(size_t(rows) * RowReader::Fields);
        m_tids.reserve(size_t(rows) * 4);
        freshmemory::populateRoom(m_items);
        freshmemory::populateRoom(m_spans);
        freshmemory::populateRoom(m_tids);
    }
    // Where the stored cells of a row start in the store's loaded text, by
    // RowReader::Field, each a value of a line without escapes (so it ends
    // at the line's end); kNone where the pass did not meet one.
    static constexpr quint32 kNone = 0xFFFFFFFFu;
    using Spans = std::array<quint32, RowReader::Fields>;
    // add, with the places of the row's cells in text (the store's loaded
    // text: its bytes outlast the rows, which are made whole before any
    // change). Every row of a source is added so, or none.
    void add(int artist, QByteArrayView tidUtf8, QByteArrayView text, const Spans &cells)
    {
        m_text = text;
        add(artist, tidUtf8);
        m_spans.insert(m_spans.end(), cells.begin(), cells.end());
    }

    QStringList cells(int item) const override
    {
        const Item &i = m_items[size_t(item)];
        const Artist &a = m_artists[size_t(i.artist)];
        return m_reader.row(a.aid, aidBytes(a), tidText(i), tidBytes(i), a.listed.value(0), added(a));
    }
    std::optional<QString> heldCell(int item, int col) const override
    {
        const Item &i = m_items[size_t(item)];
        const Artist &a = m_artists[size_t(i.artist)];
        if (col == 0)
            return a.listed.value(0);
        if (col == m_s.SIAID)
            return a.aid;
        if (col == m_s.SITID)
            return tidText(i);
        if (col == m_s.SIAAdded)
            return added(a);
        const std::optional<RowReader::Field> field = m_reader.fieldOf(col);
        if (!field)
            return std::nullopt;
        if (!m_spans.empty()) {
            // The rows are read in turn, and their lines lie scattered over
            // the text: the lines of rows a little further on are asked for
            // now, to be at hand when read.
            if (item != m_lastRead) {
                m_lastRead = item;
                const size_t ahead = (size_t(item) + kAhead) * RowReader::Fields;
                for (size_t k = ahead; k < std::min(m_spans.size(), ahead + RowReader::Fields); ++k)
                    if (m_spans[k] != kNone)
                        __builtin_prefetch(m_text.data() + m_spans[k]);
            }
            const quint32 from = m_spans[size_t(item) * RowReader::Fields + *field];
            if (from == kNone)
                return m_reader.stored(*field, aidBytes(a), tidBytes(i));
            return m_reader.stored(*field, aidBytes(a), tidBytes(i), lineValueAt(m_text, from), true);
        }
        // An artist's rows are read from one walk of its keys, of about
        // every field from Added to Track, from its second row on (one row
        // of an artist is looked up).
        std::optional<QByteArrayView> b;
        if (a.rows > 1) {
            if (!m_cells.holds(i.artist)) {
                std::vector<QByteArrayView> tids;
                tids.reserve(size_t(a.rows));
                for (int r = 0; r < a.rows; ++r)
                    tids.push_back(tidBytes(m_items[size_t(a.firstItem + r)]));
                m_cells.read(m_s.Main.CF, i.artist, aidBytes(a), tids, 16 + 12 * std::min(a.rows, 1 << 20));
            }
            b = m_cells.value(item - a.firstItem, *field);
        }
        return m_reader.stored(*field, aidBytes(a), tidBytes(i), b);
    }

private:
    struct Artist {
        QString aid;
        qsizetype aidAt, aidSize;
        QStringList listed;
        int firstItem;
        int rows;   // items of this artist, from firstItem on
    };
    struct Item {
        int artist, tidAt, tidSize;
        int exact;   // in m_exactTids, or -1
    };
    QByteArrayView aidBytes(const Artist &a) const { return QByteArrayView(m_aids.data() + a.aidAt, a.aidSize); }
    QByteArrayView tidBytes(const Item &i) const { return QByteArrayView(m_tids.data() + i.tidAt, i.tidSize); }
    QString added(const Artist &a) const { return a.listed.value(m_s.Main.SIAAdded); }
    QString tidText(const Item &i) const { return i.exact < 0 ? ConfigFile::FromBytes(tidBytes(i)) : m_exactTids[size_t(i.exact)]; }

    const SearchCore &m_s;
    mutable RowReader m_reader;
    mutable ArtistCells m_cells;
    std::vector<Artist> m_artists;
    std::vector<Item> m_items;
    std::vector<QString> m_exactTids;   // the texts add was given with tids
    std::string m_tids, m_aids;   // (std::string appends in line)
    QByteArrayView m_text;
    std::vector<quint32> m_spans;   // by item, then field
    static constexpr int kAhead = 16;
    mutable int m_lastRead = -1;
};

// The search windows open on each store: a change of a store makes the
// lazy rows of those over it whole first. (Kept past the end of statics: a
// window may go after them.)
std::vector<SearchCore *> &openSearches()
{
    static auto *all = new std::vector<SearchCore *>;
    return *all;
}

} // namespace

SearchCore::SearchCore(MainCore &main)
    : Main(main),
      lvResults({QStringLiteral("Artist"), QStringLiteral("Track"), QStringLiteral("Artist ID"),
                 QStringLiteral("Track ID"), QStringLiteral("Genre"), QStringLiteral("Date"),
                 QStringLiteral("Filename"), QStringLiteral("Artist Added"), QStringLiteral("Track Added")})
{
    lvResults.setRightAligned(SIAID);
    lvResults.setRightAligned(SITID);
    // Rows that others append, move or remove: the pair set is rebuilt from
    // the list when next asked.
    auto dirty = [this] {
        if (!m_ownInsert)
            keysChanged();
    };
    QObject::connect(&lvResults, &QAbstractItemModel::rowsInserted, &lvResults, dirty);
    QObject::connect(&lvResults, &QAbstractItemModel::rowsRemoved, &lvResults, dirty);
    QObject::connect(&lvResults, &QAbstractItemModel::modelReset, &lvResults, dirty);
    QObject::connect(&lvResults, &QAbstractItemModel::dataChanged, &lvResults, dirty);
    openSearches().push_back(this);
    ConfigFile *cf = &Main.CF;
    cf->BeforeChange = [cf] {
        for (SearchCore *s : openSearches())
            if (&s->Main.CF == cf) {
                s->lvResults.makeWhole();
                s->dropColumns();
            }
    };
    // The kept columns follow the artist list's rows and order.
    const auto drop = [this] { dropColumns(); };
    const ReportList *artists = &Main.lvArtist;
    QObject::connect(artists, &QAbstractItemModel::rowsInserted, &lvResults, drop);
    QObject::connect(artists, &QAbstractItemModel::rowsRemoved, &lvResults, drop);
    QObject::connect(artists, &QAbstractItemModel::rowsMoved, &lvResults, drop);
    QObject::connect(artists, &QAbstractItemModel::modelReset, &lvResults, drop);
    QObject::connect(artists, &QAbstractItemModel::dataChanged, &lvResults, drop);
    QObject::connect(artists, &QAbstractItemModel::layoutChanged, &lvResults, drop);
}

SearchCore::~SearchCore()
{
    // Main may be gone already (the main window's own part goes before the
    // windows it parents): its store's hook stays and finds no window.
    auto &all = openSearches();
    all.erase(std::find(all.begin(), all.end(), this));
}

void SearchCore::ShowCaption(const QString &) {}
void SearchCore::ShowCriteria() {}
void SearchCore::ReadCriteria() {}
void SearchCore::ShowCombos() {}
void SearchCore::ShowMoveState() {}
void SearchCore::SetSearchFonts() {}

QString SearchCore::FN(const QString &srcFN) { return searchfiles::FN(srcFN); }

// ---------------------------------------------------------------------------
// Load, combos, rows

void SearchCore::FillCombos()
{
    ReadCriteria();
    const QString batchId = Crit.batch > 0 ? BatchItems.value(Crit.batch - 1).id : QString();
    const QString artistId = Crit.artist > 0 ? ArtistItems.value(Crit.artist - 1).id : QString();
    BatchItems.clear();
    ArtistItems.clear();
    const int n = Main.BatchTotal();
    for (int i = 1; i <= n; ++i)
        BatchItems.push_back({Main.BatchBID(i), Main.BatchCaption(i)});
    for (int r = 0; r < Main.lvArtist.count(); ++r)
        ArtistItems.push_back({Main.lvArtist.text(r, Main.SIAID), Main.lvArtist.text(r)});
    auto place = [](const QVector<ComboItem> &items, const QString &id) {
        if (id.isEmpty())
            return 0;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].id == id)
                return i + 1;
        return 0;
    };
    Crit.batch = place(BatchItems, batchId);
    Crit.artist = place(ArtistItems, artistId);
    ShowCombos();
}

void SearchCore::Form_Load(int playBatchIndex, const QString &quickSearch)
{
    SetSearchFonts();
    FillCombos();
    Crit.batch = Crit.artist = Crit.genre = 0;
    ShowCriteria();
    MainAsks(playBatchIndex, Main.QS, quickSearch);
}

void SearchCore::MainAsks(int playBatchIndex, bool quick, const QString &quickSearch)
{
    if (playBatchIndex > 0) {
        ReadCriteria();
        const QString bid = Main.BatchBID(playBatchIndex);
        for (int i = 0; i < BatchItems.size(); ++i)
            if (BatchItems[i].id == bid)
                Crit.batch = i + 1;
        ShowCriteria();
        cmdSearch_Click();
    }
    if (quick) {
        ReadCriteria();
        Crit.track = quickSearch;
        ShowCriteria();
        cmdSearch_Click();
    }
}

QStringList SearchCore::ResultRow(const QString &aid, const QString &tid, const QString &artist,
                                  const QString &artistAdded) const
{
    return RowReader(*this).row(aid, aid.toUtf8(), tid, tid.toUtf8(), artist, artistAdded);
}

QStringList SearchCore::ResultRow(const QString &aid, const QString &tid) const
{
    const int r = Main.lvArtist.find(Main.SIAID, aid);
    if (r < 0)
        return ResultRow(aid, tid, QString(), QString());
    return ResultRow(aid, tid, Main.lvArtist.text(r), Main.lvArtist.text(r, Main.SIAAdded));
}

void SearchCore::AppendRows(const QVector<QStringList> &rows)
{
    if (rows.isEmpty())
        return;
    // New rows go at the end: playing in order follows the list.
    lvResults.setKeptSorted(false);
    if (!m_keysDirty)
        for (const QStringList &r : rows)
            ++m_keys[pairKey(r.value(SIAID), r.value(SITID))];
    m_ownInsert = true;
    lvResults.addRows(rows);
    m_ownInsert = false;
}

void SearchCore::appendLazy(const std::shared_ptr<const ReportList::RowSource> &rows, int count, bool known)
{
    appendLazy({{rows, count}}, known);
}

void SearchCore::appendLazy(const std::vector<ReportList::LazyPart> &parts, bool known)
{
    if (std::all_of(parts.cbegin(), parts.cend(), [](const ReportList::LazyPart &p) { return p.rows == 0; }))
        return;
    lvResults.setKeptSorted(false);
    if (!known)
        keysChanged();
    m_ownInsert = true;
    lvResults.addLazyRows(parts);
    m_ownInsert = false;
}

bool SearchCore::CheckExist(const QString &S1, const QString &S2, int SA)
{
    if (SA == 1)
        return false;
    if (m_keysDirty) {
        m_keys.clear();
        for (int r = 0; r < lvResults.count(); ++r)
            ++m_keys[pairKey(lvResults.text(r, SIAID), lvResults.text(r, SITID))];
        m_keysDirty = false;
    }
    return m_keys.contains(pairKey(S1, S2));
}

void SearchCore::SetResultCaption(int rows)
{
    Caption = kTitle + QStringLiteral(" (") + fmt::count(rows) + QStringLiteral(" result(s), ") + fmt::count(Cleared)
              + QStringLiteral(" removed)");
    ShowCaption(Caption);
}

// ---------------------------------------------------------------------------
// Search

int SearchCore::activeCriteria() const
{
    const Criteria &c = Crit;
    return int(c.batch > 0) + int(c.artist > 0) + int(!c.track.isEmpty()) + int(c.genre > 0)
           + int(!c.date.isEmpty()) + int(!c.filename.isEmpty()) + int(!c.lyrics.isEmpty()) + int(!c.notes.isEmpty());
}

void SearchCore::cmdSearch_Click()
{
    ReadCriteria();
    lvResults.setKeptSorted(false);
    Busy busy(Main);
    Main.PlayMode = PlayMode::None;
    if (Crit.clear) {
        lvResults.clear();
        Results = 0;
        Cleared = 0;
    }

    // Batch: its entries in order; a damaged piece is passed over.
    if (Crit.batch > 0 && Crit.batch <= BatchItems.size()) {
        const QString bc = Main.CF.GetValue(schema::batch(schema::BatchField::Contents, BatchItems[Crit.batch - 1].id));
        QVector<QStringList> rows;
        for (QStringView piece : QStringView(bc).split(u'}', Qt::SkipEmptyParts)) {
            const qsizetype us = piece.indexOf(u'_');
            if (us < 0)
                continue;
            const QString aid = piece.left(us).mid(1).toString();
            const QString tid = piece.mid(us + 1).toString();
            if (aid.isEmpty())
                continue;
            if (!CheckExist(aid, tid, 0)) {
                rows.push_back(ResultRow(aid, tid));
                ++m_keys[pairKey(aid, tid)];
            }
        }
        AppendRows(rows);
    }

    // Artist: every track of the artist the item names.
    if (Crit.artist > 0 && Crit.artist <= ArtistItems.size()) {
        const QString aid = ArtistItems[Crit.artist - 1].id;
        const int r = Main.lvArtist.find(Main.SIAID, aid);
        if (r >= 0) {
            const QString name = Main.lvArtist.text(r), added = Main.lvArtist.text(r, Main.SIAAdded);
            const qint64 count = fmt::parseCount(Main.lvArtist.text(r, Main.SIATracks));
            QVector<QStringList> rows;
            CheckExist(aid, QString(), 0);   // the pair set is current from here
            for (qint64 j = 1; j <= count; ++j) {
                const QString tid = Main.CF.GetValue(schema::trackAt(aid, j));
                if (!m_keys.contains(pairKey(aid, tid))) {
                    rows.push_back(ResultRow(aid, tid, name, added));
                    ++m_keys[pairKey(aid, tid)];
                }
            }
            AppendRows(rows);
        }
    }

    const std::pair<const char *, QString> passes[] = {
        {schema::word(schema::TrackField::Name), Crit.track},
        {schema::word(schema::TrackField::Genre), Crit.genre > 0 ? QString::number(Crit.genre - 1) : QString()},
        {schema::word(schema::TrackField::Date), Crit.date},
        {schema::word(schema::TrackField::Filename), Crit.filename},
        {schema::word(schema::TrackField::Lyrics), Crit.lyrics},
        {schema::word(schema::TrackField::Notes), Crit.notes},
    };
    for (const auto &[id, val] : passes) {
        QString v = val;
        ProcSearch(QString::fromLatin1(id), v);
    }

    Results = lvResults.count();
    SetResultCaption(Results);
    if (lvResults.count() > 0) {
        if (lvResults.currentRow() < 0)
            lvResults.setCurrentRow(0);
        lvResults.setHighlighted(lvResults.currentRow(), false);
    }
}

QString SearchCore::lyricsText(const QString &ref, QFile &db) const
{
    const ObjectRef r = ObjectRef::parse(ref);
    switch (r.kind) {
    case ObjectRef::Pending:
        return MainCore::BytesText(Main.PendingBytes(r.path));
    case ObjectRef::Embedded: {
        if (!db.isOpen() && !db.open(QIODevice::ReadOnly))
            return {};
        if (r.offset + r.length > quint64(db.size()) || !db.seek(qint64(r.offset)))
            return {};
        return MainCore::BytesText(db.read(qint64(r.length)));
    }
    default:
        return {};
    }
}

void SearchCore::ProcSearch(const QString &ID, QString &Val)
{
    if (Val.isEmpty())
        return;
    Busy busy(Main);
    const int SA = (lvResults.count() > 0 ? 1 : 0) + activeCriteria();
    const bool genre = ID == QLatin1String(schema::word(schema::TrackField::Genre));
    const bool lyrics = ID == QLatin1String(schema::word(schema::TrackField::Lyrics))
                        || ID == QLatin1String(schema::word(schema::TrackField::Notes));
    const bool filename = ID == QLatin1String(schema::word(schema::TrackField::Filename));
    const bool fold = !genre && !Crit.matchCase;

    SearchPattern pattern;
    if (!genre) {
        if (fold)
            Val = Val.toLower();
        if (!pattern.prepare(QStringLiteral("*") + Val + QStringLiteral("*"))) {
            Main.SetBusy(false);
            services::prompts().message(
                QStringLiteral("There was an error in the text you specified for searching - '") + Val
                    + QStringLiteral("'.  Please look at the helpfile under Search Database for help on how to search.  "
                                     "The search will continue with the other fields."),
                QStringLiteral("Search Error"), MsgIcon::Exclamation, MsgButtons::OK);
            if (lvResults.count() == 0) {
                Caption = kTitle;
                ShowCaption(Caption);
            } else {
                SetResultCaption(lvResults.count());
            }
            return;
        }
    }

    if (SA != 1)
        CheckExist(QString(), QString(), 0);   // the pair set is current from here
    // Track, Date and Filename passes read one column of values kept
    // between searches; Genre, Lyrics and Notes read the store track by track.
    // Where no column is kept, the criterion is looked for through the
    // store's text: reading every value into a column costs more than one
    // look. A column is made only where the look finds too many lines.
    if (!genre && !lyrics) {
        if (!m_columns[columnIndex(ID)]
            && (passOverText(ID, filename, pattern, fold, SA) || passOverStore(ID, filename, pattern, fold, SA))) {
            makeColumnWhileIdle(ID, filename);
            return;
        }
        passOverColumn(column(ID, filename), pattern, fold, SA);
        return;
    }
    const auto rows = std::make_shared<FoundRows>(*this);

    QFile db(Main.CurTFile);   // one open copy of the database for the whole pass
    const ConfigFile &cf = Main.CF;
    const ReportList &artists = Main.lvArtist;
    QString value;
    for (int a = 0; a < artists.count(); ++a) {
        const QString aid = artists.text(a, Main.SIAID);
        const qint64 n = fmt::parseCount(artists.text(a, Main.SIATracks));
        const QString tidKey = schema::trackList(aid);
        const QString fieldKey = aid + ID;
        int artist = -1;
        for (qint64 j = 1; j <= n; ++j) {
            const QString tid = cf.GetValue(tidKey + QString::number(j));
            value = cf.GetValue(fieldKey + tid);
            bool hit;
            if (genre) {
                hit = value == Val;
            } else {
                try {
                    value = lyricsText(value, db);
                } catch (const std::exception &) {
                    value.clear();   // a damaged reference is an empty text
                }
                hit = pattern.matches(fold ? value.toLower() : value);
            }
            if (!hit || (SA != 1 && m_keys.contains(pairKey(aid, tid))))
                continue;
            if (artist < 0)
                artist = rows->addArtist(aid, aid.toUtf8(), artists.cells(a));
            rows->add(artist, tid.toUtf8(), tid);
            if (SA != 1)
                ++m_keys[pairKey(aid, tid)];
        }
    }
    appendLazy(rows, rows->size(), SA != 1);
}

const FieldColumn &SearchCore::column(const QString &ID, bool filename)
{
    const int index = columnIndex(ID);
    auto &kept = m_columns[index];
    if (!kept && m_making && m_makingIndex == index) {
        // The rest of the one being made now.
        m_making->makeUntil(std::chrono::steady_clock::time_point::max());
        kept = std::move(m_making);
        m_idle->stop();
    }
    if (!kept)
        kept = std::make_unique<FieldColumn>(Main.CF, Main.lvArtist, Main.SIAID, Main.SIATracks, ID, filename);
    return *kept;
}

std::chrono::milliseconds SearchCore::ColumnStep{10};

void SearchCore::makeColumnWhileIdle(const QString &ID, bool filename)
{
    const int index = columnIndex(ID);
    if (m_columns[index] || (m_making && m_makingIndex == index))
        return;
    m_making = std::make_unique<FieldColumn>(Main.CF, Main.lvArtist, Main.SIAID, Main.SIATracks, ID, filename,
                                             FieldColumn::InSteps{});
    m_makingIndex = index;
    if (!m_idle) {
        m_idle = std::make_unique<QTimer>();
        m_idle->setInterval(0);
        // Steps short enough that keys and clicks wait for none of them.
        QObject::connect(m_idle.get(), &QTimer::timeout, &lvResults, [this] {
            if (m_making && !m_making->makeUntil(std::chrono::steady_clock::now() + ColumnStep))
                return;
            if (m_making)
                m_columns[m_makingIndex] = std::move(m_making);
            m_idle->stop();
        });
    }
    m_idle->start();
}

int SearchCore::columnIndex(const QString &ID)
{
    return ID == QLatin1String(schema::word(schema::TrackField::Name))   ? 0
           : ID == QLatin1String(schema::word(schema::TrackField::Date)) ? 1
                                                                         : 2;
}

bool SearchCore::passOverText(const QString &ID, bool filename, const SearchPattern &pattern, bool fold, int SA)
{
    const ReportList &artists = Main.lvArtist;
    // Lines holding the run beyond about one in 500 of the store's: reading
    // their tracks one by one costs more than a column.
    const auto found = matchesInText(Main.CF, artists, Main.SIAID, Main.SIATracks, ID, filename, pattern, fold,
                                     256 + Main.CF.Count() / 512);
    if (!found)
        return false;
    const auto rows = std::make_shared<FoundRows>(*this);
    int aidRow = -1, lastRow = -1, artist = -1;
    QString aid;
    for (const TextMatch &m : *found) {
        if (m.row != aidRow) {
            aidRow = m.row;
            aid = artists.text(m.row, Main.SIAID);
        }
        if (SA != 1 && !admit(aid, m.exactTid.isNull() ? ConfigFile::FromBytes(m.tid) : m.exactTid, SA))
            continue;
        if (m.row != lastRow) {
            lastRow = m.row;
            artist = rows->addArtist(aid, aid.toUtf8(), artists.cells(m.row));
        }
        rows->add(artist, m.tid, m.exactTid);
    }
    appendLazy(rows, rows->size(), SA != 1);
    return true;
}

namespace {

// Bytes compared in byte order, in line: ids and words are a few bytes.
inline bool lessBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return uchar(a[i]) < uchar(b[i]);
    return a.size() < b.size();
}
inline bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (a.isEmpty() || memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

// One artist's keys as the store's text holds them: its tids by position,
// and each stored field's (tid, value) lines in key order.
struct ArtistLines {
    struct Line {
        QByteArrayView tid, value;
    };
    std::vector<QByteArrayView> tidOf;   // by position - 1; empty data: none
    std::vector<Line> fields[RowReader::Fields];

    void read(QByteArrayView lines, qsizetype aidSize, qint64 n)
    {
        static const auto words = [] {
            std::array<QByteArrayView, RowReader::Fields> w;
            for (int f = 0; f < RowReader::Fields; ++f)
                w[size_t(f)] = QByteArrayView(schema::word(RowReader::kStored[f]));
            return w;
        }();
        static const QByteArrayView tidWord(schema::trackListWord());
        static const auto byCapital = [] {
            std::array<int, 256> f;
            f.fill(-1);
            for (int i = 0; i < RowReader::Fields; ++i) {
                Q_ASSERT(f[uchar(words[size_t(i)][0])] < 0);
                f[uchar(words[size_t(i)][0])] = i;
            }
            return f;
        }();
        tidOf.assign(size_t(n), QByteArrayView());
        for (auto &f : fields)
            f.clear();
        const char *p = lines.data(), *const end = p + lines.size();
        while (p < end) {
            const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
            // Without escapes the first "=" ends the key.
            const char *eq = static_cast<const char *>(memchr(p, '=', size_t(nl - p)));
            const QByteArrayView rest(p + aidSize, eq - p - aidSize), value(eq + 1, nl - eq - 1);
            p = nl + 1;
            const auto starts = [&](QByteArrayView word) {
                return rest.size() >= word.size() && memcmp(rest.data(), word.data(), size_t(word.size())) == 0;
            };
            if (starts(tidWord)) {
                const qint64 j = schema::keyNumber(rest.sliced(tidWord.size()));
                if (j >= 1 && j <= n)
                    tidOf[size_t(j - 1)] = value;
                continue;
            }
            // The fields' words begin with different capitals.
            const int f = byCapital[uchar(rest[0])];
            if (f >= 0 && starts(words[size_t(f)]))
                fields[f].push_back({rest.sliced(words[size_t(f)].size()), value});
        }
    }
};

} // namespace

int SearchCore::PassPartTracks = 16384;

bool SearchCore::passOverStore(const QString &ID, bool filename, const SearchPattern &pattern, bool fold, int SA)
{
    if (SA != 1)
        return false;
    const ConfigFile &cf = Main.CF;
    const ReportList &artists = Main.lvArtist;
    const RowReader::Field searched = columnIndex(ID) == 0   ? RowReader::Track
                                      : columnIndex(ID) == 1 ? RowReader::Date
                                                             : RowReader::Filename;
    // (The first call after a change sorts the changes; the parts' calls
    // below then only read.)
    if (!cf.PlainLines({}, {}))
        return false;
    // The artists with tracks, as the list holds them now: the parts below
    // run on other threads, so they read this copy, not the list.
    struct Listed {
        QStringList cells;
        qint64 tracks;
    };
    std::vector<Listed> listed;
    listed.reserve(size_t(artists.count()));
    for (int a = 0; a < artists.count(); ++a) {
        Listed l{artists.cells(a), 0};
        l.tracks = fmt::parseCount(l.cells.value(Main.SIATracks));
        if (l.tracks > 0)
            listed.push_back(std::move(l));
    }
    // Runs of artists of about PassPartTracks tracks each, passed over at
    // once, each into rows of its own (a damaged count claims no more than
    // the store holds keys).
    struct Part {
        size_t from, to;
        qint64 tracks;
        std::shared_ptr<FoundRows> rows;
        bool answered = true;
    };
    std::vector<Part> parts;
    for (size_t a = 0; a < listed.size(); ++a) {
        if (parts.empty() || parts.back().tracks >= PassPartTracks)
            parts.push_back({a, a, 0, std::make_shared<FoundRows>(*this)});
        parts.back().to = a + 1;
        parts.back().tracks += std::min<qint64>(listed[a].tracks, cf.Count());
    }
    const QByteArrayView text = cf.LoadedText();
    const auto pass = [&](Part &part) {
        const QByteArrayView notFound("[NOT FOUND]");
        ArtistLines lines;
        std::vector<int> byTid;
        std::vector<FoundRows::Spans> spans;
        QString scratch;
        FoundRows &rows = *part.rows;
        rows.reserve(std::min<qint64>(part.tracks, cf.Count()));
        for (size_t a = part.from; a < part.to; ++a) {
            const Listed &artist = listed[a];
            const qint64 n = artist.tracks;
            const QString aid = artist.cells.value(Main.SIAID);
            const QByteArray aidUtf8 = aid.toUtf8();
            // The artist's own keys: its id, then a field's capital.
            const auto own = aidUtf8.contains('?') && ConfigFile::FromBytes(aidUtf8) != aid
                                 ? std::nullopt
                                 : cf.PlainLines(aidUtf8 + 'A', aidUtf8 + '[');
            if (!own) {
                part.answered = false;
                return;
            }
            lines.read(*own, aidUtf8.size(), n);
            const auto tidAt = [&](int j) { return lines.tidOf[size_t(j)].data() ? lines.tidOf[size_t(j)] : notFound; };
            // Positions in the order of their tids, then each field's lines
            // (in that order too) given to them in one pass.
            byTid.resize(size_t(n));
            for (int j = 0; j < int(n); ++j)
                byTid[size_t(j)] = j;
            std::sort(byTid.begin(), byTid.end(), [&](int x, int y) { return lessBytes(tidAt(x), tidAt(y)); });
            FoundRows::Spans none;
            none.fill(FoundRows::kNone);
            spans.assign(size_t(n), none);
            for (int f = 0; f < RowReader::Fields; ++f) {
                const auto &field = lines.fields[f];
                size_t l = 0;
                for (const int j : byTid) {
                    const QByteArrayView tid = tidAt(j);
                    while (l < field.size() && lessBytes(field[l].tid, tid))
                        ++l;
                    if (l < field.size() && sameBytes(field[l].tid, tid))
                        spans[size_t(j)][size_t(f)] = quint32(field[l].value.data() - text.data());
                }
            }
            int found = -1;
            for (int j = 0; j < int(n); ++j) {
                const quint32 at = spans[size_t(j)][searched];
                const QByteArrayView value = at == FoundRows::kNone ? notFound : lineValueAt(text, at);
                const QByteArrayView tested = filename ? linkedPath(value) : value;
                if (!valueMatches(pattern, tested, nullptr, fold, scratch))
                    continue;
                if (found < 0)
                    found = rows.addArtist(aid, aidUtf8, artist.cells);
                rows.add(found, tidAt(j), text, spans[size_t(j)]);
            }
        }
    };
    parallel::forEach(int(parts.size()), [&](int p) { pass(parts[size_t(p)]); });
    std::vector<ReportList::LazyPart> found;
    for (const Part &part : parts) {
        if (!part.answered)
            return false;
        found.push_back({part.rows, part.rows->size()});
    }
    appendLazy(found, false);
    return true;
}

bool SearchCore::admit(const QString &aid, const QString &tid, int SA)
{
    if (SA == 1)
        return true;
    if (m_keys.contains(pairKey(aid, tid)))
        return false;
    ++m_keys[pairKey(aid, tid)];
    return true;
}

void SearchCore::dropColumns()
{
    for (auto &c : m_columns)
        c.reset();
    m_making.reset();
    if (m_idle)
        m_idle->stop();
}

void SearchCore::passOverColumn(const FieldColumn &col, const SearchPattern &pattern, bool fold, int SA)
{
    const auto rows = std::make_shared<FoundRows>(*this);
    const ReportList &artists = Main.lvArtist;
    int lastArtist = -1, artist = -1;
    QString value;
    // at: where in track t's value find found the run, or -1.
    const auto consider = [&](int t, qsizetype at) {
        const FieldColumn::Exact *exact = col.exact(t);
        const QByteArrayView b = col.value(t);
        const bool sure = !exact && at >= 0 && pattern.surelyMatchesAt(b, at - (col.valueEnd(t) - b.size()), fold);
        if (!sure && !valueMatches(pattern, b, exact ? &exact->value : nullptr, fold, value))
            return;
        const FieldColumn::Artist &a = col.artistOf(t);
        if (SA != 1 && !admit(a.aid, exact ? exact->tid : ConfigFile::FromBytes(col.tid(t)), SA))
            return;
        if (col.artistIndex(t) != lastArtist) {
            lastArtist = col.artistIndex(t);
            artist = rows->addArtist(a.aid, a.aidUtf8, artists.cells(a.row));
        }
        rows->add(artist, col.tid(t), exact ? exact->tid : QString());
    };
    const std::vector<int> &exacts = col.exactTracks();
    auto nextExact = exacts.cbegin();
    if (pattern.run(fold).isEmpty()) {
        for (int t = 0; t < col.tracks(); ++t)
            consider(t, -1);
    } else {
        // Only a value holding the run can match: the run is looked for in
        // all of them at once, and each value it is found in is tried
        // whole. (The exact tracks, whose bytes are not in the column, are
        // tried in their places.) Only the stretches of blocks that may hold
        // the run are read, each on as far as a run, or a character that
        // lower-cases into ASCII, starting in it reaches.
        const QByteArrayView text = col.text();
        const FieldColumn::RunBlocks blocks = col.blocksFor(pattern.run(fold), fold);
        const qsizetype reach = std::max<qsizetype>(pattern.run(fold).size(), 3) - 1;
        int t = 0;
        for (qsizetype from = 0, until = 0; from < until || col.nextStretch(blocks, from, until);) {
            const qsizetype at = pattern.find(text.first(std::min(text.size(), until + reach)), from, fold);
            if (at < 0 || at >= until) {
                from = until;
                continue;
            }
            t = col.trackEndingAfter(at, t);   // the track whose value holds the hit
            for (; nextExact != exacts.cend() && *nextExact < t; ++nextExact)
                consider(*nextExact, -1);
            consider(t, at);
            from = col.valueEnd(t);
        }
        for (; nextExact != exacts.cend(); ++nextExact)
            consider(*nextExact, -1);
    }
    appendLazy(rows, rows->size(), SA != 1);
}

bool SearchCore::cmdReset_Click()
{
    if (services::prompts().message(QStringLiteral("Are you sure you want to reset this search?"),
                                    QStringLiteral("Reset Search"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes)
        return false;
    Main.PlayMode = PlayMode::None;
    Crit = Criteria();
    ShowCriteria();
    lvResults.clear();
    Results = Cleared = 0;
    Caption = kTitle;
    ShowCaption(Caption);
    MoveEnabled = true;
    ShowMoveState();
    lvResults.setKeptSorted(false, 0, false);
    return true;
}

void SearchCore::Form_Unload()
{
    Main.PlayMode = PlayMode::None;
    if (Main.QS)
        Main.QS = false;
}

// ---------------------------------------------------------------------------
// Playing

void SearchCore::lvResults_ColumnClick(int col)
{
    MoveEnabled = false;
    ShowMoveState();
    modLVSort::ColumnClick(lvResults, col, {SIAID, SITID});
}

void SearchCore::playRow(int row)
{
    Main.PlayMode = PlayMode::None;
    Main.MenuEnabled[QStringLiteral("mnuTag")] = false;
    Main.ApplyMenuState();
    const qint64 a = fmt::parseCount(lvResults.text(row, SIAID));
    int ar = Main.lvArtist.find(Main.SIAID, QString::number(a));
    for (int r = 0; ar < 0 && r < Main.lvArtist.count(); ++r)
        if (fmt::parseCount(Main.lvArtist.text(r, Main.SIAID)) == a)
            ar = r;
    if (ar >= 0) {
        Main.lvArtist.setCurrentRow(ar);
        Main.lvArtist_ItemClick();
        const qint64 t = fmt::parseCount(lvResults.text(row, SITID));
        for (int r = 0; r < Main.lvTrack.count(); ++r)
            if (fmt::parseCount(Main.lvTrack.text(r, Main.SITID)) == t) {
                Main.lvTrack.setCurrentRow(r);
                Main.lvTrack_ItemClick();
                break;
            }
    }
    if (Main.lvTrack.count() > 0)
        Main.MenuEnabled[QStringLiteral("mnuTag")] = true;
    // The main window's lock (SearchLocked) keeps its track menu and
    // picture frame disabled whatever the track selection enabled.
    Main.ApplyMenuState();
    Main.Form_Resize();
}

void SearchCore::lvResults_DblClick()
{
    if (lvResults.count() == 0) {
        Main.PlayMode = PlayMode::None;
        return;
    }
    int row = lvResults.currentRow();
    if (row < 0)
        lvResults.setCurrentRow(row = 0);
    playRow(row);
}

void SearchCore::Player(bool Randomly, bool FromTop)
{
    if (lvResults.count() == 0) {
        Main.PlayMode = PlayMode::None;
        return;
    }
    AutoPlayOn autoPlay(Main.AutoPlay);

    bool lastFound = false;
    if (!lastPlayedAid.isEmpty()) {
        for (int r = 0; r < lvResults.count(); ++r)
            if (lvResults.text(r, SIAID) == lastPlayedAid && lvResults.text(r, SITID) == lastPlayedTid) {
                lvResults.setCurrentRow(r);
                lastFound = true;
                break;
            }
    }
    if (lvResults.currentRow() < 0)
        lvResults.setCurrentRow(0);

    // The row played last goes; when it is no longer listed, the row that
    // happens to be current is not taken for it.
    const PlayOrder::ResultStep step =
        Main.Order.nextResult(Main.PlayMode, Randomly, FromTop, lvResults.currentRow(), lvResults.count(),
                              Crit.removeRandom && (lastPlayedAid.isEmpty() || lastFound));
    if (step.removePlayed) {
        lvResults.removeRow(lvResults.currentRow());
        ++Cleared;
        SetResultCaption(Results);
    }
    Main.PlayMode = step.mode;
    if (step.row < 0)
        return;
    lvResults.setCurrentRow(step.row);
    playRow(step.row);
    lastPlayedAid = lvResults.text(step.row, SIAID);
    lastPlayedTid = lvResults.text(step.row, SITID);
    Main.PlayMode = step.mode;
}

void SearchCore::mnuPlayTop_Click()
{
    lastPlayedAid.clear();
    Main.PlayMode = PlayMode::Results;
    Player(false, true);
}

void SearchCore::mnuPlayCurTrack_Click()
{
    if (lvResults.count() == 0)
        return;
    lastPlayedAid.clear();
    int row = lvResults.currentRow();
    if (row < 0)
        row = 0;
    if (!lvResults.isHighlighted(row)) {
        lvResults.setCurrentRow(row);
        playRow(row);
    } else if (Main.WMP[Main.cwmp].playState() != 3) {
        playRow(row);
    }
    Main.PlayMode = PlayMode::Results;
}

void SearchCore::mnuPlayRand_Click()
{
    lastPlayedAid.clear();
    Player(true, false);
}

void SearchCore::mnuPlayStop_Click()
{
    Main.PlayMode = PlayMode::None;
    MediaPlayer &p = Main.WMP[Main.cwmp];
    if (!p.url().isEmpty() && p.playState() != 1)
        p.stop();
}

// ---------------------------------------------------------------------------
// Result files

QStringList SearchCore::filenameCells() const
{
    QStringList cells;
    cells.reserve(lvResults.count());
    for (int r = 0; r < lvResults.count(); ++r)
        cells << lvResults.text(r, SIFilename);
    return cells;
}

QString SearchCore::heldFile() const { return Main.HeldFile.held() ? Main.HeldFile.path() : QString(); }

namespace {

// The rows a copy command did not copy, with why: the first few of a long list.
QString notDoneList(const searchfiles::CopyOutcome &out, bool lnk)
{
    if (out.notDone.isEmpty())
        return {};
    constexpr int shown = 20;
    QString text = lnk ? QStringLiteral("\r\n\r\nNo shortcut made for:") : QStringLiteral("\r\n\r\nNot copied:");
    for (const QString &line : out.notDone.mid(0, shown))
        text += QStringLiteral("\r\n") + line;
    if (out.notDone.size() > shown)
        text += QStringLiteral("\r\n... and %1 more.").arg(fmt::count(out.notDone.size() - shown));
    return text;
}

// The end message of a copy command: what it did, of how many rows, and
// each row it did not copy with why. A copy of nothing is no success.
QString copyReport(const searchfiles::CopyOutcome &out, qsizetype rows, const QString &f, bool lnk)
{
    const QString done = QStringLiteral("%1 of %2 %3 '%4'.")
                             .arg(fmt::count(out.done), fmt::count(rows),
                                  lnk ? QStringLiteral("shortcuts created in") : QStringLiteral("files copied to"), f);
    QString text;
    if (out.cancelled)
        text = (lnk ? QStringLiteral("Creating shortcuts was cancelled.  ") : QStringLiteral("Copying was cancelled.  "))
            + done;
    else if (out.done == 0)
        text = (lnk ? QStringLiteral("No shortcuts were created in '") : QStringLiteral("No files were copied to '")) + f
            + QStringLiteral("'.");
    else if (out.notDone.isEmpty())
        text = (lnk ? QStringLiteral("Shortcuts successfully created in '") : QStringLiteral("File list successfully copied to '"))
            + f + QStringLiteral("'\r\n\r\n") + done;
    else
        text = done;
    return text + notDoneList(out, lnk);
}

} // namespace

void SearchCore::CopyFiles(const QString &f, bool lnk)
{
    if (lvResults.count() == 0) {
        services::prompts().message(QStringLiteral("Please search for some tracks before using this function"),
                                    QStringLiteral("No Search Results"), MsgIcon::Exclamation, MsgButtons::OK);
        return;
    }
    QVector<searchfiles::CopyRow> rows;
    rows.reserve(lvResults.count());
    for (int r = 0; r < lvResults.count(); ++r)
        rows.push_back({lvResults.text(r, 0) + QStringLiteral(" - ") + lvResults.text(r, SITrack),
                        lvResults.text(r, SIFilename)});
    const QString title = lnk ? QStringLiteral("Create Shortcuts") : QStringLiteral("Copy Files");
    const auto ask = [&](const QString &target, const QString &source) {
        Main.SetBusy(false);
        const ClashChoice c = services::prompts().fileClash(
            QStringLiteral("The folder '%1' already holds a file named '%2'.\r\n\r\nReplace it with %3 '%4', skip "
                           "this file, or keep both (the new one under a numbered name)?")
                .arg(f, searchfiles::FileNamePart(target),
                     lnk ? QStringLiteral("a shortcut to") : QStringLiteral("the file"), source),
            title);
        Main.SetBusy(true);
        return c;
    };
    searchfiles::CopyOutcome out;
    try {
        {
            Busy busy(Main);
            searchfiles::CopyFiles(rows, f, lnk, heldFile(), ask, out);
        }
        const bool whole = !out.cancelled && out.notDone.isEmpty() && out.done > 0;
        services::prompts().message(copyReport(out, rows.size(), f, lnk), QStringLiteral("Copy Files"),
                                    whole ? MsgIcon::Information : MsgIcon::Exclamation, MsgButtons::OK);
    } catch (const std::exception &e) {
        services::prompts().message(
            QStringLiteral("An error has occurred: ") + errorInfo(e).text() + QStringLiteral("\r\n\r\n")
                + (lnk ? QStringLiteral("Shortcuts created before it: %1 of %2.")
                       : QStringLiteral("Files copied before it: %1 of %2."))
                      .arg(fmt::count(out.done), fmt::count(rows.size()))
                + notDoneList(out, lnk),
            QStringLiteral("File Copying Error"), MsgIcon::Critical, MsgButtons::OK);
    }
}

void SearchCore::mnuFileCopyfiles_Click()
{
    const QString f = services::prompts().folder(QStringLiteral("&Choose folder to copy files to:"));
    if (!f.isEmpty())
        CopyFiles(f, false);
}

void SearchCore::mnuFileCreateshortcuts_Click()
{
    const QString f = services::prompts().folder(QStringLiteral("Choose folder to create shortcuts in:"));
    if (!f.isEmpty())
        CopyFiles(f, true);
}

void SearchCore::mnuFileCD_Click()
{
    QString f;
    try {
        f = searchfiles::StagingFolder();
    } catch (const std::exception &e) {
        services::prompts().message(QStringLiteral("An error has occurred: ") + errorInfo(e).text(),
                                    QStringLiteral("File Copying Error"), MsgIcon::Critical, MsgButtons::OK);
        return;
    }
    CopyFiles(f, false);
}

void SearchCore::mnuFileM3U_Click()
{
    std::optional<QByteArray> text;
    {
        Busy busy(Main);
        text = searchfiles::M3UText(filenameCells());
    }
    if (!text) {
        services::prompts().message(QStringLiteral("There are no filenames to save to a playlist"),
                                    QStringLiteral("Export M3U Playlist"), MsgIcon::Exclamation, MsgButtons::OK);
        return;
    }
    FileRequest req{QStringLiteral("Export M3U Playlist"),
                    QStringLiteral("M3U Playlist (*.m3u)|*.m3u|All files (*.*)|*.*"), 1, QString(), QString()};
    const QString path = services::prompts().saveFile(req);
    if (path.isEmpty())
        return;
    try {
        searchfiles::RefuseHeldFile(path, heldFile());
        fileops::writeAtomically(path, *text);
    } catch (const std::exception &e) {
        services::prompts().message(QStringLiteral("An error occurred when exporting the file - '") + path
                                        + QStringLiteral("'.  ") + errorInfo(e).text(),
                                    QStringLiteral("Export Error"), MsgIcon::Critical, MsgButtons::OK);
    }
}

void SearchCore::mnuFileExport_Click()
{
    FileRequest req{QStringLiteral("Save Ravelune Search"),
                    QStringLiteral("Ravelune Search (*.rls)|*.rls|All files (*.*)|*.*"), 1, QString(), QString()};
    const QString path = services::prompts().saveFile(req);
    if (path.isEmpty())
        return;
    ReadCriteria();
    const searchfiles::SavedSearch s{Crit.track, Crit.genre, Crit.date, Crit.filename,
                                     Crit.lyrics, Crit.notes, Crit.matchCase};
    try {
        searchfiles::WriteSavedSearch(path, s, heldFile());
    } catch (const std::exception &e) {
        services::prompts().message(QStringLiteral("An error occurred when saving the file - '") + path
                                        + QStringLiteral("'.  ") + errorInfo(e).text(),
                                    QStringLiteral("Export Error"), MsgIcon::Critical, MsgButtons::OK);
    }
}

void SearchCore::mnuFileImport_Click()
{
    FileRequest req{QStringLiteral("Open Ravelune Search"),
                    QStringLiteral("Ravelune Search (*.rls)|*.rls|All files (*.*)|*.*"), 1, QString(), QString()};
    const QString path = services::prompts().openFile(req);
    if (path.isEmpty())
        return;
    try {
        // Every lump is read and checked before any criterion changes.
        const searchfiles::SavedSearch s = searchfiles::ReadSavedSearch(path);
        ReadCriteria();
        Crit.track = s.track;
        Crit.genre = s.genre;
        Crit.date = s.date;
        Crit.filename = s.filename;
        Crit.lyrics = s.lyrics;
        Crit.notes = s.notes;
        Crit.matchCase = s.matchCase;
        ShowCriteria();
    } catch (const std::exception &e) {
        services::prompts().message(QStringLiteral("An error occurred when opening the file - '") + path
                                        + QStringLiteral("'.  ") + errorInfo(e).text(),
                                    QStringLiteral("Import Error"), MsgIcon::Critical, MsgButtons::OK);
    }
}
