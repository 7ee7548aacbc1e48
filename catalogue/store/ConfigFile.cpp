#include "catalogue/store/ConfigFile.h"
#include "catalogue/store/FileOps.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <QFile>
#include <QSet>
#include <QtEndian>
#include <QtAlgorithms>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <cstring>

namespace {

using Bytes = QVarLengthArray<char, 256>;

bool special(char c, bool isKey) { return c == '\\' || c == '\n' || c == '\r' || (isKey && c == '='); }

// Appends p[0..n) to out with "\", line feed, carriage return (and "=" in a
// key) escaped; the runs between them are copied whole.
template <typename Out>
void escapeInto(Out &out, const char *p, qsizetype n, bool isKey)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (!special(c, isKey))
            continue;
        out.append(p + run, i - run);
        const char esc[2] = {'\\', c == '\n' ? 'n' : c == '\r' ? 'r' : c};
        out.append(esc, 2);
        run = i + 1;
    }
    out.append(p + run, n - run);
}

// The escaped UTF-8 form of s, as the text holds it.
void escaped(Bytes &out, const QString &s, bool isKey)
{
    out.clear();
    const QChar *c = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    out.resize(n);
    // Most keys and values are plain ASCII, which needs no encoding.
    for (; i < n && c[i].unicode() < 0x80 && !special(char(c[i].unicode()), isKey); ++i)
        out[i] = char(c[i].unicode());
    if (i == n)
        return;
    out.clear();
    const QByteArray utf8 = s.toUtf8();
    escapeInto(out, utf8.constData(), utf8.size(), isKey);
}

// Undoes escapeInto for a field known to be well formed.
template <typename Out>
void unescapeInto(Out &out, const char *p, qsizetype n)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '\\')
            continue;
        out.append(p + run, i - run);
        const char c = p[++i];
        const char plain = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        out.append(&plain, 1);
        run = i + 1;
    }
    out.append(p + run, n - run);
}

bool isAscii(const char *b, qsizetype len)
{
    qsizetype i = 0;
    for (; i + 8 <= len; i += 8) {
        quint64 w;
        memcpy(&w, b + i, 8);
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; i < len; ++i)
        if (uchar(b[i]) >= 0x80)
            return false;
    return true;
}

// Valid UTF-8 as text, a leading byte order mark kept (the store's own text
// holds one only where it is part of the value).
QString fromUtf8(QByteArrayView bytes)
{
    if (isAscii(bytes.data(), bytes.size()))
        return QString::fromLatin1(bytes);
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return dec.decode(bytes);
}

// True when bytes hold no escape, carriage return or non-ASCII byte: a line
// that needs no closer look (most lines of a catalogue).
bool plainBytes(const char *p, qsizetype n)
{
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        memcpy(&w, p + i, 8);
        if (w & highs)
            return false;
        const quint64 bs = w ^ (ones * '\\'), cr = w ^ (ones * '\r');
        if (((bs - ones) & ~bs & highs) | ((cr - ones) & ~cr & highs))
            return false;
    }
    for (; i < n; ++i)
        if (uchar(p[i]) >= 0x80 || p[i] == '\\' || p[i] == '\r')
            return false;
    return true;
}

// A field of a well-formed line, decoded.
QString decode(const char *p, qsizetype n)
{
    Bytes plain;
    if (memchr(p, '\\', size_t(n))) {
        unescapeInto(plain, p, n);
        p = plain.constData();
        n = plain.size();
    }
    return fromUtf8(QByteArrayView(p, n));
}

// The field's UTF-8 bytes, unescaped into scratch when it holds escapes.
QByteArrayView plainView(QByteArray &scratch, const char *p, qsizetype n)
{
    if (!memchr(p, '\\', size_t(n)))
        return QByteArrayView(p, n);
    scratch.clear();
    unescapeInto(scratch, p, n);
    return scratch;
}

// The separator of a line: the first "=" not escaped by a backslash; -1 when none.
qsizetype separator(const char *p, qsizetype start, qsizetype end)
{
    const char *eq = static_cast<const char *>(memchr(p + start, '=', size_t(end - start)));
    const qsizetype upTo = eq ? eq - p : end;
    if (!memchr(p + start, '\\', size_t(upTo - start)))
        return eq ? upTo : -1;
    for (qsizetype i = start; i < end; ++i) {
        if (p[i] == '\\')
            ++i;
        else if (p[i] == '=')
            return i;
    }
    return -1;
}

// A line of the text read in one pass: its separator (the first "=" not
// escaped) and end, and whether its key or value holds an escape.
struct Line {
    qsizetype eq = -1, end = 0;
    bool keyEscaped = false, valueEscaped = false;
};
Line readLine(const char *p, qsizetype start)
{
    Line l;
    qsizetype i = start;
    for (; p[i] != '=' && p[i] != '\n'; ++i)
        if (p[i] == '\\') {
            l.keyEscaped = true;
            ++i;   // an escaped "=" or "\\"; never a line feed
        }
    if (p[i] == '\n') {
        l.end = i;
        return l;
    }
    l.eq = i;
    const char *nl = static_cast<const char *>(rawmemchr(p + i, '\n'));
    l.end = nl - p;
    l.valueEscaped = memchr(p + i + 1, '\\', size_t(l.end - i - 1)) != nullptr;
    return l;
}

// The first place where n bytes of a and b differ, or n; eight at a time.
qsizetype firstDifference(const char *a, const char *b, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x, y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y)
            return i + qsizetype(qCountTrailingZeroBits(qFromLittleEndian(x) ^ qFromLittleEndian(y)) / 8);
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return n;
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : memcmp(a.data(), b.data(), size_t(n));
    return c != 0 ? c : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Compares two escaped keys in the byte order of the keys themselves.
