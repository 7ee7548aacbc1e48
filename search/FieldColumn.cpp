#include "search/FieldColumn.h"

#include "catalogue/store/Schema.h"
#include "catalogue/ReportList.h"
#include "platform/Format.h"
#include "search/SearchPattern.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

std::optional<QByteArrayView> TrackValues::bytes(QByteArrayView aid, QLatin1StringView field, QByteArrayView id)
{
    m_key.clear();
    m_key.append(aid.data(), aid.size());
    m_key.append(field.data(), field.size());
    m_key.append(id.data(), id.size());
    return m_cf.FindBytes(QByteArrayView(m_key.constData(), m_key.size()), m_scratch);
}

std::optional<QByteArrayView> TrackValues::bytes(QByteArrayView aid, QLatin1StringView field, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return bytes(aid, field, QByteArrayView(digits, end - digits));
}

QString TrackValues::exact(QByteArrayView b) const
{
    if (b.contains('?'))
        return m_cf.GetValue(ConfigFile::FromBytes(QByteArrayView(m_key.constData(), m_key.size())));
    return ConfigFile::FromBytes(b);
}

QByteArrayView linkedPath(QByteArrayView v) { return v.startsWith('L') ? v.sliced(1) : QByteArrayView(); }

namespace {

// The position j that digits name as QString::number(j) writes it, within
// 1 .. n; 0 when none.
qint64 positionNamed(QByteArrayView digits, qint64 n)
{
    const qint64 j = schema::keyNumber(digits);
    return j >= 1 && j <= n ? j : 0;
}

QString linkedPath(const QString &v) { return v.startsWith(u'L') ? v.mid(1) : QString(); }

} // namespace

// What a column being made keeps from one step to the next.
struct FieldColumn::Making {
    // Bytes kept one after another in one buffer, each named by where it
    // stands: a walk hands out views that last one step only.
    struct Kept {
        qsizetype from = -1, to = -1;   // from < 0: none
        bool has() const { return from >= 0; }
    };
    struct Pool {
        std::string bytes;
        Kept keep(QByteArrayView b)
        {
            const Kept k{qsizetype(bytes.size()), qsizetype(bytes.size()) + b.size()};
            bytes.append(b.data(), size_t(b.size()));
            return k;
        }
        QByteArrayView view(Kept k) const { return QByteArrayView(bytes.data() + k.from, k.to - k.from); }
    };

    Making(const ConfigFile &cf, const ReportList &artists, int aidCol, int tracksCol, const QString &field,
           bool filename)
        : cf(cf), artists(artists), aidCol(aidCol), tracksCol(tracksCol), field(field), filename(filename),
          fieldLatin1(field.toLatin1()), lookUp(cf)
    {
    }
    const ConfigFile &cf;
    const ReportList &artists;
    const int aidCol, tracksCol;
    const QString field;
    const bool filename;
    const QByteArray fieldLatin1;
    TrackValues lookUp;
    QByteArray tidPrefix, valuePrefix;
    Pool pool;                            // one artist's tids and values
    std::vector<Kept> tidOf, valueOf;     // by position - 1
    std::vector<qint64> byTid;            // positions with a tid, by its bytes
    int next = 0;                         // the next artist row to read
};

FieldColumn::FieldColumn(const ConfigFile &cf, const ReportList &artists, int aidCol, int tracksCol,
                         const QString &field, bool filename)
    : FieldColumn(cf, artists, aidCol, tracksCol, field, filename, InSteps{})
{
    makeUntil(std::chrono::steady_clock::time_point::max());
}

FieldColumn::FieldColumn(const ConfigFile &cf, const ReportList &artists, int aidCol, int tracksCol,
                         const QString &field, bool filename, InSteps)
    : m_making(std::make_unique<Making>(cf, artists, aidCol, tracksCol, field, filename))
{
}

FieldColumn::~FieldColumn() = default;

