/*
 * Checks fmt's text forms. Counts are grouped with the default locale's separator and read back
 * leniently, even under other locales. Time stamps have one fixed form whatever the locale.
 * Captions are cut to fmt::kCaptionLength between whole characters. LocaleScope sets a known
 * default locale for part of a test and restores the previous one, so no case depends on the
 * locale a test was started under.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

namespace {

// Sets the default locale for one test and puts the old one back.
class LocaleScope {
public:
    // m_old is taken before setDefault, so the destructor puts back the locale that was in force.
    // Scopes nest: the per-iteration scope at 356 restores the test's locale before the next
    // iteration sets its own.
    explicit LocaleScope(const QLocale &l) : m_old(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

} // namespace

TEST(Format, CountGroupsThousands)
{
    const struct {
        QLocale::Language lang;
        QLocale::Territory territory;
    } locales[] = {
        {QLocale::C, QLocale::AnyTerritory},          // ","
        {QLocale::English, QLocale::UnitedStates},    // ","
        {QLocale::German, QLocale::Germany},          // "."
        {QLocale::NorwegianBokmal, QLocale::Norway},  // a non-breaking space
    };
    for (const auto &loc : locales) {
        LocaleScope scope(QLocale(loc.lang, loc.territory));
        QString sep = QLocale().groupSeparator();
        // Under the C locale the expected texts use ",", whatever its own group separator reports.
        if (loc.lang == QLocale::C)
            sep = QStringLiteral(",");
        // An empty separator would turn every expected text into bare digits and hide a count
        // written without grouping.
        ASSERT_FALSE(sep.isEmpty());
        const QString name = QLocale().name();
        const struct {
            qint64 n;
            const char *digits; // with "," for the separator
        } cases[] = {{0, "0"},         {7, "7"},           {999, "999"},       {1000, "1,000"},
                     {1234, "1,234"},  {12345, "12,345"},  {999999, "999,999"}, {1000000, "1,000,000"},
                     {-1234, "-1,234"}, {-5, "-5"},
                     {Q_INT64_C(9223372036854775807), "9,223,372,036,854,775,807"},
                     {-Q_INT64_C(9223372036854775807) - 1, "-9,223,372,036,854,775,808"}};
        for (const auto &c : cases) {
            // The expected text is the digit string with each "," replaced. For 1234 under German,
            // "1,234" becomes "1.234".
            const QString expected = QString::fromLatin1(c.digits).replace(u',', sep);
            EXPECT_EQ(fmt::count(c.n), expected) << name.toStdString() << " " << c.n;
            // Every written count must read back to itself under the same locale, including both
            // 64-bit extremes.
            EXPECT_EQ(fmt::parseCount(fmt::count(c.n)), c.n) << name.toStdString() << " " << c.n;
        }
    }
    {
        // Literal spellings, independent of the groupSeparator lookup above, so a wrong lookup
        // cannot make both sides of the check agree.
        LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(fmt::count(1234), QStringLiteral("1.234"));
    }
    {
        LocaleScope scope(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        EXPECT_EQ(fmt::count(1234), QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("234"));
    }
    LocaleScope scope(QLocale::c());
    EXPECT_EQ(fmt::count(1234), QStringLiteral("1,234"));
}

// The cases show the reading rules. Leading white space and one sign are skipped. Grouping marks
// are taken only between groups of exactly three digits, so "12，34" reads 12 and "1234，567" reads
// 1234. Reading stops at the first character that breaks the shape: "1-234" and "1x234" read 1,
// and so does "1，234" followed by a different mark. Text with no digits reads 0. Out-of-range
// values clamp to the 64-bit limits.
TEST(Format, ParseCountIsLenient)
{
    const struct {
        QString text;
        qint64 value;
    } cases[] = {
        {QStringLiteral("1,234"), 1234},
        {QStringLiteral("1.234"), 1234},
        {QStringLiteral("1 234"), 1234},
        {QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("234"), 1234},
        {QStringLiteral("1") + QChar(0x202F) + QStringLiteral("234"), 1234},
        {QStringLiteral("1'234'567"), 1234567},
        {QStringLiteral(" 12abc"), 12},
        {QStringLiteral("\t42"), 42},
        {QStringLiteral("[NOT FOUND]"), 0},
        {QString(), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("-5"), -5},
        {QStringLiteral("+5"), 5},
        {QStringLiteral("-1,234"), -1234},
        {QStringLiteral("007"), 7},
        {QStringLiteral("12-3"), 12},
        {QStringLiteral("1") + QChar(0x2019) + QStringLiteral("234"), 1234},         // de_CH
        {QStringLiteral("1") + QChar(0x2E41) + QStringLiteral("234"), 1234},         // ff-Adlam
        // A mark no locale groups with still reads in the written shape, and only there.
        {QStringLiteral("1") + QChar(0xFF0C) + QStringLiteral("234") + QChar(0xFF0C) + QStringLiteral("567"), 1234567},
        {QStringLiteral("1") + QChar(0xFFFD) + QStringLiteral("000"), 1000},
        {QStringLiteral("12") + QChar(0xFF0C) + QStringLiteral("34"), 12},
        {QStringLiteral("1") + QChar(0xFF0C) + QStringLiteral("234") + QChar(0xFFFD) + QStringLiteral("567"), 1},
        {QStringLiteral("1234") + QChar(0xFF0C) + QStringLiteral("567"), 1234},
        {QStringLiteral("1-234"), 1},
        {QStringLiteral("1x234"), 1},
        {QStringLiteral("99999999999999999999999"), Q_INT64_C(9223372036854775807)},
        {QStringLiteral("-99999999999999999999999"), -Q_INT64_C(9223372036854775807) - 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fmt::parseCount(c.text), c.value) << c.text.toStdString();
}

// Writes 0, 999, 1000 and 2147483647 under every locale Qt knows, then reads every one of those
// texts back under every locale. A count written anywhere must read back to the same number
// wherever it is read.
TEST(Format, ACountWrittenUnderAnyLocaleReadsBackUnderAnyLocale)
{
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_FALSE(locales.isEmpty());
    struct Written {
        QString locale;
        qint64 n;
        QString text;
    };
    std::vector<Written> written;
    for (const QLocale &l : locales) {
        LocaleScope scope(l);
        for (qint64 n : {Q_INT64_C(0), Q_INT64_C(999), Q_INT64_C(1000), Q_INT64_C(2147483647)})
            written.push_back({l.name(), n, fmt::count(n)});
    }
    // Each text that reads wrong is named once, with the first locale it reads wrong under.
    QStringList wrong;
    // named[i] marks a text already reported. Without it, one bad text would be listed once for
    // every locale it misreads under.
    std::vector<bool> named(written.size(), false);
    for (const QLocale &l : locales) {
        LocaleScope scope(l);
        for (size_t i = 0; i < written.size(); ++i) {
            const Written &w = written[i];
            if (named[i] || fmt::parseCount(w.text) == w.n)
                continue;
            named[i] = true;
            wrong << QStringLiteral("%1 written under %2 reads %3 under %4")
                         .arg(w.text, w.locale)
                         .arg(fmt::parseCount(w.text))
                         .arg(l.name());
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

TEST(Format, TimeStampForm)
{
    // Single-digit fields are padded to two digits: 9:05:02 becomes "09:05:02", and the month 3
    // becomes "03".
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 2));
    EXPECT_EQ(fmt::timeStamp(t), QStringLiteral("2024/03/07 09:05:02"));
    EXPECT_EQ(fmt::timeStamp(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))), QStringLiteral("1999/12/31 23:59:59"));
    {
        // The form does not follow the locale.
        LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(fmt::timeStamp(t), QStringLiteral("2024/03/07 09:05:02"));
    }
    const QRegularExpression form(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    // fmt::now is called twice, but only its shape is checked, so the two calls need not give the
    // same time.
    EXPECT_TRUE(form.match(fmt::now()).hasMatch()) << fmt::now().toStdString();
}

// Captions made of stored text are cut between characters, never inside a
// surrogate pair or before a combining mark, and end in an ellipsis.
TEST(Format, ShortCaptionCutsBetweenCharacters)
{
    // L counts UTF-16 units, which is what the size check at 503 compares against.
    const qsizetype L = fmt::kCaptionLength;
    const QString a(L, u'a');
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");   // one character, two UTF-16 units
    const QString accented = QStringLiteral("e\u0301");          // e and a combining acute
    const QString ellipsis(QChar(0x2026));
    // Worked lengths. "one over" has L+1 units and keeps L-1 plus the ellipsis, L units in all. A
    // clef starting at unit L-2 would need L+1 units with the ellipsis, so it is dropped. A clef
    // starting at L-3 fits exactly. An "e" at L-2 is dropped too, because keeping it would cut off
    // its combining mark.
    const struct {
        const char *name;
        QString text;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("Title"), QStringLiteral("Title")},
        {"empty", QString(), QString()},
        {"exactly the length", a, a},
        {"one over", a + u'b', a.left(L - 1) + ellipsis},
        {"megabytes", QString(3 * 1024 * 1024, u'x'), QString(L - 1, u'x') + ellipsis},
        {"a surrogate pair across the cut", a.left(L - 2) + clef + QStringLiteral("zz"), a.left(L - 2) + ellipsis},
        {"a surrogate pair just before it", a.left(L - 3) + clef + QStringLiteral("zz"), a.left(L - 3) + clef + ellipsis},
        {"a combining mark after the cut", a.left(L - 2) + accented + QStringLiteral("zz"), a.left(L - 2) + ellipsis},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = fmt::shortCaption(c.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), L);
    }
}