int compareKeys(QByteArrayView a, QByteArrayView b)
{
    // Up to the first difference without a "\" in either, the escaped bytes
    // are the key's own: the common case ends there in one pass.
    const qsizetype n = std::min(a.size(), b.size());
    const auto *pa0 = reinterpret_cast<const uchar *>(a.data()), *pb0 = reinterpret_cast<const uchar *>(b.data());
    qsizetype i = 0;
    for (; i < n && pa0[i] != '\\' && pb0[i] != '\\'; ++i)
        if (pa0[i] != pb0[i])
            return pa0[i] < pb0[i] ? -1 : 1;
    if (i == n)
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    QByteArray pa, pb;
    unescapeInto(pa, a.data(), a.size());
    unescapeInto(pb, b.data(), b.size());
    return compareBytes(pa, pb);
}

// Eight bytes as a number that orders as the bytes do.
quint64 leading8(const char *p)
{
    quint64 w;
    memcpy(&w, p, 8);
    return qFromBigEndian(w);
}

size_t hashKey(QByteArrayView k) { return qHash(k, qGlobalQHashSeed()); }

[[noreturn]] void damaged(qsizetype line, const char *why)
{
    throw RvError(RvError::BadFileFormat,
                  QStringLiteral("The text of the file is damaged at line %1 (%2)").arg(line).arg(QString::fromLatin1(why)));
}

// Checks one field of a line (the key when isKey) as it is written; true
// when it is in the store's form. A leading byte order mark is part of the
// field: dropping it lost a character at every load.
bool checkField(const char *p, qsizetype n, qsizetype line, bool isKey)
{
    if (memchr(p, '\r', size_t(n)))
        damaged(line, "carriage return in a line");
    if (const char *bs = static_cast<const char *>(memchr(p, '\\', size_t(n)))) {
        for (qsizetype i = bs - p; i < n; ++i) {
            if (p[i] != '\\')
                continue;
            if (++i >= n)
                damaged(line, "broken escape");
            const char c = p[i];
            if (!(c == '\\' || c == 'n' || c == 'r' || (isKey && c == '=')))
                damaged(line, "broken escape");
        }
    }
    if (isAscii(p, n))
        return true;
    if (!QByteArrayView(p, n).isValidUtf8())
        damaged(line, "not UTF-8 text");
    return true;
}

// Reads text of any key order into keys and values, decoding each field as
// a whole (a leading byte order mark kept); the first fault in line
// order raises RvError.
QHash<QString, QString> readAnyOrder(const QByteArray &text)
{
    const char *p = text.constData();
    const qsizetype n = text.size();
    QHash<QString, QString> map;
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QByteArray scratch;
    const auto field = [&](qsizetype from, qsizetype to, qsizetype line, bool isKey) {
        checkField(p + from, to - from, line, isKey);
        const QByteArrayView bytes = plainView(scratch, p + from, to - from);
        return isAscii(bytes.data(), bytes.size()) ? QString::fromLatin1(bytes) : dec.decode(bytes);
    };
    qsizetype line = 0;
    for (qsizetype start = 0; start < n;) {
        ++line;
        const qsizetype end = static_cast<const char *>(memchr(p + start, '\n', size_t(n - start))) - p;
        const qsizetype eq = separator(p, start, end);
        if (eq < 0)
            damaged(line, "no \"=\"");
        QString key = field(start, eq, line, true);
        QString value = field(eq + 1, end, line, false);
        const qsizetype before = map.size();
        map.insert(std::move(key), std::move(value));
        if (map.size() == before)
            damaged(line, "key given twice");
        start = end + 1;
    }
    return map;
}

} // namespace

// What the text form does at a line of m_text: a key inserted before it,
// or the line left out or given another value.
struct ConfigFile::Edit {
    enum Kind : quint8 { Insert, Skip, Replace };
    quint32 offset;
    Kind kind;
    QByteArrayView key;             // Insert: the escaped key
    const QString *value = nullptr; // Insert, Replace
};

const ConfigFile::AddedKeys::Entry *ConfigFile::AddedKeys::find(QByteArrayView k) const
{
    if (m_index.empty())
        return nullptr;
    const size_t slot = slotOf(k, hashKey(k));
    return m_index[slot] == 0 ? nullptr : &at(size_t(quint32(m_index[slot]) - 1));
}

size_t ConfigFile::AddedKeys::slotOf(QByteArrayView k, size_t h) const
{
    const size_t mask = m_index.size() - 1;
    const quint32 tag = quint32(quint64(h) >> 32);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const quint64 s = m_index[i];
        if (s == 0)
            return i;
        if (quint32(s >> 32) == tag && key(at(size_t(quint32(s) - 1))) == k)
            return i;
    }
}

void ConfigFile::AddedKeys::reserve(size_t more)
{
    const size_t want = m_count + more;
    if (want * 2 <= m_index.size())
        return;
    size_t room = std::max<size_t>(64, m_index.size());
    while (want * 2 > room)
        room *= 2;
    std::vector<quint64> index(room, 0);
    for (size_t j = 0; j < m_count; ++j)
        enter(index, at(j).hash, j);
    m_index = std::move(index);
    m_entries.reserve(want / kChunk + 1);
}

size_t ConfigFile::AddedKeys::prefetch(QByteArrayView k) const
{
    const size_t h = hashKey(k);
    if (!m_index.empty())
        __builtin_prefetch(m_index.data() + (h & (m_index.size() - 1)));
    return h;
}

bool ConfigFile::AddedKeys::set(QByteArrayView k, const QString &value) { return set(k, value, hashKey(k)); }