bool FieldColumn::makeUntil(std::chrono::steady_clock::time_point until)
{
    if (!m_making)
        return true;
    Making &m = *m_making;
    if (m.next == 0 && m_tracks.capacity() == 0) {
        // Room for every track at once: growing copies all made so far, and
        // touches memory twice. (A damaged count claims no more than the
        // store holds keys.)
        qint64 all = 0;
        for (int a = 0; a < m.artists.count(); ++a)
            all += std::clamp<qint64>(fmt::parseCount(m.artists.text(a, m.tracksCol)), 0, m.cf.Count());
        all = std::min<qint64>(all, m.cf.Count());
        m_tracks.reserve(size_t(all));
        m_tids.reserve(size_t(all) * 4);
        m_values.reserve(size_t(all) * 24);
    }
    // At least one artist a step, so every step moves on.
    while (m.next < m.artists.count()) {
        addArtistRow(m.next++);
        if (m.next < m.artists.count() && std::chrono::steady_clock::now() >= until)
            return false;
    }
    makeBlockSets();
    m_making.reset();
    return true;
}

void FieldColumn::addArtistRow(int a)
{
    Making &m = *m_making;
    using Kept = Making::Kept;
    using Pool = Making::Pool;
    const ConfigFile &cf = m.cf;
    const QString &field = m.field;
    const bool filename = m.filename;
    const QByteArray &fieldLatin1 = m.fieldLatin1;
    const QLatin1StringView fieldName(fieldLatin1);
    const QByteArrayView notFound("[NOT FOUND]");
    // Keys aid & field sort after keys aid & "TID".
    const QByteArrayView tidWord(schema::trackListWord());
    const bool fieldFollows = QByteArrayView(fieldLatin1) > tidWord && !fieldLatin1.startsWith(tidWord);
    TrackValues &lookUp = m.lookUp;
    QByteArray &tidPrefix = m.tidPrefix, &valuePrefix = m.valuePrefix;
    Pool &pool = m.pool;
    std::vector<Kept> &tidOf = m.tidOf, &valueOf = m.valueOf;
    std::vector<qint64> &byTid = m.byTid;
    {
        const QString aid = m.artists.text(a, m.aidCol);
        const qint64 n = fmt::parseCount(m.artists.text(a, m.tracksCol));
        if (n <= 0)
            return;
        const int artist = int(m_artists.size());
        m_artists.push_back({a, aid, aid.toUtf8()});
        const QByteArray &aidUtf8 = m_artists.back().aidUtf8;
        const bool oddAid = aidUtf8.contains('?') && ConfigFile::FromBytes(aidUtf8) != aid;
        pool.bytes.clear();
        tidOf.assign(size_t(n), Kept());
        valueOf.assign(size_t(n), Kept());

        // The tids and values in walks over the keys aid & "TID" & j and
        // aid & field & tid where the store can, in whatever order it holds
        // them; a position the walk does not meet is missing, and a value
        // it does not meet is looked up. A field whose keys follow the tids'
        // (Track) is read in the same walk.
        tidPrefix = aidUtf8 + schema::trackListWord();
        valuePrefix = aidUtf8 + fieldLatin1;
        bool tidsSorted = false;
        const auto tidAt = [&](qint64 j) { return pool.view(tidOf[size_t(j - 1)]); };
        const auto sortTids = [&] {
            byTid.clear();
            for (qint64 j = 1; j <= n; ++j)
                if (tidOf[size_t(j - 1)].has())
                    byTid.push_back(j);
            std::sort(byTid.begin(), byTid.end(), [&](qint64 x, qint64 y) { return tidAt(x) < tidAt(y); });
            tidsSorted = true;
        };
        const auto takeValue = [&](QByteArrayView k, QByteArrayView v) {
            if (!tidsSorted)
                sortTids();
            const QByteArrayView tid = k.sliced(valuePrefix.size());
            auto it = std::lower_bound(byTid.begin(), byTid.end(), tid, [&](qint64 j, QByteArrayView t) { return tidAt(j) < t; });
            if (it != byTid.end() && tidAt(*it) == tid) {
                const Kept kept = pool.keep(v);
                for (; it != byTid.end() && tidAt(*it) == tid; ++it)
                    valueOf[size_t(*it - 1)] = kept;
            }
        };
        bool valuesWalked = false;
        const bool tidsWalked = cf.WalkFrom(tidPrefix + '1', [&](QByteArrayView k, QByteArrayView v) {
            if (k.startsWith(tidPrefix)) {
                if (const qint64 j = positionNamed(k.sliced(tidPrefix.size()), n); j > 0)
                    tidOf[size_t(j - 1)] = pool.keep(v);
                return true;
            }
            if (!fieldFollows || !k.startsWith(aidUtf8))
                return false;
            if (k.startsWith(valuePrefix)) {
                valuesWalked = true;
                takeValue(k, v);
                return true;
            }
            return !valuesWalked && k < valuePrefix;
        });
        if (!tidsWalked)
            for (qint64 j = 1; j <= n; ++j)
                if (const auto tid = lookUp.bytes(aidUtf8, QLatin1StringView(schema::trackListWord()), j))
                    tidOf[size_t(j - 1)] = pool.keep(*tid);
        if (!tidsSorted)
            sortTids();
        if (!valuesWalked && !byTid.empty())
            cf.WalkFrom(valuePrefix + tidAt(byTid.front()).toByteArray(), [&](QByteArrayView k, QByteArrayView v) {
                if (!k.startsWith(valuePrefix))
                    return false;
                takeValue(k, v);
                return true;
            });
        std::optional<Kept> ofMissingTid;
        for (qint64 j = 1; j <= n; ++j) {
            Kept &value = valueOf[size_t(j - 1)];
            if (value.has())
                continue;
            const Kept tid = tidOf[size_t(j - 1)];
            if (!tid.has() && ofMissingTid) {
                value = *ofMissingTid;
                continue;
            }
            const QByteArray tidBytes = (tid.has() ? pool.view(tid) : notFound).toByteArray();
            value = pool.keep(lookUp.bytes(aidUtf8, fieldName, tidBytes).value_or(notFound));
            if (!tid.has())
                ofMissingTid = value;
        }

        for (qint64 j = 1; j <= n; ++j) {
            const Kept tid = tidOf[size_t(j - 1)];
            const QByteArrayView tidBytes = tid.has() ? pool.view(tid) : notFound;
            const QByteArrayView valueBytes = pool.view(valueOf[size_t(j - 1)]);
            // Bytes holding "?" may stand for an unpaired surrogate of a
            // text set since the load: those tracks are read as text.
            if (oddAid || tidBytes.contains('?') || valueBytes.contains('?')) {
                const QString tidText = cf.GetValue(schema::trackAt(aid, j));
                const QString value = cf.GetValue(aid + field + tidText);
                if (oddAid || tidText != ConfigFile::FromBytes(tidBytes) || value != ConfigFile::FromBytes(valueBytes)) {
                    m_exactTracks.push_back(tracks());
                    m_exact.push_back({tidText, filename ? linkedPath(value) : value});
                    add(artist, tidText.toUtf8(), {});
                    m_tracks.back().exact = int(m_exact.size()) - 1;
                    continue;
                }
            }
            add(artist, tidBytes, filename ? linkedPath(valueBytes) : valueBytes);
        }
    }
}

