#include "catalogue/store/ConfigFile.h"
#include "platform/Errors.h"

#include "support/Headless.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// The values and keys the store's text form has to carry unchanged.
const QMap<QString, QString> &trickyStore()
{
    static const QMap<QString, QString> m{
        {QStringLiteral("Empty"), QString()},
        {QStringLiteral("Bar"), QStringLiteral("|")},
        {QStringLiteral("BC12"), QStringLiteral("{1_2}{1_12}")},
        {QStringLiteral("Blanks"), QStringLiteral("  two  blanks  ")},
        {QStringLiteral("NonAscii"), QString::fromUtf8("Motörhead – Ωmega 東京 🎵")},
        {QStringLiteral("Backslash"), QStringLiteral("C:\\Music\\a.mp3\\")},
        {QStringLiteral("EscLike"), QStringLiteral("\\n is not a line feed, \\\\ nor \\r")},
        {QStringLiteral("Lines"), QStringLiteral("one\ntwo\r\nthree\r")},
        {QStringLiteral("Equals"), QStringLiteral("a=b==c=")},
        {QStringLiteral("1Track12"), QStringLiteral("track twelve")},
        {QStringLiteral("File1"), QStringLiteral("/tmp/x")},
        {QStringLiteral("File10"), QStringLiteral("/tmp/y")},
        {QStringLiteral("key=with=equals"), QStringLiteral("v")},
        {QStringLiteral("=lead"), QStringLiteral("=")},
        {QStringLiteral("back\\slash\\"), QStringLiteral("k")},
        {QStringLiteral("line\nkey"), QStringLiteral("k2")},
        {QString::fromUtf8("Schlüssel"), QStringLiteral("ü")},
        {QString(), QStringLiteral("empty key")},
        {QStringLiteral("Nul"), QString(QChar(0)) + QStringLiteral("after nul")},
        {QStringLiteral("Tab"), QStringLiteral("\tx\t")},
    };
    return m;
}

void fill(ConfigFile &cf, const QMap<QString, QString> &m)
{
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        cf.SetValue(it.key(), it.value());
}

void expectHolds(const ConfigFile &cf, const QMap<QString, QString> &m)
{
    EXPECT_EQ(cf.Count(), m.size());
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        EXPECT_TRUE(cf.Contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(cf.GetValue(it.key()), it.value()) << it.key().toStdString();
    }
}

} // namespace

TEST(ConfigFile, MissingKeyReadsNotFound)
{
    ConfigFile cf;
    EXPECT_EQ(cf.GetValue(QStringLiteral("Title")), QStringLiteral("[NOT FOUND]"));
    cf.SetValue(QStringLiteral("Title"), QStringLiteral("x"));
    cf.DeleteKey(QStringLiteral("Title"));
    cf.DeleteKey(QStringLiteral("Title")); // absent: harmless
    EXPECT_EQ(cf.GetValue(QStringLiteral("Title")), QStringLiteral("[NOT FOUND]"));
    cf.SetValue(QStringLiteral("N"), qint64(-42));
    EXPECT_EQ(cf.GetValue(QStringLiteral("N")), QStringLiteral("-42"));
    cf.SetValue(QStringLiteral("N"), QStringLiteral("replaced"));
    EXPECT_EQ(cf.GetValue(QStringLiteral("N")), QStringLiteral("replaced"));
    cf.ClearAll();
    EXPECT_EQ(cf.Count(), 0);
}

TEST(ConfigFile, TextRoundTripKeepsTrickyKeysAndValues)
{
    ConfigFile cf;
    fill(cf, trickyStore());
    const QByteArray text = cf.GetText();
    cf.ClearAll();
    cf.LoadText(text);
    expectHolds(cf, trickyStore());
    EXPECT_EQ(cf.GetText(), text);
}

TEST(ConfigFile, TextFormIsOneEscapedLinePerKeyInByteOrder)
{
    ConfigFile cf;
    cf.SetValue(QStringLiteral("b"), QStringLiteral("x\\y\nz\r"));
    cf.SetValue(QStringLiteral("a=1"), QString());
    cf.SetValue(QString::fromUtf8("é"), QStringLiteral("2"));
    cf.SetValue(QStringLiteral("B"), QStringLiteral("3"));
    // "B" (0x42) < "a" (0x61) < "b" < "é" (0xC3 0xA9): bytes, not locale.
    EXPECT_EQ(cf.GetText(), QByteArray("B=3\na\\=1=\nb=x\\\\y\\nz\\r\n\xC3\xA9=2\n"));
    EXPECT_EQ(ConfigFile().GetText(), QByteArray());
    ConfigFile empty;
    empty.SetValue(QStringLiteral("k"), QStringLiteral("v"));
    empty.LoadText(QByteArray());
    EXPECT_EQ(empty.Count(), 0);
}