bool ConfigFile::AddedKeys::set(QByteArrayView k, const QString &value, size_t h)
{
    // Removed entries keep their slots, so the table never needs a tombstone.
    if ((m_count + 1) * 2 > m_index.size())
        reserve(std::max<size_t>(1, m_count));
    // The slot of the key, or the free one where it goes.
    const size_t slot = slotOf(k, h);
    if (const quint64 s = m_index[slot]; s != 0) {
        Entry &e = m_entries[(quint32(s) - 1) / kChunk][(quint32(s) - 1) % kChunk];
        e.value = value;
        if (e.live)
            return false;
        e.live = true;
    } else {
        if (m_count + 1 >= size_t(Empty))
            throw RvError(RvError::BadFileFormat, QStringLiteral("The store cannot hold so many keys"));
        if (m_keys.empty() || m_keys.back().size() + k.size() > m_keys.back().capacity()) {
            m_keys.emplace_back();
            m_keys.back().reserve(std::max(qsizetype(kKeyChunk), k.size()));
        }
        QByteArray &bytes = m_keys.back();
        if (m_count % kChunk == 0) {
            m_entries.emplace_back();
            m_entries.back().reserve(kChunk);
        }
        Entry &made = m_entries.back().emplace_back();
        made.keyChunk = quint32(m_keys.size() - 1);
        made.keyOffset = quint32(bytes.size());
        made.keyLength = quint32(k.size());
        bytes.append(k);
        made.value = value;
        made.hash = h;
        m_index[slot] = (quint64(quint32(quint64(h) >> 32)) << 32) | quint64(m_count + 1);
        ++m_count;
    }
    ++m_live;
    m_ordered = false;
    return true;
}

void ConfigFile::AddedKeys::enter(std::vector<quint64> &index, size_t hash, size_t entry)
{
    const size_t mask = index.size() - 1;
    size_t i = hash & mask;
    while (index[i] != 0)
        i = (i + 1) & mask;
    index[i] = (quint64(quint32(quint64(hash) >> 32)) << 32) | quint64(entry + 1);
}

bool ConfigFile::AddedKeys::remove(QByteArrayView k)
{
    Entry *e = find(k);
    if (!e || !e->live)
        return false;
    e->live = false;
    e->value.clear();
    --m_live;
    m_ordered = false;
    return true;
}

void ConfigFile::AddedKeys::clear()
{
    m_entries.clear();
    m_keys.clear();
    m_count = 0;
    m_index.clear();
    m_live = 0;
    m_order.clear();
    m_ordered = true;
}

const std::vector<quint32> &ConfigFile::AddedKeys::inOrder() const
{
    if (!m_ordered) {
        m_order.clear();
        m_order.reserve(size_t(m_live));
        for (size_t i = 0; i < m_count; ++i)
            if (at(i).live)
                m_order.push_back(quint32(i));
        std::sort(m_order.begin(), m_order.end(), [this](quint32 a, quint32 b) { return compareKeys(key(at(a)), key(at(b))) < 0; });
        m_ordered = true;
    }
    return m_order;
}

int ConfigFile::compareMark(QByteArrayView key, qsizetype plainUpTo, quint64 head, const Mark &m) const
{
    // The first byte that differs decides while neither key has an escape up
    // to it (the key's first is at plainUpTo); keys that agree through the
    // prefix, both shorter than it, by their lengths. Most marks differ in
    // the first eight bytes, compared as one number.
    const quint64 markHead = leading8(m.prefix);
    if (head != markHead) {
        const qsizetype d = qCountLeadingZeroBits(head ^ markHead) / 8;
        if (d < plainUpTo && d < qsizetype(m.keyLength) && m.prefix[d] != '\\')
            return head < markHead ? -1 : 1;
    }
    const qsizetype n = std::min(std::min(key.size(), qsizetype(m.keyLength)), kPrefix);
    const qsizetype d = firstDifference(key.data(), m.prefix, n);
    if (d < n) {
        if (d < plainUpTo && m.prefix[d] != '\\')
            return uchar(key[d]) < uchar(m.prefix[d]) ? -1 : 1;
    } else if (n <= plainUpTo && (n == key.size() || n == qsizetype(m.keyLength))) {
        return key.size() < qsizetype(m.keyLength) ? -1 : key.size() > qsizetype(m.keyLength) ? 1 : 0;
    }
    return compareKeys(key, QByteArrayView(m_text.constData() + m.start, m.keyLength));
}