namespace {

// The bytes of a triple, ASCII letters lower-cased, as one number, and the
// bit of a block's set it falls on.
constexpr std::array<uchar, 256> kLower = [] {
    std::array<uchar, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = uchar(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
    return t;
}();
inline quint32 gramAt(const uchar *h)
{
    return quint32(kLower[h[0]]) | quint32(kLower[h[1]]) << 8 | quint32(kLower[h[2]]) << 16;
}
inline quint16 gramBit(quint32 gram) { return quint16((gram * 0x9E3779B1u) >> (32 - FieldColumn::kGramBits)); }

} // namespace

void FieldColumn::makeBlockSets()
{
    const uchar *h = reinterpret_cast<const uchar *>(m_values.data());
    const qsizetype size = qsizetype(m_values.size());
    m_blocks = size_t((size + kBlock - 1) / kBlock);
    m_blockWords = (m_blocks + 63) / 64;
    m_gramBlocks.assign(m_blockWords << kGramBits, 0);
    m_foldBlocks.assign(m_blockWords, 0);
    // Each block's triples into a set of its own first, then into the sets
    // of blocks: one write for each triple a block holds.
    std::vector<quint64> grams(size_t(1) << (kGramBits - 6));
    for (size_t b = 0; b < m_blocks; ++b) {
        std::fill(grams.begin(), grams.end(), 0);
        const qsizetype to = std::min(size - 2, qsizetype(b + 1) * kBlock + kReach);
        for (qsizetype p = qsizetype(b) * kBlock; p < to; ++p) {
            const quint16 bit = gramBit(gramAt(h + p));
            grams[bit / 64] |= quint64(1) << (bit % 64);
        }
        const quint64 blockBit = quint64(1) << (b % 64);
        for (size_t w = 0; w < grams.size(); ++w)
            for (quint64 bits = grams[w]; bits; bits &= bits - 1)
                m_gramBlocks[(w * 64 + size_t(std::countr_zero(bits))) * m_blockWords + b / 64] |= blockBit;
    }
    for (qsizetype p = 0; (p = SearchPattern::nextLoweringIntoAscii(text(), p)) >= 0; p = (p / kBlock + 1) * kBlock)
        m_foldBlocks[size_t(p / kBlock) / 64] |= quint64(1) << (size_t(p / kBlock) % 64);
}

FieldColumn::RunBlocks FieldColumn::blocksFor(QByteArrayView run, bool folded) const
{
    RunBlocks r;
    r.all = run.size() < 3;
    if (r.all)
        return r;
    r.may.assign(m_blockWords, ~quint64(0));
    const uchar *u = reinterpret_cast<const uchar *>(run.data());
    for (qsizetype i = 0; i + 3 <= run.size() && i <= kReach; ++i) {
        const quint64 *blocks = m_gramBlocks.data() + size_t(gramBit(gramAt(u + i))) * m_blockWords;
        for (size_t w = 0; w < m_blockWords; ++w)
            r.may[w] &= blocks[w];
    }
    if (folded)
        for (size_t w = 0; w < m_blockWords; ++w)
            r.may[w] |= m_foldBlocks[w];
    return r;
}

bool FieldColumn::nextStretch(const RunBlocks &run, qsizetype &from, qsizetype &until) const
{
    const qsizetype size = qsizetype(m_values.size());
    if (from >= size)
        return false;
    if (run.all) {
        until = size;
        return true;
    }
    // The first block from from's on that may hold the run, then the last
    // of the blocks that may, one after another, from there.
    const auto may = [&](size_t b) { return (run.may[b / 64] >> (b % 64)) & 1; };
    size_t b = size_t(from / kBlock);
    while (b < m_blocks && !may(b)) {
        const quint64 rest = run.may[b / 64] >> (b % 64);
        b = rest ? b + size_t(std::countr_zero(rest)) : (b / 64 + 1) * 64;
    }
    if (b >= m_blocks)
        return false;
    from = std::max(from, qsizetype(b) * kBlock);
    while (b + 1 < m_blocks && may(b + 1)) {
        const quint64 rest = ~(run.may[(b + 1) / 64] >> ((b + 1) % 64));
        b += rest ? size_t(std::countr_zero(rest)) : 64 - (b + 1) % 64;
    }
    until = std::min(size, qsizetype(b + 1) * kBlock);
    return true;
}

void FieldColumn::add(int artist, QByteArrayView tid, QByteArrayView tested)
{
    m_values.append(tested.data(), size_t(tested.size()));
    m_tids.append(tid.data(), size_t(tid.size()));
    m_tracks.push_back({qsizetype(m_values.size()), qsizetype(m_tids.size()), artist});
}

int FieldColumn::trackEndingAfter(qsizetype at, int from) const
{
    // Steps doubling from from on, then halving within the last one: a near
    // track costs a few looks, a far one a few more.
    size_t lo = size_t(from), step = 1;
    size_t hi = lo;
    while (hi < m_tracks.size() && m_tracks[hi].valueEnd <= at) {
        lo = hi + 1;
        hi = lo + step;
        step *= 2;
    }
    hi = std::min(hi, m_tracks.size());
    return int(std::partition_point(m_tracks.begin() + qsizetype(lo), m_tracks.begin() + qsizetype(hi),
                                    [at](const Track &t) { return t.valueEnd <= at; })
               - m_tracks.begin());
}

QByteArrayView FieldColumn::value(int t) const
{
    const qsizetype from = t == 0 ? 0 : m_tracks[size_t(t) - 1].valueEnd;
    return QByteArrayView(m_values.data() + from, m_tracks[size_t(t)].valueEnd - from);
}

QByteArrayView FieldColumn::tid(int t) const
{
    const qsizetype from = t == 0 ? 0 : m_tracks[size_t(t) - 1].tidEnd;
    return QByteArrayView(m_tids.data() + from, m_tracks[size_t(t)].tidEnd - from);
}

bool valueMatches(const SearchPattern &pattern, QByteArrayView bytes, const QString *exact, bool fold, QString &scratch)
{
    if (exact)
        return pattern.matches(fold ? exact->toLower() : *exact);
    if (pattern.surelyMatches(bytes, fold))
        return true;
    if (!pattern.mayMatch(bytes, fold))
        return false;
    scratch = ConfigFile::FromBytes(bytes);
    return pattern.matches(fold ? scratch.toLower() : scratch);
}

namespace {

// The "=" that ends the key of the text's line from s to e (an escaped one
// passed over), or e.
qsizetype keyEnd(const char *p, qsizetype s, qsizetype e)
{
    for (qsizetype i = s; i < e; ++i) {
        if (p[i] == '\\')
            ++i;
        else if (p[i] == '=')
            return i;
    }
    return e;
}

// A key as the text writes it, as ForEach hands it out.
QByteArray unescapedKey(QByteArrayView k)
{
    if (!k.contains('\\'))
        return k.toByteArray();
    QByteArray out;
    out.reserve(k.size());
    for (qsizetype i = 0; i < k.size(); ++i) {
        char c = k[i];
        if (c == '\\' && i + 1 < k.size()) {
            c = k[++i];
            c = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        out.append(c);
    }
    return out;
}

} // namespace

std::optional<std::vector<TextMatch>> matchesInText(const ConfigFile &cf, const ReportList &artists, int aidCol,
                                                    int tracksCol, const QString &field, bool filename,
                                                    const SearchPattern &pattern, bool fold, qsizetype limit)
{
    // A value matching holds the run as the text writes it, unless the run
    // holds a character the text escapes; a missing value holds none.
    const QByteArrayView run = pattern.run(fold);
    if (run.isEmpty() || run.contains('\\') || run.contains('\n') || run.contains('\r'))
        return std::nullopt;
    const QString missing = filename ? QString() : fold ? ConfigFile::NotFound.toLower() : ConfigFile::NotFound;
    if (pattern.matches(missing))
        return std::nullopt;

    // The keys of lines whose value may hold the run, as (aid, tid) pairs by
    // the aid's text: every way the key splits around the field's name.
    const QByteArray fieldBytes = field.toUtf8();
    QHash<QString, std::vector<QByteArray>> tidsOf;
    qsizetype lines = 0;
    const auto take = [&](QByteArrayView key) {
        ++lines;
        for (qsizetype at = key.indexOf(fieldBytes); at >= 0; at = key.indexOf(fieldBytes, at + 1))
            tidsOf[ConfigFile::FromBytes(key.first(at))].push_back(key.sliced(at + fieldBytes.size()).toByteArray());
    };
    const QByteArrayView text = cf.LoadedText();
    const char *p = text.data();
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype at = pattern.find(text, from, fold);
        if (at < 0)
            break;
        const char *before = static_cast<const char *>(memrchr(p, '\n', size_t(at)));
        const qsizetype s = before ? before - p + 1 : 0;
        const char *after = static_cast<const char *>(memchr(p + at, '\n', size_t(text.size() - at)));
        const qsizetype e = after ? after - p : text.size();
        // (Found in the key or across lines, it is tried all the same.)
        const qsizetype eq = keyEnd(p, s, e);
        if (eq < e)
            take(unescapedKey(QByteArrayView(p + s, eq - s)));
        if (lines > limit)
            return std::nullopt;
        from = e + 1;
    }
    cf.ForEachChange([&](QByteArrayView key, QByteArrayView) {
        if (lines <= limit && key.contains(fieldBytes))
            take(key);
    });
    if (lines > limit)
        return std::nullopt;
    for (auto it = tidsOf.begin(); it != tidsOf.end(); ++it) {
        std::sort(it->begin(), it->end());
        it->erase(std::unique(it->begin(), it->end()), it->end());
    }

