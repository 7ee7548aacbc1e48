#include <gtest/gtest.h>

#include "search/SearchPattern.h"

#include <QString>

namespace {

// A criterion as the search matches it: lower-cased with Match case off,
// wrapped in "*" on both sides.
struct Case {
    const char *criterion;
    bool matchCase;
    const char *value;
    int expect;   // 1 found, 0 not found, -1 the pattern is invalid
};

const Case kCases[] = {
    {"love", false, "Lovely Day", 1},
    {"love", false, "GLOVE", 1},
    {"love", false, "glove", 1},
    {"love", true, "Lovely Day", 0},
    {"love", true, "GLOVE", 0},
    {"love", true, "glove", 1},
    {"##", true, "Track 12", 1},
    {"##", true, "Track 7", 0},
    {"#", true, "Track \xd9\xa3", 0},   // an Arabic-Indic digit is no 0-9
    {"[!a-z]", true, "abc", 0},
    {"[!a-z]", true, "abc1", 1},
    {"[*]", true, "a*b", 1},
    {"[*]", true, "ab", 0},
    {"[[]", true, "x[y", 1},
    {"[[]", true, "xy", 0},
    {"]", true, "a]b", 1},
    {"a[]b", true, "xaby", 1},
    {"a[]b", true, "xacby", 0},
    {"[a-]", true, "x-y", 1},
    {"[a-]", true, "xay", 1},
    {"[a-]", true, "xby", 0},
    {"[-a]", true, "-", 1},
    {"[a!b]", true, "!", 1},
    {"[a!b]", true, "b", 1},
    {"[a!b]", true, "c", 0},
    {"a?c", true, "ac", 0},
    {"a?c", true, "abc", 1},
    {"first*second", true, "first line\r\nsecond line", 1},
    {"first?second", true, "first\r\nsecond", 0},
    {"first??second", true, "first\r\nsecond", 1},
    {"[Z-a]", true, "x_y", 1},
    {"[Z-a]", true, "xy", 0},
    {"[Z-a]", false, "x_y", -1},   // lower-cased it is [z-a], a descending range
    {"[abc", true, "abc", -1},
    {"a[", true, "a[", -1},
    {"[]]", true, "]", 1},         // "[]" then a "]" of its own
    {"[!]", true, "", 0},          // one character of any kind
    {"[!]", true, "q", 1},
    {"?", true, "\xf0\x9f\x8e\xb5", 1},   // a surrogate pair is one character
    {"x?y", true, "x\xf0\x9f\x8e\xb5y", 1},
    {"", true, "", 1},
    {"*", true, "", 1},
    {"a*a*b", true, "aaaa", 0},
    {"a*a*b", true, "aaab", 1},
    {"ab*ab", true, "xabyyabz", 1},
    {"a?b*b", true, "aabab", 1},
};

// The pattern the search makes of a criterion that is valid.
SearchPattern criterionPattern(const char *criterion, bool matchCase)
{
    QString c = QString::fromUtf8(criterion);
    if (!matchCase)
        c = c.toLower();
    SearchPattern p;
    EXPECT_TRUE(p.prepare(QStringLiteral("*") + c + QStringLiteral("*"))) << criterion;
    return p;
}

TEST(SearchPattern, CriteriaTable)
{
    for (const Case &c : kCases) {
        QString criterion = QString::fromUtf8(c.criterion);
        QString value = QString::fromUtf8(c.value);
        if (!c.matchCase) {
            criterion = criterion.toLower();
            value = value.toLower();
        }
        SearchPattern p;
        const bool ok = p.prepare(QStringLiteral("*") + criterion + QStringLiteral("*"));
        SCOPED_TRACE(std::string(c.criterion) + " in " + c.value + (c.matchCase ? " (case)" : ""));
        if (c.expect < 0) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(p.error().isEmpty());
            continue;
        }
        ASSERT_TRUE(ok) << p.error().toStdString();
        EXPECT_EQ(p.matches(value), c.expect == 1);
    }
}

TEST(SearchPattern, WholeValueMustFit)
{
    const struct {
        const char *pattern, *value;
        bool expect;
    } cases[] = {
        {"abc", "abc", true},     {"abc", "abcd", false},  {"ab?", "abc", true},  {"a*", "abc", true},
        {"*c", "abc", true},      {"*b", "abc", false},    {"#*#", "1x2", true},  {"#*#", "1x", false},
        {"[a-c][!a-c]", "cd", true}, {"[a-c][!a-c]", "cc", false},
    };
    for (const auto &c : cases) {
        SearchPattern p;
        ASSERT_TRUE(p.prepare(QString::fromUtf8(c.pattern)));
        EXPECT_EQ(p.matches(QString::fromUtf8(c.value)), c.expect) << c.pattern << " / " << c.value;
    }
}

// Stars over a long text without the wanted letter: the answer comes (the
// benchmark measures how fast), and it is right.
TEST(SearchPattern, ManyStarsOverLongText)
{
    SearchPattern p;
    ASSERT_TRUE(p.prepare(u"*a*a*a*a*a*a*a*a*b*"));
    const QString text(65536, u'a');
    EXPECT_FALSE(p.matches(text));
    EXPECT_TRUE(p.matches(text + u'b'));
    EXPECT_FALSE(p.matches(QString(7, u'a') + u'b'));
}