qsizetype ConfigFile::blockOf(QByteArrayView key, qsizetype from) const
{
    const char *escape = static_cast<const char *>(memchr(key.data(), '\\', size_t(key.size())));
    const qsizetype plainUpTo = escape ? escape - key.data() : key.size();
    char first[8] = {};
    memcpy(first, key.data(), size_t(std::min(key.size(), qsizetype(8))));
    const quint64 head = leading8(first);
    const auto below = [&](qsizetype mark) { return compareMark(key, plainUpTo, head, m_marks[size_t(mark)]) < 0; };
    if (from >= qsizetype(m_marks.size()) || (from >= 0 && below(from)))
        from = -1;   // not a mark the key lies after
    qsizetype lo = std::max<qsizetype>(from, 0), hi = qsizetype(m_marks.size());
    // A key near mark from (a neighbour's) is found in a few steps out
    // from there.
    for (qsizetype step = 1; from >= 0 && lo + step < hi; step *= 2) {
        if (below(lo + step)) {
            hi = lo + step;
            break;
        }
        lo += step;
    }
    // Marks before lo are not above the key, those from hi on are.
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (!below(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

qsizetype ConfigFile::blockEnd(qsizetype mark) const
{
    return size_t(mark + 1) < m_marks.size() ? qsizetype(m_marks[size_t(mark + 1)].start) : m_text.size();
}

qsizetype ConfigFile::lineOf(QByteArrayView key, qsizetype *fromMark) const
{
    const qsizetype b = blockOf(key, fromMark ? *fromMark : -1);
    if (fromMark)
        *fromMark = b;
    if (b < 0)
        return -1;
    const char *p = m_text.constData();
    const qsizetype end = blockEnd(b);
    // The key as written followed by "=" starts its line, and no other. The
    // lines rise: a line whose key is already above it ends the search, as
    // told by the first byte that differs before any escape.
    const qsizetype n = key.size();
    const char *escape = static_cast<const char *>(memchr(key.data(), '\\', size_t(n)));
    const qsizetype plainUpTo = escape ? escape - key.data() : n;
    for (qsizetype s = m_marks[size_t(b)].start; s < end; s = lineEnd(s) + 1) {
        if (end - s <= n)
            continue;   // too short to be the key, and the block's last lines
        const char *line = p + s;
        const qsizetype d = firstDifference(line, key.data(), n);
        if (d == n) {
            // The line's key is key itself, or key and more: above it.
            return line[n] == '=' ? s : -1;
        }
        if (d < plainUpTo && line[d] != '\\' && line[d] != '=' && uchar(line[d]) > uchar(key[d]))
            return -1;
    }
    return -1;
}

qsizetype ConfigFile::lowerBound(QByteArrayView key, qsizetype *fromMark) const
{
    const qsizetype b = blockOf(key, fromMark ? *fromMark : -1);
    if (fromMark)
        *fromMark = b;
    if (b < 0)
        return 0;
    const char *p = m_text.constData();
    const qsizetype end = blockEnd(b);
    qsizetype s = m_marks[size_t(b)].start;
    while (s < end) {
        const qsizetype e = lineEnd(s);
        if (compareKeys(QByteArrayView(p + s, separator(p, s, e) - s), key) >= 0)
            break;
        s = e + 1;
    }
    return s;
}

bool ConfigFile::isAside(quint32 line) const
{
    return !m_aside.empty() && line >= m_aside.front() && line <= m_aside.back()
        && std::binary_search(m_aside.cbegin(), m_aside.cend(), line);
}

std::vector<ConfigFile::Edit> ConfigFile::edits(const Pairs *extra, QStringList *held, std::vector<QByteArray> &extraKeys,
                                                const AsideAnswer *aside, std::deque<QString> *answers,
                                                const std::function<Pairs()> *extraMade, Pairs *made) const
{
    const char *p = m_text.constData();
    // Lines changed or set aside, in offset order; a change wins.
    std::vector<quint32> changedLines;
    changedLines.reserve(size_t(m_changed.size()));
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it)
        changedLines.push_back(it.key());
    std::sort(changedLines.begin(), changedLines.end());
    std::vector<Edit> fates;
    fates.reserve(changedLines.size() + m_aside.size());
    {
        auto c = changedLines.cbegin();
        auto a = m_aside.cbegin();
        while (c != changedLines.cend() || a != m_aside.cend()) {
            if (a == m_aside.cend() || (c != changedLines.cend() && *c <= *a)) {
                const Change &ch = *m_changed.constFind(*c);
                fates.push_back({*c, ch.removed ? Edit::Skip : Edit::Replace, {}, &ch.value});
                if (a != m_aside.cend() && *a == *c)
                    ++a;
                ++c;
            } else {
                fates.push_back({*a, Edit::Skip, {}, nullptr});
                ++a;
            }
        }
    }

    std::vector<Edit> inserts;
    // The escaped keys of extra (kept by the caller while the edits are
    // used), in key order, the last of equal keys kept.
    std::vector<size_t> order;
    std::vector<Edit> extraFates;
    std::vector<quint32> revealed;
    QSet<QByteArray> replacedAdded;
    if (aside && *aside) {
        // Each line set aside, unless a change came since, is offered.
        QByteArray keyScratch, valueScratch;
        for (const quint32 s : m_aside) {
            if (!m_changed.isEmpty() && m_changed.contains(s))
                continue;
            const qsizetype end = lineEnd(s);
            const qsizetype eq = separator(p, s, end);
            Answer a = (*aside)(plainView(keyScratch, p + s, eq - s), plainView(valueScratch, p + eq + 1, end - eq - 1));
            if (a.kind == Answer::Keep) {
                revealed.push_back(s);
            } else if (a.kind == Answer::Replace) {
                answers->push_back(std::move(a.value));
                extraFates.push_back({s, Edit::Replace, {}, &answers->back()});
            }
        }
    }
    if (extraMade && *extraMade) {
        *made = (*extraMade)();
        extra = made;
    }
    if (extra && !extra->empty()) {
        extraKeys.reserve(extra->size());
        Bytes k;
        for (const auto &kv : *extra) {
            escaped(k, kv.first, true);
            extraKeys.emplace_back(k.constData(), k.size());
        }
        order.resize(extra->size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return compareKeys(extraKeys[a], extraKeys[b]) < 0; });
        std::vector<size_t> unique;
        unique.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            if (i + 1 == order.size() || compareKeys(extraKeys[order[i]], extraKeys[order[i + 1]]) != 0)
                unique.push_back(order[i]);
        // Most keys of extra are lines set aside, met in the same order.
        auto a = m_aside.cbegin();
        Bytes v;
        for (const size_t i : unique) {
            const QByteArrayView key = extraKeys[i];
            qsizetype s = -1;
            while (a != m_aside.cend()) {
                const qsizetype e = lineEnd(*a);
                const int c = compareKeys(QByteArrayView(p + *a, separator(p, *a, e) - *a), key);
                if (c > 0)
                    break;
                if (c == 0) {
                    s = *a;
                    break;
                }
                ++a;
            }
            if (s < 0)
                s = lineOf(key);
            const QString *value = &(*extra)[i].second;
            if (s < 0) {
                if (const AddedKeys::Entry *e = m_added.find(key); e && e->live) {
                    replacedAdded.insert(QByteArray(key.data(), key.size()));
                    if (held)
                        held->append((*extra)[i].first);
                }
                inserts.push_back({quint32(lowerBound(key)), Edit::Insert, key, value});
                continue;
            }
            const auto ch = m_changed.constFind(quint32(s));
            const bool aside = ch == m_changed.constEnd() && isAside(quint32(s));
            if (aside) {
                escaped(v, *value, false);
                const qsizetype from = s + key.size() + 1;
                const qsizetype n = lineEnd(from) - from;
                if (n == v.size() && memcmp(p + from, v.constData(), size_t(n)) == 0) {
                    revealed.push_back(quint32(s));
                    continue;
                }
            } else if (held && (ch == m_changed.constEnd() || !ch->removed)) {
                held->append((*extra)[i].first);
            }
            extraFates.push_back({quint32(s), Edit::Replace, {}, value});
        }
    }
    // The answers' and extra's fates in offset order, extra's last at one line.
    std::stable_sort(extraFates.begin(), extraFates.end(), [](const Edit &a, const Edit &b) { return a.offset < b.offset; });
    for (size_t i = 0; i + 1 < extraFates.size();)
        if (extraFates[i].offset == extraFates[i + 1].offset)
            extraFates.erase(extraFates.begin() + qsizetype(i));
        else
            ++i;
    std::sort(revealed.begin(), revealed.end());
    for (const quint32 i : m_added.inOrder()) {
        const AddedKeys::Entry &e = m_added.at(i);
        const QByteArrayView key = m_added.key(e);
        if (!replacedAdded.isEmpty() && replacedAdded.contains(QByteArray::fromRawData(key.data(), key.size())))
            continue;
        inserts.push_back({quint32(lowerBound(key)), Edit::Insert, key, &e.value});
    }
    std::stable_sort(inserts.begin(), inserts.end(), [](const Edit &a, const Edit &b) {
        return a.offset != b.offset ? a.offset < b.offset : compareKeys(a.key, b.key) < 0;
    });

    // The fates of lines: extra's first, then a set-aside line given its
    // value again stays, then the store's own.
    std::vector<Edit> lineFates;
    if (extraFates.empty() && revealed.empty()) {
        lineFates = std::move(fates);
    } else {
        lineFates.reserve(fates.size() + extraFates.size());
        auto f = fates.cbegin();
        auto x = extraFates.cbegin();
        auto r = revealed.cbegin();
        while (f != fates.cend() || x != extraFates.cend()) {
            if (x != extraFates.cend() && (f == fates.cend() || x->offset <= f->offset)) {
                if (f != fates.cend() && f->offset == x->offset)
                    ++f;
                lineFates.push_back(*x++);
                continue;
            }
            while (r != revealed.cend() && *r < f->offset)
                ++r;
            if (r == revealed.cend() || *r != f->offset)
                lineFates.push_back(*f);
            ++f;
        }
    }
    std::vector<Edit> out;
    out.reserve(inserts.size() + lineFates.size());
    // At one offset the inserts come before the line's own fate.
    std::merge(inserts.cbegin(), inserts.cend(), lineFates.cbegin(), lineFates.cend(), std::back_inserter(out),
               [](const Edit &a, const Edit &b) { return a.offset < b.offset || (a.offset == b.offset && a.kind == Edit::Insert && b.kind != Edit::Insert); });
    return out;
}

qsizetype ConfigFile::locate(const QString &key, Bytes &k) const
{
    escaped(k, key, true);
    return lineOf(QByteArrayView(k.constData(), k.size()));
}

qsizetype ConfigFile::lineEnd(qsizetype from) const
{
    return static_cast<const char *>(memchr(m_text.constData() + from, '\n', size_t(m_text.size() - from))) - m_text.constData();
}

std::optional<QString> ConfigFile::Find(const QString &key) const
{
    Bytes k;
    const qsizetype s = locate(key, k);
    const QByteArrayView kv(k.constData(), k.size());
    if (s < 0) {
        const AddedKeys::Entry *e = m_added.find(kv);
        if (!e || !e->live)
            return std::nullopt;
        return e->value;
    }
    if (!m_changed.isEmpty()) {
        const auto it = m_changed.constFind(quint32(s));
        if (it != m_changed.constEnd()) {
            if (it->removed)
                return std::nullopt;
            return it->value;
        }
    }
    if (isAside(quint32(s)))
        return std::nullopt;
    const qsizetype from = s + kv.size() + 1;
    return decode(m_text.constData() + from, lineEnd(from) - from);
}

std::optional<QByteArrayView> ConfigFile::FindBytes(QByteArrayView key, QByteArray &scratch) const
{
    Bytes k;
    escapeInto(k, key.data(), key.size(), true);
    const QByteArrayView kv(k.constData(), k.size());
    const qsizetype s = lineOf(kv);
    const QString *changedValue = nullptr;
    if (s < 0) {
        const AddedKeys::Entry *e = m_added.find(kv);
        if (!e || !e->live)
            return std::nullopt;
        changedValue = &e->value;
    } else if (!m_changed.isEmpty()) {
        const auto it = m_changed.constFind(quint32(s));
        if (it != m_changed.constEnd()) {
            if (it->removed)
                return std::nullopt;
            changedValue = &it->value;
        }
    }
    if (changedValue) {
        scratch = changedValue->toUtf8();
        return QByteArrayView(scratch);
    }
    if (isAside(quint32(s)))
        return std::nullopt;
    const qsizetype from = s + kv.size() + 1;
    return plainView(scratch, m_text.constData() + from, lineEnd(from) - from);
}

QString ConfigFile::GetValue(const QString &key) const
{
    std::optional<QString> v = Find(key);
    return v ? std::move(*v) : NotFound;
}

void ConfigFile::SetValue(const QString &key, const QString &value)
{
    changed();
    Bytes k;
    escaped(k, key, true);
    const QByteArrayView kv(k.constData(), k.size());
    // A key the text lacks goes to the added keys: their slot is fetched
    // from memory while the text is searched.
    const size_t h = m_added.prefetch(kv);
    const qsizetype s = lineOf(kv, &m_setMark);
    if (s < 0) {
        if (m_added.set(kv, value, h))
            ++m_count;
        return;
    }
    auto it = m_changed.find(quint32(s));
    const bool aside = isAside(quint32(s));
    if (it != m_changed.end() ? it->removed : aside)
        ++m_count;
    // A value set back to the one the text holds is no change (unless the
    // line is set aside, which only a change brings back).
    Bytes v;
    escaped(v, value, false);
    const qsizetype from = s + kv.size() + 1;
    const qsizetype n = lineEnd(from) - from;
    if (!aside && n == v.size() && memcmp(m_text.constData() + from, v.constData(), size_t(n)) == 0) {
        if (it != m_changed.end())
            m_changed.erase(it);
    } else if (it != m_changed.end()) {
        *it = Change{value, false};
    } else {
        m_changed.insert(quint32(s), Change{value, false});
    }
}

void ConfigFile::SetValue(const QString &key, qint64 value) { SetValue(key, QString::number(value)); }

void ConfigFile::Reserve(qsizetype keys)
{
    if (keys > 0)
        m_added.reserve(size_t(keys));
}

void ConfigFile::DeleteKey(const QString &key)
{
    changed();
    Bytes k;
    const qsizetype s = locate(key, k);
    const QByteArrayView kv(k.constData(), k.size());
    if (s < 0) {
        if (m_added.remove(kv))
            --m_count;
        return;
    }
    const auto it = m_changed.find(quint32(s));
    if (it == m_changed.end()) {
        // A line set aside is absent already.
        if (isAside(quint32(s)))
            return;
        m_changed.insert(quint32(s), Change{QString(), true});
        --m_count;
        return;
    }
    if (!it->removed)
        --m_count;
    *it = Change{QString(), true};
}

void ConfigFile::ClearAll()
{
    changed();
    m_text.clear();
    m_marks.clear();
    m_aside.clear();
    m_changed.clear();
    m_added.clear();
    m_count = 0;
}

qsizetype ConfigFile::TextSize() const
{
    qsizetype n = m_text.size();
    for (size_t i = 0; i < m_added.count(); ++i)
        if (const AddedKeys::Entry &e = m_added.at(i); e.live)
            n += e.keyLength + e.value.size() + 2;
    for (const Change &c : m_changed)
        n += c.value.size();
    return n;
}

QByteArray ConfigFile::GetText() const { return GetTextWith({}); }

QByteArray ConfigFile::GetTextWith(const Pairs &extra, QStringList *held) const
{
    return GetTextWith(AsideAnswer(), [&extra] { return extra; }, held);
}

QByteArray ConfigFile::GetTextWith(const AsideAnswer &aside, const std::function<Pairs()> &extraMade, QStringList *held) const
{
    return GetTextRunsWith(aside, extraMade, held).joined();
}

ByteRuns ConfigFile::GetTextRunsWith(const AsideAnswer &aside, const std::function<Pairs()> &extraMade, QStringList *held) const
{
    std::vector<QByteArray> extraKeys;
    std::deque<QString> answers;
    Pairs extra;
    const std::vector<Edit> todo = edits(nullptr, held, extraKeys, &aside, &answers, &extraMade, &extra);
    if (todo.empty())
        return ByteRuns(m_text);
    const char *p = m_text.constData();
    ByteRuns runs;
    const int text = runs.share(m_text);
    // Only the edits' bytes are made; the store's text is shared.
    QByteArray &out = runs.made();
    qsizetype room = TextSize() - m_text.size();
    for (const Edit &e : todo)
        if (e.kind == Edit::Insert)
            room += e.key.size() + 1;
    for (const auto &kv : extra)
        room += kv.first.size() + kv.second.size() + 2;
    out.reserve(std::max<qsizetype>(room + room / 16, 0));
    QByteArray utf8;
    const auto value = [&](const QString &v) {
        utf8 = v.toUtf8();
        escapeInto(out, utf8.constData(), utf8.size(), false);
        out += '\n';
    };
    // Unchanged lines are taken in runs up to the next edit.
    qsizetype from = 0;
    for (const Edit &e : todo) {
        runs.take(text, from, qsizetype(e.offset) - from);
        from = e.offset;
        if (e.kind == Edit::Insert) {
            out += e.key;
            out += '=';
            value(*e.value);
            continue;
        }
        const qsizetype end = lineEnd(e.offset);
        from = end + 1;
        if (e.kind == Edit::Replace) {
            out.append(p + e.offset, separator(p, e.offset, end) - qsizetype(e.offset) + 1);
            value(*e.value);
        }
    }
    runs.take(text, from, m_text.size() - from);
    return runs;
}

void ConfigFile::ForEach(const Visitor &visit) const
{
    const char *p = m_text.constData();
    std::vector<QByteArray> noKeys;
    const std::vector<Edit> todo = edits(nullptr, nullptr, noKeys);
    QByteArray keyScratch, valueScratch;
    auto e = todo.cbegin();
    for (qsizetype s = 0; s <= m_text.size(); ) {
        for (; e != todo.cend() && e->offset == quint32(s) && e->kind == Edit::Insert; ++e) {
            valueScratch = e->value->toUtf8();
            visit(plainView(keyScratch, e->key.data(), e->key.size()), valueScratch);
        }
        if (s == m_text.size())
            break;
        const qsizetype end = lineEnd(s);
        const qsizetype eq = separator(p, s, end);
        if (e != todo.cend() && e->offset == quint32(s)) {
            if (e->kind == Edit::Replace) {
                valueScratch = e->value->toUtf8();
                visit(plainView(keyScratch, p + s, eq - s), valueScratch);
            }
            ++e;
        } else {
            visit(plainView(keyScratch, p + s, eq - s), plainView(valueScratch, p + eq + 1, end - eq - 1));
        }
        s = end + 1;
    }
}

void ConfigFile::ForEachChange(const Visitor &visit) const
{
    const char *p = m_text.constData();
    QByteArray keyScratch, valueScratch;
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        if (it->removed)
            continue;
        const qsizetype s = it.key();
        valueScratch = it->value.toUtf8();
        visit(plainView(keyScratch, p + s, separator(p, s, lineEnd(s)) - s), valueScratch);
    }
    for (size_t i = 0; i < m_added.count(); ++i) {
        const AddedKeys::Entry &e = m_added.at(i);
        if (!e.live)
            continue;
        const QByteArrayView key = m_added.key(e);
        valueScratch = e.value.toUtf8();
        visit(plainView(keyScratch, key.data(), key.size()), valueScratch);
    }
}

