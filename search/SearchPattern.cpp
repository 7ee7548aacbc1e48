#include "search/SearchPattern.h"

#include <algorithm>
#include <cstring>
#include <string_view>


namespace {

// The character at i and how many code units it takes.
inline char32_t charAt(QStringView s, qsizetype i, qsizetype &len)
{
    const char16_t h = s[i].unicode();
    if (QChar::isHighSurrogate(h) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
        len = 2;
        return QChar::surrogateToUcs4(h, s[i + 1].unicode());
    }
    len = 1;
    return h;
}

// The bytes of every character that QString::toLower turns into ASCII
// letters: KELVIN SIGN (to "k") and LATIN CAPITAL LETTER I WITH DOT ABOVE
// (to "i" and a combining dot). No other character lower-cases to ASCII.
constexpr char kKelvin[] = "\xE2\x84\xAA";
constexpr char kDottedI[] = "\xC4\xB0";

inline uchar asciiLower(uchar c) { return c >= 'A' && c <= 'Z' ? uchar(c | 0x20) : c; }

// True when needle stands at h + i (ASCII letters of h in either case when
// folded, needle then lower-case), or, with special, when one of the two
// characters above starts there.
inline bool foundAt(const uchar *h, qsizetype size, qsizetype i, QByteArrayView needle, bool folded, bool special)
{
    const uchar *k = reinterpret_cast<const uchar *>(needle.data());
    const qsizetype n = needle.size();
    if (i + n <= size) {
        qsizetype j = 0;
        if (folded)
            while (j < n && asciiLower(h[i + j]) == k[j])
                ++j;
        else
            while (j < n && h[i + j] == k[j])
                ++j;
        if (j == n)
            return true;
    }
    if (!special || h[i] < 0x80)
        return false;
    const auto at = [&](const char *c, qsizetype len) { return i + len <= size && memcmp(h + i, c, size_t(len)) == 0; };
    return at(kKelvin, 3) || at(kDottedI, 2);
}

#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define RV_BLOCK_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RV_BLOCK_CLONES
#endif

// The blocks of 32 bytes from i on, each testing the first and last byte of
// needle at every offset (OR 0x20 on both sides when folded: a superset of
// either case) and, with special, every high byte; the first offset where
// foundAt holds, else -1 with i at the first offset not tested. Written once
// for the compiler's vectors; AVX2 does a block in one step where there is.
RV_BLOCK_CLONES qsizetype blocks(const uchar *h, qsizetype size, qsizetype &i, QByteArrayView needle, bool folded,
                                 bool special)
{
    using Block = uchar __attribute__((vector_size(32)));
    using Words = quint64 __attribute__((vector_size(32)));
    const qsizetype n = needle.size();
    const uchar fold = folded ? 0x20 : 0;
    const uchar first = uchar(needle[0]) | fold, last = uchar(needle[n - 1]) | fold;
    const uchar high = special ? 0x80 : 0;
    for (; i + n - 1 + 32 <= size; i += 32) {
        Block a, b;
        memcpy(&a, h + i, sizeof a);
        memcpy(&b, h + i + n - 1, sizeof b);
        const Block hit = Block(((a | fold) == first) & ((b | fold) == last)) | (a & high);
        const Words w = Words(hit);
        if ((w[0] | w[1] | w[2] | w[3]) == 0)
            continue;
        for (int k = 0; k < 32; ++k)
            if (hit[k] && foundAt(h, size, i + k, needle, folded, special))
                return i + k;
    }
    return -1;
}

// The first i >= from where foundAt holds; -1 when none.
qsizetype findRun(QByteArrayView hay, qsizetype from, QByteArrayView needle, bool folded, bool special)
{
    const uchar *h = reinterpret_cast<const uchar *>(hay.data());
    const qsizetype size = hay.size();
    qsizetype i = from;
    if (const qsizetype at = blocks(h, size, i, needle, folded, special); at >= 0)
        return at;
    for (; i < size; ++i)
        if (foundAt(h, size, i, needle, folded, special))
            return i;
    return -1;
}

} // namespace