// The quick byte test gives way to the full match wherever the full match
// finds the criterion: leading plain text before a "#" or a list, match case
// on and off, letters whose lower case is longer, and the two characters
// that lower-case into ASCII letters. found: the full match's answer;
// passes: the quick test's.
TEST(SearchPattern, QuickTestOnBytes)
{
    const struct {
        const char *criterion;
        bool matchCase;
        const char *value;
        bool found, passes;
    } cases[] = {
        {"title #", false, "Track TITLE 7", true, true},
        {"title #", false, "Track title x", false, true},
        {"title #", false, "Track titel 7", false, false},
        {"ab[cd]", true, "xabdy", true, true},
        {"ab[cd]", true, "xAbdy", false, false},
        {"ab[cd]", false, "xAbdy", true, true},
        {"Love", true, "Lovely", true, true},
        {"Love", true, "lovely", false, false},
        {"love", false, "LOVELY", true, true},
        {"\xc3\x84rger", true, "\xc3\x84rger", true, true},     // plain non-ASCII text, case on
        {"\xc3\x84rger", true, "\xc3\xa4rger", false, false},
        {"\xc3\x84rger", false, "\xc3\x84RGER", true, true},    // case off: only "rger" is tested on bytes
        {"ki", false, "\xe2\x84\xaaing", true, true},           // KELVIN SIGN lower-cases to "k"
        {"ki", false, "\xe2\x84\xaaong", false, true},
        {"xi", false, "X\xc4\xb0Y", true, true},                // I WITH DOT ABOVE: "i" and a combining dot
        {"i\xcc\x87y", false, "X\xc4\xb0Y", true, true},
        {"strasse", false, "STRA\xe1\xba\x9e" "E", false, false}, // CAPITAL SHARP S lower-cases to one letter
        {"stra\xc3\x9f" "e", false, "STRA\xe1\xba\x9e" "E", true, true},
        {"#", false, "", false, true},                          // nothing plain to look for
        {"", false, "", true, true},
    };
    for (const auto &c : cases) {
        const QString value = QString::fromUtf8(c.value);
        const SearchPattern p = criterionPattern(c.criterion, c.matchCase);
        SCOPED_TRACE(std::string(c.criterion) + " in " + c.value + (c.matchCase ? " (case)" : ""));
        EXPECT_EQ(p.matches(c.matchCase ? value : value.toLower()), c.found);
        EXPECT_EQ(p.mayMatch(value.toUtf8(), !c.matchCase), c.passes);
    }
}

// The quick test with case off relies on this: QString::toLower turns no
// character outside ASCII into ASCII but these two.
TEST(SearchPattern, OnlyTwoCharactersLowerCaseIntoAscii)
{
    QList<char32_t> intoAscii;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString lower = QString::fromUcs4(&c, 1).toLower();
        for (const QChar ch : lower)
            if (ch.unicode() < 0x80) {
                intoAscii << c;
                break;
            }
    }
    EXPECT_EQ(intoAscii, (QList<char32_t>{0x130, 0x212A}));
}

// find looks through many values held in one buffer: the run at every
// offset from the blocks it tests at once, up to the last byte; in either
// case only when folded; the two characters that lower-case into ASCII
// letters count as found.
TEST(SearchPattern, FindInOneBuffer)
{
    for (const char *criterion : {"abc", "a"}) {
        SearchPattern p;
        ASSERT_TRUE(p.prepare(QStringLiteral("*%1*").arg(QLatin1String(criterion))));
        const QByteArray run(criterion);
        for (qsizetype at = 0; at + run.size() <= 100; ++at) {
            SCOPED_TRACE(std::string(criterion) + " at " + std::to_string(at));
            QByteArray text(100, 'x');
            text.replace(at, run.size(), run.toUpper());
            EXPECT_EQ(p.find(text, 0, true), at);
            EXPECT_EQ(p.find(text, at, true), at);
            EXPECT_EQ(p.find(text, at + 1, true), -1);
            EXPECT_EQ(p.find(text, 0, false), -1);
            text.replace(at, run.size(), run);
            EXPECT_EQ(p.find(text, 0, false), at);
        }
    }
    SearchPattern k;
    ASSERT_TRUE(k.prepare(u"*king*"));
    for (qsizetype at = 0; at + 3 <= 70; ++at) {
        QByteArray text(70, 'x');
        text.replace(at, 3, "\xE2\x84\xAA");
        EXPECT_EQ(k.find(text, 0, true), at) << at;
        EXPECT_EQ(k.find(text, 0, false), -1) << at;
    }
}

// A criterion of plain text alone is decided by the bytes holding it; any
// other criterion, or bytes that do not hold the text as it stands, leave it
// to the full match. Whatever is decided so, the full match finds too.
TEST(SearchPattern, PlainTextAloneDecides)
{
    const struct {
        const char *criterion;
        bool matchCase;
        const char *value;
        bool decided;
    } cases[] = {
        {"love", false, "LOVELY", true},
        {"love", true, "Lovely", false},
        {"Love", true, "Lovely", true},
        {"lo#", false, "lo7", false},
        {"lo[v]e", false, "love", false},
        {"lo*e", false, "love", false},
        {"\xc3\x84rger", false, "\xc3\x84rger", false},   // not ASCII: lower-casing decides
        {"\xc3\x84rger", true, "x\xc3\x84rgerx", true},
        {"ki", false, "\xe2\x84\xaaing", false},           // KELVIN SIGN: the full match finds it
        {"rger", false, "\xc3\x84RGER", true},
    };
    for (const auto &c : cases) {
        const QString value = QString::fromUtf8(c.value);
        const SearchPattern p = criterionPattern(c.criterion, c.matchCase);
        SCOPED_TRACE(std::string(c.criterion) + " in " + c.value + (c.matchCase ? " (case)" : ""));
        EXPECT_EQ(p.surelyMatches(value.toUtf8(), !c.matchCase), c.decided);
        if (c.decided) {
            EXPECT_TRUE(p.matches(c.matchCase ? value : value.toLower()));
        }
    }
}

} // namespace