void ConfigFile::SetAside(QByteArrayView prefix, const Picker &take)
{
    changed();
    Bytes k;
    escapeInto(k, prefix.data(), prefix.size(), true);
    const QByteArrayView kp(k.constData(), k.size());
    const char *p = m_text.constData();
    std::vector<quint32> picked;
    QByteArray keyScratch, valueScratch;
    for (qsizetype s = lowerBound(kp); s < m_text.size();) {
        const qsizetype end = lineEnd(s);
        const qsizetype eq = separator(p, s, end);
        const QByteArrayView key(p + s, eq - s);
        if (!key.startsWith(kp))
            break;
        if (!m_changed.contains(quint32(s)) && !isAside(quint32(s))
            && take(plainView(keyScratch, key.data(), key.size()), plainView(valueScratch, p + eq + 1, end - eq - 1)))
            picked.push_back(quint32(s));
        s = end + 1;
    }
    if (picked.empty())
        return;
    m_count -= qsizetype(picked.size());
    std::vector<quint32> merged;
    merged.reserve(m_aside.size() + picked.size());
    std::merge(m_aside.cbegin(), m_aside.cend(), picked.cbegin(), picked.cend(), std::back_inserter(merged));
    m_aside = std::move(merged);
}

const QHash<QString, QString> &ConfigFile::map() const
{
    if (!m_snapshot) {
        QHash<QString, QString> all;
        all.reserve(m_count);
        ForEach([&](QByteArrayView k, QByteArrayView v) { all.insert(fromUtf8(k), fromUtf8(v)); });
        m_snapshot = std::move(all);
    }
    return *m_snapshot;
}