bool SearchPattern::prepare(QStringView p)
{
    m_tokens.clear();
    m_ranges.clear();
    m_error.clear();
    m_valid = false;
    qsizetype i = 0, len = 0;
    const qsizetype n = p.size();
    while (i < n) {
        const char32_t c = charAt(p, i, len);
        i += len;
        switch (c) {
        case U'*':
            // "**" is one star.
            if (m_tokens.isEmpty() || m_tokens.back().kind != Star)
                m_tokens.push_back({Star});
            break;
        case U'?':
            m_tokens.push_back({Any});
            break;
        case U'#':
            m_tokens.push_back({Digit});
            break;
        case U'[': {
            Token t{Set};
            t.first = int(m_ranges.size());
            bool closed = false;
            bool start = true;
            QVector<char32_t> list;
            while (i < n) {
                qsizetype l = 0;
                const char32_t d = charAt(p, i, l);
                i += l;
                if (d == U']') {
                    closed = true;
                    break;
                }
                if (start && d == U'!' && !t.negate && list.isEmpty()) {
                    t.negate = true;
                    continue;
                }
                start = false;
                list.push_back(d);
            }
            if (!closed) {
                m_error = QStringLiteral("Unclosed \"[\" in the pattern");
                return false;
            }
            // Entries: "c-d" is a range when "-" stands between two
            // characters of the list; at either end it is itself.
            for (qsizetype k = 0; k < list.size(); ++k) {
                if (k + 2 < list.size() && list[k + 1] == U'-') {
                    if (list[k] > list[k + 2]) {
                        m_error = QStringLiteral("Range in descending order in the pattern");
                        return false;
                    }
                    m_ranges.push_back({list[k], list[k + 2]});
                    k += 2;
                } else {
                    m_ranges.push_back({list[k], list[k]});
                }
            }
            t.count = int(m_ranges.size()) - t.first;
            // "[]" matches the empty text: it adds nothing to match.
            if (t.count == 0 && !t.negate)
                break;
            m_tokens.push_back(t);
            break;
        }
        default: {
            Token t{Literal};
            t.ch = c;
            m_tokens.push_back(t);
            break;
        }
        }
    }
    // The longest runs of plain characters, for mayMatch, and how many
    // tokens each stands for.
    QString run, asciiRun;
    QString cur, curAscii;
    qsizetype runTokens = 0, asciiRunTokens = 0, curTokens = 0, curAsciiTokens = 0;
    for (const Token &t : std::as_const(m_tokens)) {
        const bool plain = t.kind == Literal && !(t.ch >= 0xD800 && t.ch <= 0xDFFF);
        if (plain) {
            cur += QString::fromUcs4(&t.ch, 1);
            ++curTokens;
        } else {
            cur.clear();
            curTokens = 0;
        }
        if (plain && t.ch < 0x80) {
            curAscii += QChar(char16_t(t.ch)).toLower();
            ++curAsciiTokens;
        } else {
            curAscii.clear();
            curAsciiTokens = 0;
        }
        if (cur.size() > run.size()) {
            run = cur;
            runTokens = curTokens;
        }
        if (curAscii.size() > asciiRun.size()) {
            asciiRun = curAscii;
            asciiRunTokens = curAsciiTokens;
        }
    }
    m_run = run.toUtf8();
    m_asciiRun = asciiRun.toLatin1();
    const qsizetype inner = m_tokens.size() - 2;
    const bool starred = inner > 0 && m_tokens.front().kind == Star && m_tokens.back().kind == Star;
    m_allRun = starred && runTokens == inner;
    m_allAsciiRun = starred && asciiRunTokens == inner;
    m_valid = true;
    return true;
}

bool SearchPattern::mayMatch(QByteArrayView utf8, bool folded) const { return find(utf8, 0, folded) >= 0; }

qsizetype SearchPattern::find(QByteArrayView utf8, qsizetype from, bool folded) const
{
    if (!m_valid || from > utf8.size())
        return -1;
    const QByteArrayView needle = run(folded);
    if (needle.isEmpty())
        return from;
    // Only these two non-ASCII characters lower-case into ASCII letters.
    return findRun(utf8, from, needle, folded, folded);
}

bool SearchPattern::surelyMatches(QByteArrayView utf8, bool folded) const
{
    if (!m_valid || !(folded ? m_allAsciiRun : m_allRun))
        return false;
    // ASCII bytes are whole characters, and lower-casing keeps a run of
    // them together whatever it does to the characters around it.
    return findRun(utf8, 0, run(folded), folded, false) >= 0;
}

bool SearchPattern::surelyMatchesAt(QByteArrayView utf8, qsizetype at, bool folded) const
{
    if (!m_valid || !(folded ? m_allAsciiRun : m_allRun) || at < 0)
        return false;
    return foundAt(reinterpret_cast<const uchar *>(utf8.data()), utf8.size(), at, run(folded), folded, false);
}

qsizetype SearchPattern::nextLoweringIntoAscii(QByteArrayView utf8, qsizetype from)
{
    const std::string_view text(utf8.data(), size_t(utf8.size()));
    const size_t k = text.find(kKelvin, size_t(from)), i = text.find(kDottedI, size_t(from));
    const size_t first = std::min(k, i);
    return first == std::string_view::npos ? -1 : qsizetype(first);
}

bool SearchPattern::fits(const Token &t, char32_t c) const
{
    switch (t.kind) {
    case Any:
        return true;
    case Digit:
        return c >= U'0' && c <= U'9';
    case Literal:
        return c == t.ch;
    case Set: {
        bool in = false;
        for (int k = t.first; k < t.first + t.count && !in; ++k)
            in = c >= m_ranges[k].lo && c <= m_ranges[k].hi;
        return in != t.negate;
    }
    case Star:
        break;
    }
    return false;
}

bool SearchPattern::matches(QStringView text) const
{
    if (!m_valid)
        return false;
    const qsizetype n = text.size();
    const int m = int(m_tokens.size());
    qsizetype ti = 0, len = 0;
    int pi = 0;
    int starP = -1;
    qsizetype starT = 0;

    // Moves starT to the next place where the token after the star can
    // start; false when it can start nowhere from there on.
    auto seek = [&]() -> bool {
        if (starP + 1 >= m)
            return true;
        const Token &next = m_tokens[starP + 1];
        if (next.kind != Literal || next.ch > 0xFFFF || QChar::isSurrogate(next.ch))
            return true;
        const qsizetype at = text.indexOf(QChar(char16_t(next.ch)), starT);
        if (at < 0)
            return false;
        starT = at;
        return true;
    };

    while (true) {
        if (pi < m && m_tokens[pi].kind == Star) {
            starP = pi++;
            starT = ti;
            if (!seek())
                return false;
            ti = starT;
            continue;
        }
        if (ti >= n)
            break;
        if (pi < m) {
            const char32_t c = charAt(text, ti, len);
            if (fits(m_tokens[pi], c)) {
                ti += len;
                ++pi;
                continue;
            }
        }
        // No fit here: the last star takes one more character.
        if (starP < 0)
            return false;
        charAt(text, starT, len);
        starT += len;
        if (starT > n || !seek())
            return false;
        ti = starT;
        pi = starP + 1;
    }
    while (pi < m && m_tokens[pi].kind == Star)
        ++pi;
    return pi == m;
}