TEST(ConfigFile, SameStoreGivesSameBytesInAnyInsertionOrder)
{
    QVector<std::pair<QString, QString>> items;
    for (int i = 0; i < 2000; ++i)
        items.push_back({QStringLiteral("Key%1").arg(i), QStringLiteral("value %1").arg(i * 7)});
    for (auto it = trickyStore().constBegin(); it != trickyStore().constEnd(); ++it)
        items.push_back({it.key(), it.value()});

    ConfigFile first;
    for (const auto &[k, v] : items)
        first.SetValue(k, v);
    const QByteArray expected = first.GetText();

    std::mt19937 rng(7);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(items.begin(), items.end(), rng);
        ConfigFile cf;
        cf.SetValue(QStringLiteral("gone"), QStringLiteral("deleted again"));
        for (const auto &[k, v] : items)
            cf.SetValue(k, v);
        cf.DeleteKey(QStringLiteral("gone"));
        EXPECT_EQ(cf.GetText(), expected) << round;
    }
}

TEST(ConfigFile, DamagedTextRaisesAndLeavesTheStore)
{
    const struct {
        const char *what;
        QByteArray text;
    } cases[] = {
        {"no =", QByteArray("a=1\nnoequals\n")},
        {"only an escaped =", QByteArray("a\\=1\n")},
        {"bad escape", QByteArray("a=\\x\n")},
        {"escaped = in a value", QByteArray("a=\\=\n")},
        {"escape at the end", QByteArray("a=abc\\\n")},
        {"raw carriage return", QByteArray("a=1\r\n")},
        {"invalid UTF-8 in a value", QByteArray("a=\xC3\x28\n")},
        {"invalid UTF-8 in a key", QByteArray("\xFF=1\n")},
        {"cut UTF-8 sequence", QByteArray("a=\xE6\x9D\n")},
        {"missing final line end", QByteArray("a=1\nb=2")},
        {"duplicate key", QByteArray("a=1\nb=2\na=3\n")},
        {"empty line", QByteArray("a=1\n\nb=2\n")},
        {"binary", QByteArray("\x00\x01\x02\x03", 4)},
    };
    for (const auto &c : cases) {
        ConfigFile cf;
        cf.SetValue(QStringLiteral("Keep"), QStringLiteral("me"));
        const QByteArray before = cf.GetText();
        try {
            cf.LoadText(c.text);
            ADD_FAILURE() << "no error for: " << c.what;
        } catch (const RvError &e) {
            EXPECT_EQ(e.number(), RvError::BadFileFormat) << c.what;
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_EQ(cf.GetText(), before) << c.what;
    }
}

TEST(ConfigFile, RemoveListItemShiftsTheLaterEntriesDown)
{
    ConfigFile cf;
    cf.SetValue(QStringLiteral("BID1"), QStringLiteral("10"));
    cf.SetValue(QStringLiteral("BID2"), QStringLiteral("20"));
    cf.SetValue(QStringLiteral("BID3"), QStringLiteral("30"));
    cf.SetValue(QStringLiteral("Batches"), QStringLiteral("2")); // already lowered from 3
    cf.RemoveListItem(QStringLiteral("Batches"), QStringLiteral("BID"), 2);
    EXPECT_EQ(cf.GetValue(QStringLiteral("BID1")), QStringLiteral("10"));
    EXPECT_EQ(cf.GetValue(QStringLiteral("BID2")), QStringLiteral("30"));
    EXPECT_FALSE(cf.Contains(QStringLiteral("BID3")));
    EXPECT_EQ(cf.Count(), 3);

    // A count with thousands separators: the 1,234-long list loses its first entry.
    ConfigFile big;
    for (int i = 1; i <= 1235; ++i)
        big.SetValue(QStringLiteral("1TID%1").arg(i), QString::number(i * 10));
    big.SetValue(QStringLiteral("Tracks1"), QStringLiteral("1,234"));
    big.RemoveListItem(QStringLiteral("Tracks1"), QStringLiteral("1TID"), 1);
    EXPECT_EQ(big.GetValue(QStringLiteral("1TID1")), QStringLiteral("20"));
    EXPECT_EQ(big.GetValue(QStringLiteral("1TID1234")), QStringLiteral("12350"));
    EXPECT_FALSE(big.Contains(QStringLiteral("1TID1235")));
}

TEST(ConfigFile, IncrementDecrementAndSetAt)
{
    const struct {
        const char *before;
        const char *inc;
        const char *dec;
    } cases[] = {{"0", "1", "-1"}, {"1,234", "1235", "1233"}, {"1.234", "1235", "1233"},
                 {"999", "1000", "998"}, {"[NOT FOUND]", "1", "-1"}, {"", "1", "-1"}};
    for (const auto &c : cases) {
        ConfigFile cf;
        cf.SetValue(QStringLiteral("n"), QString::fromUtf8(c.before));
        cf.Increment(QStringLiteral("n"));
        EXPECT_EQ(cf.GetValue(QStringLiteral("n")), QString::fromUtf8(c.inc)) << c.before;
        cf.SetValue(QStringLiteral("n"), QString::fromUtf8(c.before));
        cf.Decrement(QStringLiteral("n"));
        EXPECT_EQ(cf.GetValue(QStringLiteral("n")), QString::fromUtf8(c.dec)) << c.before;
    }
    ConfigFile absent;
    absent.Increment(QStringLiteral("Files"));
    EXPECT_EQ(absent.GetValue(QStringLiteral("Files")), QStringLiteral("1"));

    // The register's append: Increment then SetAt.
    ConfigFile files;
    files.SetValue(QStringLiteral("Files"), QStringLiteral("0"));
    for (const char *p : {"/t/a", "/t/b", "/t/a"}) {
        files.Increment(QStringLiteral("Files"));
        files.SetAt(QStringLiteral("Files"), QStringLiteral("File"), QString::fromUtf8(p));
    }
    EXPECT_EQ(files.GetValue(QStringLiteral("Files")), QStringLiteral("3"));
    EXPECT_EQ(files.GetValue(QStringLiteral("File1")), QStringLiteral("/t/a"));
    EXPECT_EQ(files.GetValue(QStringLiteral("File2")), QStringLiteral("/t/b"));
    EXPECT_EQ(files.GetValue(QStringLiteral("File3")), QStringLiteral("/t/a"));
}

TEST(ConfigFile, SwapsExchangeNeighbours)
{
    ConfigFile cf;
    for (int i = 1; i <= 3; ++i)
        cf.SetValue(QStringLiteral("BID%1").arg(i), QString::number(i * 10));
    cf.SwapWithPrevious(QStringLiteral("BID"), 3);
    EXPECT_EQ(cf.GetValue(QStringLiteral("BID2")), QStringLiteral("30"));
    EXPECT_EQ(cf.GetValue(QStringLiteral("BID3")), QStringLiteral("20"));
    cf.SwapWithNext(QStringLiteral("BID"), 1);
    EXPECT_EQ(cf.GetValue(QStringLiteral("BID1")), QStringLiteral("30"));
    EXPECT_EQ(cf.GetValue(QStringLiteral("BID2")), QStringLiteral("10"));
    EXPECT_EQ(cf.GetValue(QStringLiteral("BID3")), QStringLiteral("20"));
    EXPECT_EQ(cf.Count(), 3);
}

class ConfigFileFiles : public Headless {};

TEST_F(ConfigFileFiles, SaveAndLoadFileRoundTrip)
{
    ConfigFile cf;
    fill(cf, trickyStore());
    const QString p = path(QStringLiteral("Stats.dat"));
    cf.SaveToFile(p);
    EXPECT_EQ(readFile(p), cf.GetText());

    ConfigFile back;
    back.SetValue(QStringLiteral("old"), QStringLiteral("replaced by the load"));
    back.LoadFromFile(p);
    expectHolds(back, trickyStore());

    // Saving a smaller store over a bigger file leaves no old bytes behind.
    ConfigFile small;
    small.SetValue(QStringLiteral("a"), QStringLiteral("1"));
    small.SaveToFile(p);
    EXPECT_EQ(readFile(p), QByteArray("a=1\n"));
}

TEST_F(ConfigFileFiles, FileFailuresRaiseAndKeepTheStore)
{
    ConfigFile cf;
    cf.SetValue(QStringLiteral("Keep"), QStringLiteral("me"));
    try {
        cf.LoadFromFile(path(QStringLiteral("missing.dat")));
        ADD_FAILURE() << "no error for a missing file";
    } catch (const RvError &e) {
        EXPECT_EQ(e.number(), RvError::FileNotFound);
    }
    const QString damaged = path(QStringLiteral("damaged.dat"));
    writeFile(damaged, QByteArray("a=1\nb"));
    EXPECT_THROW(cf.LoadFromFile(damaged), RvError);
    EXPECT_THROW(cf.SaveToFile(path(QStringLiteral("no/such/folder/x.dat"))), RvError);
    EXPECT_EQ(cf.Count(), 1);
    EXPECT_EQ(cf.GetValue(QStringLiteral("Keep")), QStringLiteral("me"));
}

// A store read from text keeps that text and holds its changes beside it:
// every change of a loaded store must read back, write and walk as the same
// change of a store built key by key.
TEST(ConfigFile, ChangesToALoadedTextReadBackAndWriteInKeyOrder)
{
    // "K=\", line feed, carriage return" holding "\", line feed, carriage return, "=".
    const QByteArray stored(R"(A=1
C=c\\d\n
E=9
K\=\\\n\r=\\\n\r=
)");
    const QString escKey = QStringLiteral("K=\\\n\r");
    const struct {
        const char *what;
        std::function<void(ConfigFile &)> change;
        QByteArray text;
    } cases[] = {
        {"a key removed and added again",
         [](ConfigFile &cf) {
             cf.DeleteKey(QStringLiteral("C"));
             cf.SetValue(QStringLiteral("C"), QStringLiteral("new"));
             cf.DeleteKey(QStringLiteral("A"));
             cf.SetValue(QStringLiteral("A"), QStringLiteral("1"));
         },
         QByteArray("A=1\nC=new\nE=9\n") + R"(K\=\\\n\r=\\\n\r=)" + "\n"},
        {"values changed back to what the text holds",
         [&](ConfigFile &cf) {
             cf.SetValue(QStringLiteral("E"), QStringLiteral("10"));
             cf.SetValue(QStringLiteral("E"), QStringLiteral("9"));
             cf.SetValue(escKey, QStringLiteral("x"));
             cf.SetValue(escKey, QStringLiteral("\\\n\r="));
         },
         stored},
        {"new keys between, before and after the stored ones",
         [](ConfigFile &cf) {
             cf.SetValue(QStringLiteral("B"), QStringLiteral("b"));
             cf.SetValue(QStringLiteral("C\n"), QStringLiteral("after C"));
             cf.SetValue(QStringLiteral("0"), QStringLiteral("first"));
             cf.SetValue(QStringLiteral("Z"), QStringLiteral("last"));
         },
         QByteArray("0=first\nA=1\nB=b\n") + R"(C=c\\d\n
C\n=after C
E=9
K\=\\\n\r=\\\n\r=
Z=last
)"},
        {"every escaped character in a changed and a new line",
         [&](ConfigFile &cf) {
             cf.SetValue(QStringLiteral("C"), QStringLiteral("\r\n\\=\\"));
             cf.SetValue(QStringLiteral("J=\\\n\r"), QStringLiteral("=\\\r\n"));
             cf.DeleteKey(escKey);
         },
         QByteArray("A=1\n") + R"(C=\r\n\\=\\
E=9
J\=\\\n\r==\\\r\n
)"},
        {"increments of values in the text",
         [](ConfigFile &cf) {
             cf.Increment(QStringLiteral("E"));
             cf.Increment(QStringLiteral("A"));
             cf.Decrement(QStringLiteral("A"));
         },
         QByteArray("A=1\n") + R"(C=c\\d\n
E=10
K\=\\\n\r=\\\n\r=
)"},
    };
    for (const auto &c : cases) {
        ConfigFile cf;
        cf.LoadText(stored);
        c.change(cf);
        EXPECT_EQ(cf.GetText(), c.text) << c.what;
        ConfigFile fresh;
        fresh.LoadText(c.text);
        EXPECT_EQ(cf.map(), fresh.map()) << c.what;
        EXPECT_EQ(cf.Count(), fresh.Count()) << c.what;
        // The walk gives the same keys and values in the order of the text.
        QByteArray walked;
        cf.ForEach([&](QByteArrayView k, QByteArrayView v) {
            ConfigFile one;
            one.SetValue(QString::fromUtf8(k), QString::fromUtf8(v));
            walked += one.GetText();
        });
        EXPECT_EQ(walked, c.text) << c.what;
    }
}

// Text of another key order (none that the program writes) still loads, and
// writes back in key order; a key given twice in it is still refused at the
// line of its second mention.
TEST(ConfigFile, TextOutOfKeyOrderLoadsAndWritesSorted)
{
    ConfigFile cf;
    cf.LoadText("b=2\na=1\nc=3\n");
    EXPECT_EQ(cf.GetValue(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(cf.Count(), 3);
    EXPECT_EQ(cf.GetText(), QByteArray("a=1\nb=2\nc=3\n"));
    try {
        cf.LoadText("b=2\na=1\nc=3\na=4\nnoequals\n");
        ADD_FAILURE() << "a key given twice loaded";
    } catch (const RvError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("The text of the file is damaged at line 4 (key given twice)"));
    }
    EXPECT_EQ(cf.GetText(), QByteArray("a=1\nb=2\nc=3\n"));
}

// A value or key that starts with U+FEFF keeps it through every load: the
// decoding once dropped one at each load, so a text read back lost a
// character every time (in key order and out of it).
TEST(ConfigFile, ALeadingByteOrderMarkIsKeptAtEveryLoad)
{
    const QString bom(QChar(0xFEFF));
    for (const QByteArray &text : {QByteArray("c=\xEF\xBB\xBF\xEF\xBB\xBF" "c=\n"),
                                   QByteArray("\xEF\xBB\xBFk=\xEF\xBB\xBFv\nb=1\na=2\n")}) {
        ConfigFile cf;
        cf.LoadText(text);
        const QByteArray written = cf.GetText();
        ConfigFile again;
        again.LoadText(written);
        EXPECT_EQ(again.map(), cf.map()) << text.toHex().constData();
        EXPECT_EQ(again.GetText(), written);
    }
    ConfigFile cf;
    cf.LoadText("c=\xEF\xBB\xBF\xEF\xBB\xBF" "c=\n");
    EXPECT_EQ(cf.GetValue(QStringLiteral("c")), bom + bom + QStringLiteral("c="));
    cf.LoadText("\xEF\xBB\xBFk=\xEF\xBB\xBFv\nb=1\na=2\n");
    EXPECT_EQ(cf.GetValue(bom + QStringLiteral("k")), bom + QStringLiteral("v"));
}

// Added keys that differ at or next to an escaped character: the escaped
// bytes would order each of these pairs the other way round.
TEST(ConfigFile, AddedKeysOrderByTheirOwnBytesAroundEscapes)
{
    QStringList keys{QStringLiteral("a"),      QStringLiteral("a\n"),  QStringLiteral("a\r"),
                     QStringLiteral("a="),     QStringLiteral("aA"),   QStringLiteral("a\\"),
                     QStringLiteral("a\\n"),   QStringLiteral("a]"),   QStringLiteral("an"),
                     QStringLiteral("a\n\\"),  QStringLiteral("a\nA"), QStringLiteral("b")};
    std::sort(keys.begin(), keys.end(), [](const QString &x, const QString &y) { return x.toUtf8() < y.toUtf8(); });
    QByteArray expected;
    for (const QString &k : std::as_const(keys)) {
        ConfigFile one;
        one.SetValue(k, QStringLiteral("v ") + k);
        expected += one.GetText();
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        std::shuffle(keys.begin(), keys.end(), rng);
        ConfigFile cf;
        for (const QString &k : std::as_const(keys))
            cf.SetValue(k, QStringLiteral("v ") + k);
        EXPECT_EQ(cf.GetText(), expected) << round;
        for (const QString &k : std::as_const(keys))
            EXPECT_EQ(cf.GetValue(k), QStringLiteral("v ") + k) << round;
    }
}

// Keys added since the load are hashed and put in key order for a walk only:
// the order must follow every key that comes, goes or comes back, in a copy
// of the store as in the store itself, and a key of any length.
TEST(ConfigFile, AddedKeysKeepTheirOrderThroughRemovalsReturnsAndCopies)
{
    const auto textOf = [](const QMap<QString, QString> &model) {
        QMap<QByteArray, QByteArray> lines;
        for (auto it = model.constBegin(); it != model.constEnd(); ++it)
            lines.insert(it.key().toUtf8(), it.value().toUtf8());
        QByteArray text;
        for (auto it = lines.constBegin(); it != lines.constEnd(); ++it)
            text += it.key() + '=' + it.value() + '\n';
        return text;
    };
    const auto expectStore = [&](const ConfigFile &cf, const QMap<QString, QString> &model, const char *when) {
        EXPECT_EQ(cf.GetText(), textOf(model)) << when;
        EXPECT_EQ(cf.Count(), model.size()) << when;
        qsizetype walked = 0;
        cf.ForEach([&](QByteArrayView, QByteArrayView) { ++walked; });
        EXPECT_EQ(walked, model.size()) << when;
    };
    ConfigFile cf;
    QMap<QString, QString> model;
    const auto set = [&](ConfigFile &c, QMap<QString, QString> &m, const QString &k, const QString &v) {
        c.SetValue(k, v);
        m.insert(k, v);
    };
    const auto remove = [&](ConfigFile &c, QMap<QString, QString> &m, const QString &k) {
        c.DeleteKey(k);
        m.remove(k);
    };
    for (int i = 0; i < 9000; ++i)
        set(cf, model, QStringLiteral("%1Track%2").arg(i % 97).arg(i), QStringLiteral("v%1").arg(i));
    set(cf, model, QString(70000, u'k'), QStringLiteral("a key longer than a chunk of key bytes"));
    expectStore(cf, model, "added");

    for (int i = 0; i < 9000; i += 5)
        remove(cf, model, QStringLiteral("%1Track%2").arg(i % 97).arg(i));
    EXPECT_EQ(cf.GetValue(QStringLiteral("0Track0")), ConfigFile::NotFound);
    expectStore(cf, model, "removed");
    // Room taken ahead for many keys moves every entry, removed ones too.
    cf.Reserve(50000);
    expectStore(cf, model, "room taken");

    for (int i = 0; i < 9000; i += 10)
        set(cf, model, QStringLiteral("%1Track%2").arg(i % 97).arg(i), QStringLiteral("back %1").arg(i));
    for (int i = 1; i < 9000; i += 7)
        set(cf, model, QStringLiteral("%1Track%2").arg(i % 97).arg(i), QStringLiteral("changed %1").arg(i));
    expectStore(cf, model, "set again");
    set(cf, model, QStringLiteral("New"), QStringLiteral("n"));
    expectStore(cf, model, "a new key");

    ConfigFile copy = cf;
    QMap<QString, QString> copyModel = model;
    set(copy, copyModel, QStringLiteral("Only in the copy"), QStringLiteral("c"));
    remove(copy, copyModel, QStringLiteral("New"));
    remove(cf, model, QStringLiteral("1Track1"));
    set(cf, model, QStringLiteral("0Track0"), QStringLiteral("again"));
    expectStore(copy, copyModel, "the copy");
    expectStore(cf, model, "the store beside its copy");
}

// Text from bytes as the store hands them out keeps a leading byte order
// mark, as GetValue does.
TEST(ConfigFile, FromBytesKeepsALeadingByteOrderMark)
{
    EXPECT_EQ(ConfigFile::FromBytes("\xEF\xBB\xBFv"), QString(QChar(0xFEFF)) + u'v');
}

// A loaded text of many keys, long keys that agree far into their bytes,
// escaped keys and keys that sort between them: every key is found with its
// value, every key between them is absent, and keys set or added land in
// their place of the text.
TEST(ConfigFile, ManyKeysOfALoadedTextAreFoundAndNeighboursAreNot)
{
    QMap<QString, QString> m;
    const QString longPrefix = QStringLiteral("AKeyWhoseFirstThirtyBytesAgreeWith");
    for (int i = 0; i < 700; ++i) {
        m.insert(QString::number(i * 7) + QStringLiteral("Track") + QString::number(i), QStringLiteral("t%1").arg(i));
        m.insert(longPrefix + QString::number(i * 3), QStringLiteral("long %1").arg(i));
        m.insert(QStringLiteral("esc\\=\n") + QString::number(i * 5), QStringLiteral("e\\%1").arg(i));
    }
    const QMap<QString, QString> tricky = trickyStore();
    for (auto it = tricky.cbegin(); it != tricky.cend(); ++it)
        m.insert(it.key(), it.value());
    ConfigFile made;
    fill(made, m);
    ConfigFile cf;
    cf.LoadText(made.GetText());
    expectHolds(cf, m);
    const QStringList absent{QStringLiteral("1Track0"), QStringLiteral("0Track"), QStringLiteral("0Track00"),
                             longPrefix + QStringLiteral("1"), longPrefix + QStringLiteral("30000"), longPrefix,
                             QStringLiteral("esc\\=\n1"), QStringLiteral("esc\\="), QStringLiteral("~after all"),
                             QStringLiteral(" before all"), QStringLiteral("AKeyWhose")};
    for (const QString &k : absent)
        EXPECT_FALSE(cf.Contains(k)) << k.toStdString();
    // Keys added and changed go to their places, as in a store built alone.
    for (const QString &k : absent) {
        cf.SetValue(k, QStringLiteral("new ") + k);
        made.SetValue(k, QStringLiteral("new ") + k);
    }
    cf.SetValue(longPrefix + QStringLiteral("300"), QStringLiteral("changed"));
    made.SetValue(longPrefix + QStringLiteral("300"), QStringLiteral("changed"));
    EXPECT_EQ(cf.GetText(), made.GetText());
}

// Escaped keys stand in the text in the order of their own bytes, which is
// not the order of their escaped forms: a look-up that stops at the first
// line above its key must not take such a line for one.
TEST(ConfigFile, EscapedKeysOfALoadedTextAreFoundWhateverTheirWrittenOrder)
{
    const QString keys[] = {QStringLiteral("ab\n"), QStringLiteral("ab\r"), QStringLiteral("ab="), QStringLiteral("ab\\"),
                            QStringLiteral("ab\\n"), QStringLiteral("abx"), QStringLiteral("ab\n\\")};
    QMap<QString, QString> m;
    for (const QString &k : keys)
        m.insert(k, QStringLiteral("value of ") + k);
    ConfigFile made;
    fill(made, m);
    ConfigFile cf;
    cf.LoadText(made.GetText());
    expectHolds(cf, m);
    for (const QString &k : {QStringLiteral("ab"), QStringLiteral("ab\\\\"), QStringLiteral("ab\n\n"), QStringLiteral("aby")})
        EXPECT_FALSE(cf.Contains(k)) << k.toStdString();
}

// Keys set aside read as absent to every reader while they stay in the
// text; the text with extra keys writes what it is given, copying a key set
// aside from the text where extra gives its loaded value again.
TEST(ConfigFile, KeysSetAsideReadAsAbsentAndComeBackOnlyThroughExtraKeys)
{
    const QByteArray text = "A1=x\nA2=y\nA3=z\nAB=keep\nB=b\n";
    const auto load = [&] {
        auto cf = std::make_unique<ConfigFile>();
        cf->LoadText(text);
        cf->SetAside("A", [](QByteArrayView k, QByteArrayView) { return k != "AB"; });
        return cf;
    };
    {
        const auto cf = load();
        for (const char *k : {"A1", "A2", "A3"}) {
            EXPECT_EQ(cf->GetValue(QString::fromLatin1(k)), ConfigFile::NotFound) << k;
            QByteArray scratch;
            EXPECT_FALSE(cf->FindBytes(k, scratch)) << k;
        }
        EXPECT_EQ(cf->Count(), 2);
        EXPECT_EQ(cf->GetText(), QByteArray("AB=keep\nB=b\n"));
        EXPECT_EQ(cf->map().size(), 2);
        QStringList walked;
        EXPECT_TRUE(cf->WalkFrom("AB", [&](QByteArrayView k, QByteArrayView) {
            walked << QString::fromLatin1(k);
            return true;
        }));
        EXPECT_EQ(walked, (QStringList{QStringLiteral("AB"), QStringLiteral("B")}));
    }
    using Pairs = ConfigFile::Pairs;
    const auto S = [](const char *s) { return QString::fromLatin1(s); };
    struct Case {
        const char *name;
        std::function<void(ConfigFile &)> edit;
        Pairs extra;
        QByteArray text;
        QStringList held;
    };
    const std::vector<Case> cases{
        {"extra gives the loaded values back", {}, {{S("A2"), S("y")}, {S("A1"), S("x")}}, "A1=x\nA2=y\nAB=keep\nB=b\n", {}},
        {"extra changes a value and adds a key", {}, {{S("A2"), S("Y")}, {S("A0"), S("n")}}, "A0=n\nA2=Y\nAB=keep\nB=b\n", {}},
        {"the last of equal keys wins", {}, {{S("A1"), S("1")}, {S("A1"), S("2")}}, "A1=2\nAB=keep\nB=b\n", {}},
        {"keys the store holds are overwritten and told", {}, {{S("B"), S("new")}, {S("AB"), S("k2")}}, "AB=k2\nB=new\n",
         {S("AB"), S("B")}},
        {"an added key is overwritten and told", [](ConfigFile &cf) { cf.SetValue(QStringLiteral("C"), QStringLiteral("c")); },
         {{S("C"), S("d")}}, "AB=keep\nB=b\nC=d\n", {S("C")}},
        {"a key set again after it was set aside is there",
         [](ConfigFile &cf) { cf.SetValue(QStringLiteral("A3"), QStringLiteral("z")); }, {}, "A3=z\nAB=keep\nB=b\n", {}},
        {"a key set again and deleted is gone, and extra brings it back",
         [](ConfigFile &cf) {
             cf.SetValue(QStringLiteral("A3"), QStringLiteral("w"));
             cf.DeleteKey(QStringLiteral("A3"));
             cf.DeleteKey(QStringLiteral("A2"));
         },
         {{S("A3"), S("z")}}, "A3=z\nAB=keep\nB=b\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cf = load();
        if (c.edit)
            c.edit(*cf);
        const QByteArray before = cf->GetText();
        const qsizetype count = cf->Count();
        QStringList held;
        EXPECT_EQ(cf->GetTextWith(c.extra, &held), c.text);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(cf->GetText(), before);
        EXPECT_EQ(cf->Count(), count);
        ConfigFile written;
        written.LoadText(c.text);   // the text is in the store's form
    }
}

// The lines of a range of keys as the loaded text holds them, against a
// plain filter of its lines, over ranges that start and end in every
// block; none where the text cannot speak for the store in that range.
TEST(ConfigFile, PlainLinesAreTheLoadedLinesOfTheirRangeWhileTheyStandForTheStore)
{
    QByteArray text;
    std::vector<QByteArray> keys;
    for (int i = 0; i < 900; ++i) {
        const QByteArray key = QByteArray::number(i / (i < 450 ? 15 : 300)) + (i % 3 == 0 ? "Added" : i % 3 == 1 ? "TID" : "Track")
                               + QByteArray::number(i);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    for (const QByteArray &k : keys)
        text += k + "=value " + k + (k.endsWith('7') ? " a=b" : "") + "\n";
    ConfigFile cf;
    cf.LoadText(text);
    const auto plain = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray lines;
        for (const QByteArray &line : text.split('\n'))
            if (!line.isEmpty() && line.left(line.indexOf('=')) >= from && line.left(line.indexOf('=')) < to)
                lines += line + '\n';
        return lines;
    };
    std::mt19937 rnd(7);
    for (int i = 0; i < 400; ++i) {
        const QByteArray from = keys[rnd() % keys.size()].left(int(rnd() % 6)) + (i % 2 ? "A" : "");
        const QByteArray to = from + (i % 3 ? "[" : "Tr");
        const auto got = cf.PlainLines(from, to);
        ASSERT_TRUE(got) << from.constData();
        EXPECT_EQ(got->toByteArray(), plain(from, to)) << from.constData() << " " << to.constData();
        // A walk from the first key not below from meets the same keys.
        QByteArray walked;
        EXPECT_TRUE(cf.WalkFromBound(from, [&](QByteArrayView k, QByteArrayView v) {
            if (QByteArrayView(k) >= QByteArrayView(to))
                return false;
            walked += k.toByteArray() + '=' + v.toByteArray() + '\n';
            return true;
        }));
        EXPECT_EQ(walked, plain(from, to)) << from.constData();
    }
    EXPECT_EQ(cf.PlainLines("zz", "zzz")->size(), 0);

    struct Case {
        const char *name;
        std::function<void(ConfigFile &)> change;
        bool answers;   // for the range of artist 1
    };
    const std::vector<Case> cases = {
        {"a value changed in the range", [](ConfigFile &c) { c.SetValue(QStringLiteral("1Added30"), QStringLiteral("x")); }, false},
        {"a key added", [](ConfigFile &c) { c.SetValue(QStringLiteral("new"), QStringLiteral("x")); }, false},
        {"a key of the range set aside", [](ConfigFile &c) { c.SetAside("1Track", [](auto, auto) { return true; }); }, false},
        {"a key elsewhere set aside", [](ConfigFile &c) { c.SetAside("2Track", [](auto, auto) { return true; }); }, true},
        {"a key written with an escape", [](ConfigFile &c) { c.LoadText("1A\\=b=x\n1B=y\n"); }, false},
        {"a value written with an escape", [](ConfigFile &c) { c.LoadText("1A=x\\ny\n1B=y\n"); }, false},
        {"an escape outside the range", [](ConfigFile &c) { c.LoadText("0A=x\\ny\n1B=y\n"); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConfigFile store;
        store.LoadText(text);
        c.change(store);
        EXPECT_EQ(store.PlainLines("1A", "1[").has_value(), c.answers);
    }
}