// Indexes text whose lines are in strictly rising key order, checking every
// line as it goes. Text that is in the store's form but not in that order
// is read field by field
// as any text is and indexed in the form GetText gives it (canonical: the
// text is that form already).
void ConfigFile::indexText(const QByteArray &text, bool canonical)
{
    const char *p = text.constData();
    const qsizetype n = text.size();
    if (n > 0 && p[n - 1] != '\n')
        damaged(1 + text.count('\n'), "missing line end");
    if (n >= qsizetype(Empty))
        throw RvError(RvError::BadFileFormat, QStringLiteral("The text of the file is too large"));
    // The lines are read in order, and so the marks are made: nothing is
    // written out of order.
    std::vector<Mark> marks;
    marks.reserve(size_t(n / (kBlock * 16) + 1));
    bool ordered = true;
    qsizetype prevStart = 0, prevLen = -1;
    bool prevPlain = true;
    qsizetype line = 0;
    for (qsizetype start = 0; start < n;) {
        const qsizetype end = static_cast<const char *>(memchr(p + start, '\n', size_t(n - start))) - p;
        const bool plain = plainBytes(p + start, end - start);
        qsizetype eq = -1;
        if (!plain) {
            eq = separator(p, start, end);
        } else if (const void *e = memchr(p + start, '=', size_t(end - start))) {
            // Without a backslash the first "=" is the separator.
            eq = static_cast<const char *>(e) - p;
        }
        if (eq < 0)
            damaged(line + 1, "no \"=\"");
        if (!plain) {
            const bool plainKey = checkField(p + start, eq - start, line + 1, true);
            const bool plainValue = checkField(p + eq + 1, end - eq - 1, line + 1, false);
            if (!canonical && !(plainKey && plainValue)) {
                ordered = false;
                break;
            }
        }
        const QByteArrayView key(p + start, eq - start);
        if (prevLen >= 0) {
            const int c = plain && prevPlain ? compareBytes(QByteArrayView(p + prevStart, prevLen), key)
                                             : compareKeys(QByteArrayView(p + prevStart, prevLen), key);
            if (c == 0)
                damaged(line + 1, "key given twice");
            if (c > 0) {
                ordered = false;
                break;
            }
        }
        if (line % kBlock == 0) {
            Mark m{};
            memcpy(m.prefix, key.data(), size_t(std::min(key.size(), kPrefix)));
            m.keyLength = quint32(key.size());
            m.start = quint32(start);
            marks.push_back(m);
        }
        ++line;
        prevStart = start;
        prevLen = eq - start;
        prevPlain = plain;
        start = end + 1;
    }
    if (!ordered) {
        // Text of another key order (none that the program writes) is read
        // as a whole and indexed in the order the program writes.
        Q_ASSERT(!canonical);
        const QHash<QString, QString> map = readAnyOrder(text);
        ConfigFile sorted;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            sorted.SetValue(it.key(), it.value());
        indexText(sorted.GetText(), true);
        return;
    }
    changed();
    // Text made from raw bytes is the caller's: the store keeps its own copy.
    m_text = const_cast<QByteArray &>(text).data_ptr().isMutable() ? text : QByteArray(p, n);
    m_marks = std::move(marks);
    ++m_loads;
    m_aside.clear();
    m_changed.clear();
    m_added.clear();
    m_count = line;
}

