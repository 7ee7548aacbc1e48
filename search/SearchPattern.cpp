#include "search/SearchPattern.h"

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

bool containsAsciiFolded(QByteArrayView hay, QByteArrayView needle)
{
    const qsizetype n = needle.size();
    const uchar *h = reinterpret_cast<const uchar *>(hay.data());
    const uchar *k = reinterpret_cast<const uchar *>(needle.data());
    const uchar first = k[0], firstUp = first >= 'a' && first <= 'z' ? uchar(first & ~0x20) : first;
    for (qsizetype i = 0, last = hay.size() - n; i <= last; ++i) {
        if (h[i] != first && h[i] != firstUp)
            continue;
        qsizetype j = 1;
        while (j < n && asciiLower(h[i + j]) == k[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

bool hasHighBytes(QByteArrayView b)
{
    for (const char c : b)
        if (uchar(c) >= 0x80)
            return true;
    return false;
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
    // The longest runs of plain characters, for mayMatch.
    QString run, asciiRun;
    QString cur, curAscii;
    for (const Token &t : std::as_const(m_tokens)) {
        const bool plain = t.kind == Literal && !(t.ch >= 0xD800 && t.ch <= 0xDFFF);
        if (plain) {
            cur += QString::fromUcs4(&t.ch, 1);
        } else {
            cur.clear();
        }
        if (plain && t.ch < 0x80) {
            curAscii += QChar(char16_t(t.ch)).toLower();
        } else {
            curAscii.clear();
        }
        if (cur.size() > run.size())
            run = cur;
        if (curAscii.size() > asciiRun.size())
            asciiRun = curAscii;
    }
    m_run = run.toUtf8();
    m_asciiRun = asciiRun.toLatin1();
    m_valid = true;
    return true;
}

bool SearchPattern::mayMatch(QByteArrayView utf8, bool folded) const
{
    if (!m_valid)
        return false;
    if (!folded)
        return m_run.isEmpty() || utf8.indexOf(m_run) >= 0;
    if (m_asciiRun.isEmpty() || containsAsciiFolded(utf8, m_asciiRun))
        return true;
    // Only these two non-ASCII characters lower-case into ASCII letters.
    return hasHighBytes(utf8) && (utf8.indexOf(QByteArrayView(kKelvin)) >= 0 || utf8.indexOf(QByteArrayView(kDottedI)) >= 0);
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