    // Each listed artist of a pair, its tracks by position as a pass reads
    // them; the value of a track whose tid a pair names is read and tried.
    const QByteArrayView notFound("[NOT FOUND]");
    const QByteArray fieldLatin1 = field.toLatin1();
    TrackValues lookUp(cf);
    std::vector<TextMatch> out;
    QString scratch;
    for (int a = 0; a < artists.count(); ++a) {
        const QString aid = artists.text(a, aidCol);
        // An unpaired surrogate's UTF-8 form is "?": the keys of an aid
        // holding one name it so, and its tracks are read as text.
        const bool oddAid = !QStringView(aid).isValidUtf16();
        const QByteArray aidUtf8 = aid.toUtf8();
        const auto it = tidsOf.constFind(oddAid ? ConfigFile::FromBytes(aidUtf8) : aid);
        if (it == tidsOf.constEnd())
            continue;
        const qint64 n = fmt::parseCount(artists.text(a, tracksCol));
        if (n > cf.Count())
            return std::nullopt;
        for (qint64 j = 1; j <= n; ++j) {
            QByteArray tid;
            if (oddAid) {
                tid = cf.GetValue(schema::trackAt(aid, j)).toUtf8();
            } else {
                const std::optional<QByteArrayView> tidBytes =
                    lookUp.bytes(aidUtf8, QLatin1StringView(schema::trackListWord()), j);
                tid = tidBytes ? tidBytes->toByteArray() : notFound.toByteArray();
            }
            if (!std::binary_search(it->begin(), it->end(), tid))
                continue;
            const std::optional<QByteArrayView> value = lookUp.bytes(aidUtf8, QLatin1StringView(fieldLatin1), tid);
            if (!value && !oddAid)
                continue;
            // Bytes holding "?" may stand for an unpaired surrogate of a
            // text set since the load: those tracks are read as text.
            if (oddAid || tid.contains('?') || value->contains('?')) {
                const QString tidText = cf.GetValue(schema::trackAt(aid, j));
                const QString valueText = cf.GetValue(aid + field + tidText);
                if (oddAid || tidText != ConfigFile::FromBytes(tid) || valueText != ConfigFile::FromBytes(*value)) {
                    const QString tested = filename ? linkedPath(valueText) : valueText;
                    if (valueMatches(pattern, {}, &tested, fold, scratch))
                        out.push_back({a, tidText.toUtf8(), tidText});
                    continue;
                }
            }
            if (valueMatches(pattern, filename ? linkedPath(*value) : *value, nullptr, fold, scratch))
                out.push_back({a, tid, QString()});
        }
    }
    return out;
}