void ConfigFile::LoadText(const QByteArray &text) { indexText(text, false); }

void ConfigFile::SaveToFile(const QString &path) const
{
    // Written beside the file and put in its place only when complete, so a
    // failed write (a full disk) never leaves half a file behind.
    fileops::writeAtomically(path, GetText());
}

void ConfigFile::LoadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw RvError(RvError::FileNotFound, QStringLiteral("File not found: '%1'").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw RvError(RvError::PermissionDenied, QStringLiteral("Cannot read the file '%1': %2").arg(path, f.errorString()));
    const QByteArray text = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw RvError(RvError::DeviceIO, QStringLiteral("Cannot read the file '%1': %2").arg(path, f.errorString()));
    LoadText(text);
}
void ConfigFile::Increment(const QString &countKey)
{
    SetValue(countKey, fmt::plusOne(fmt::parseCount(GetValue(countKey))));
}

void ConfigFile::Decrement(const QString &countKey)
{
    SetValue(countKey, fmt::minusOne(fmt::parseCount(GetValue(countKey))));
}

void ConfigFile::SetAt(const QString &countKey, const QString &prefix, const QString &value)
{
    SetValue(prefix + GetValue(countKey), value);
}

void ConfigFile::RemoveListItem(const QString &countKey, const QString &prefix, qint64 index)
{
    const qint64 m = fmt::parseCount(GetValue(countKey));
    for (qint64 i = index; i <= m; ++i)
        SetValue(prefix + QString::number(i), GetValue(prefix + QString::number(i + 1)));
    DeleteKey(prefix + QString::number(m + 1));
}

