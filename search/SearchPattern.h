#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVector>

// The search window's wildcard patterns. A pattern is prepared once (which
// finds every fault in it) and then matched against any number of texts; the
// whole text must fit the whole pattern. Characters are compared by their
// code (a surrogate pair is one character), so case counts unless the caller
// lower-cased both sides.
//
//   pattern  ::= item*
//   item     ::= '*'            any run of characters, line breaks included, also none
//              | '?'            any one character
//              | '#'            one ASCII digit 0-9 (no other script's digits)
//              | '[' list ']'   one character of the list; '[]' matches the empty text
//              | '[' '!' list ']'  one character not in the list ('[!]': any one character)
//              | other          that character itself; ']' outside a list is itself
//   list     ::= entry*
//   entry    ::= c '-' d        every code from c to d; c > d makes the pattern invalid
//              | c              '-' first or last, and '!' not first, stand for themselves
//
// There is no escape character: '[', '?', '#' and '*' are matched literally
// as [[], [?], [#] and [*]. A '[' with no ']' after it makes the pattern
// invalid.
//
// Matching resumes from the last '*' that was passed, with no recursion, so
// it takes at most (text length x pattern length) steps; a literal after a
// '*' is found by a forward scan rather than one step at a time.
class SearchPattern {
public:
    SearchPattern() = default;
    // Prepares pattern; false (with error() set) when it is invalid.
    bool prepare(QStringView pattern);
    bool valid() const { return m_valid; }
    QString error() const { return m_error; }
    bool matches(QStringView text) const;
    // A quick test on a text's UTF-8 bytes before matching: false only when
    // the text cannot match (lower-cased by QString::toLower first when
    // folded); true says nothing. It looks for the longest run of plain
    // characters the pattern holds (ASCII only and in either case when
    // folded).
    bool mayMatch(QByteArrayView utf8, bool folded) const;
    // The run mayMatch looks for: UTF-8, lower-cased ASCII when folded;
    // empty when the pattern holds none.
    QByteArrayView run(bool folded) const { return folded ? m_asciiRun : m_run; }
    // Where mayMatch's test first passes in utf8 from offset from on: the
    // start of the run, or (folded) of a character that lower-cases into
    // ASCII; -1 when nowhere. With no run, from itself. Lets a pass look for
    // the run through many texts held in one buffer.
    qsizetype find(QByteArrayView utf8, qsizetype from, bool folded) const;
    // True when the pattern is a star, plain characters and a star, and
    // utf8 holds those characters (ASCII in either case when folded): then
    // the text matches (lower-cased first when folded) without a closer look.
    bool surelyMatches(QByteArrayView utf8, bool folded) const;
    // surelyMatches for a text of which utf8 holds the run at offset at, as
    // find may have said: true only when the run itself stands there.
    bool surelyMatchesAt(QByteArrayView utf8, qsizetype at, bool folded) const;
    // Where in utf8, from offset from on, the next character starts that
    // QString::toLower turns into ASCII letters; -1 when none.
    static qsizetype nextLoweringIntoAscii(QByteArrayView utf8, qsizetype from);

private:
    enum Kind : quint8 { Star, Any, Digit, Literal, Set };
    struct Token {
        Kind kind;
        bool negate = false;
        char32_t ch = 0;   // Literal
        int first = 0;     // Set: ranges m_ranges[first .. first + count)
        int count = 0;
    };
    struct Range {
        char32_t lo, hi;
    };
    bool fits(const Token &t, char32_t c) const;

    QVector<Token> m_tokens;
    QByteArray m_run;        // the longest run of plain characters, as UTF-8
    QByteArray m_asciiRun;   // the longest run of plain ASCII characters, lower-cased
    bool m_allRun = false, m_allAsciiRun = false;   // star, that run, star: the whole pattern
    QVector<Range> m_ranges;
    bool m_valid = false;
    QString m_error;
};