void ConfigFile::SwapWithPrevious(const QString &prefix, qint64 index)
{
    const QString a = prefix + QString::number(index), b = prefix + QString::number(index - 1);
    const QString va = GetValue(a);
    SetValue(a, GetValue(b));
    SetValue(b, va);
}

void ConfigFile::SwapWithNext(const QString &prefix, qint64 index)
{
    SwapWithPrevious(prefix, index + 1);
}

QString ConfigFile::FromBytes(QByteArrayView utf8) { return fromUtf8(utf8); }

bool ConfigFile::WalkFrom(QByteArrayView first, const Walker &visit) const
{
    if (!m_added.isEmpty())
        return false;
    Bytes k;
    escapeInto(k, first.data(), first.size(), true);
    const qsizetype s = lineOf(QByteArrayView(k.constData(), k.size()));
    if (s < 0)
        return false;
    walkText(s, visit);
    return true;
}

bool ConfigFile::WalkFromBound(QByteArrayView first, const Walker &visit) const
{
    if (!m_added.isEmpty())
        return false;
    Bytes k;
    escapeInto(k, first.data(), first.size(), true);
    walkText(lowerBound(QByteArrayView(k.constData(), k.size())), visit);
    return true;
}

void ConfigFile::walkText(qsizetype s, const Walker &visit) const
{
    const char *p = m_text.constData();
    QByteArray keyScratch, valueScratch;
    for (bool more = true; more && s < m_text.size();) {
        const Line l = readLine(p, s);
        const QByteArrayView key = l.keyEscaped ? plainView(keyScratch, p + s, l.eq - s) : QByteArrayView(p + s, l.eq - s);
        const auto it = m_changed.isEmpty() ? m_changed.constEnd() : m_changed.constFind(quint32(s));
        if (it == m_changed.constEnd()) {
            // A line set aside is passed over.
            const qsizetype v = l.eq + 1;
            if (!isAside(quint32(s)))
                more = visit(key, l.valueEscaped ? plainView(valueScratch, p + v, l.end - v) : QByteArrayView(p + v, l.end - v));
        } else if (!it->removed) {
            valueScratch = it->value.toUtf8();
            more = visit(key, valueScratch);
        }
        s = l.end + 1;
    }
}

std::optional<QByteArrayView> ConfigFile::PlainLines(QByteArrayView from, QByteArrayView to) const
{
    if (!m_added.isEmpty())
        return std::nullopt;
    Bytes f, t;
    escapeInto(f, from.data(), from.size(), true);
    escapeInto(t, to.data(), to.size(), true);
    // to's lines lie from from's block on.
    qsizetype mark = -1;
    const qsizetype start = lowerBound(QByteArrayView(f.constData(), f.size()), &mark);
    const qsizetype end = std::max(start, lowerBound(QByteArrayView(t.constData(), t.size()), &mark));
    const QByteArrayView lines(m_text.constData() + start, end - start);
    if (memchr(lines.data(), '\\', size_t(lines.size())))
        return std::nullopt;
    // A line set aside or changed at or after start, before end.
    const auto within = [&](const std::vector<quint32> &starts) {
        const auto at = std::lower_bound(starts.cbegin(), starts.cend(), quint32(start));
        return at != starts.cend() && qsizetype(*at) < end;
    };
    if (!m_changed.isEmpty() && !m_changedOrder) {
        m_changedOrder.emplace(m_changed.keyBegin(), m_changed.keyEnd());
        std::sort(m_changedOrder->begin(), m_changedOrder->end());
    }
    if (within(m_aside) || (m_changedOrder && within(*m_changedOrder)))
        return std::nullopt;
    return lines;
}

bool ConfigFile::InText(QByteArrayView bytes) const
{
    const quintptr from = quintptr(m_text.constData()), at = quintptr(bytes.data());
    return at >= from && at + quintptr(bytes.size()) <= from + quintptr(m_text.size());
}
