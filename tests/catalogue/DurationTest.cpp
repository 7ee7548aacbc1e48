#include "catalogue/Duration.h"

#include "support/Headless.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Four frame-header bytes: version bits (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5),
// layer bits (3 I, 2 II, 1 III), bitrate and sample-rate indexes.
QByteArray header(int version, int layer, int bitrateIndex, int sampleRateIndex)
{
    QByteArray h(4, '\0');
    h[0] = char(0xFF);
    h[1] = char(0xE0 | (version << 3) | (layer << 1) | 1);
    h[2] = char((bitrateIndex << 4) | (sampleRateIndex << 2));
    h[3] = char(0x44);
    return h;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

// A Xing (or Info) block with frame and byte counts, "at" bytes after the
// frame header as the encoder places it.
QByteArray xingFrame(const QByteArray &hdr, int at, quint32 frames, quint32 bytes, const char *tag = "Xing")
{
    QByteArray f = hdr + QByteArray(at - 4, '\0');
    f += QByteArray(tag) + be32(0x0F) + be32(frames) + be32(bytes);
    return f;
}

// An ID3v2 tag of the given body (synchsafe size).
QByteArray id3v2(const QByteArray &body, bool footer = false)
{
    const quint32 n = quint32(body.size());
    QByteArray t("ID3\x03\x00", 5);
    t += char(footer ? 0x10 : 0);
    t += char((n >> 21) & 0x7F);
    t += char((n >> 14) & 0x7F);
    t += char((n >> 7) & 0x7F);
    t += char(n & 0x7F);
    t += body;
    if (footer)
        t += QByteArray("3DI\x03\x00", 5) + QByteArray(5, '\0');
    return t;
}

QByteArray id3v1()
{
    return QByteArray("TAG") + QByteArray(125, 'x');
}

class Duration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A file of `size` bytes beginning with `head` and ending with `tail`,
    // zeros between (a sparse file for the big ones).
    QString make(const QString &name, const QByteArray &head, qint64 size = -1, const QByteArray &tail = {})
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (size < 0)
            size = head.size() + tail.size();
        f.write(head);
        EXPECT_TRUE(f.resize(size));
        if (!tail.isEmpty()) {
            f.seek(size - tail.size());
            f.write(tail);
        }
        f.close();
        return p;
    }

    QByteArray randomBytes(int n, quint32 seed)
    {
        QRandomGenerator g(seed);
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char(g.bounded(256));
        return b;
    }

    QTemporaryDir dir;
};

const QByteArray mpeg1L3At128 = header(3, 1, 9, 0);

} // namespace

// The worked values and the rules for MPEG-1 Layer III files without tags.
TEST_F(Duration, WorkedValuesAndTableRules)
{
    const struct {
        const char *name;
        QByteArray head;
        qint64 size;
        double seconds;
        const char *text;
    } cases[] = {
        {"plain.mp3", mpeg1L3At128, 4000000, 250.0, "4:10"},
        {"xing.mp3", xingFrame(mpeg1L3At128, 36, 12000, 5000000), 5010000, 12000 * 1152 / 44100.0, "5:13"},
        // Free format reads as code "1001".
        {"free.mp3", header(3, 1, 0, 0), 400000, 25.0, "0:25"},
        // No frame header at all: 128 kbps over the whole file.
        {"noframe.mp3", QByteArray(), 160000, 10.0, "0:10"},
        // A Xing block with a zero count falls back to the table.
        {"xingzero.mp3", xingFrame(header(3, 1, 11, 0), 36, 0, 5000000), 480000, 20.0, "0:20"},
        {"xingzerobytes.mp3", xingFrame(header(3, 1, 11, 0), 36, 500, 0), 480000, 20.0, "0:20"},
        // "XING" in another casing is no block (audio bytes may spell it):
        // the bytes around it are not counts, and the table rate holds.
        {"xing-upper.mp3",
         mpeg1L3At128 + QByteArray(6, '\0') + be32(12000) + be32(5000000) + QByteArray(18, '\0') + "XING" +
             be32(0x0F) + be32(1) + be32(1),
         5010000, 8 * 5010000 / 128000.0, "5:13"},
        // The texts around minute and hour boundaries.
        {"just-under.mp3", mpeg1L3At128, 959984, 59.999, "0:59"},
        {"minute.mp3", mpeg1L3At128, 960000, 60.0, "1:00"},
        {"hour.mp3", mpeg1L3At128, 59606400, 3725.4, "62:05"},
        // The extension test ignores case.
        {"UPPER.MP3", mpeg1L3At128, 4000000, 250.0, "4:10"},
    };
    for (const auto &c : cases) {
        const QString p = make(QString::fromLatin1(c.name), c.head, c.size);
        EXPECT_NEAR(getMP3Duration(p), c.seconds, 1e-9) << c.name;
        EXPECT_EQ(num2time(p), QString::fromLatin1(c.text)) << c.name;
    }
}

// Tags are not audio, a false sync is not a frame, and the rates follow the
// header's version and layer.
TEST_F(Duration, TagsHeadersAndVersions)
{
    // A picture in a leading tag holds FF E0 (a false sync on a reserved
    // version) and FF FB F0 (the invalid bitrate code).
    const QByteArray tagBody = QByteArray(100, 'a') + QByteArray("\xFF\xE0\x00\x10JFIF", 8) +
                               QByteArray(50, 'b') + QByteArray("\xFF\xFB\xF0\x00", 4) + QByteArray(200, 'c');
    const QByteArray tag = id3v2(tagBody);
    const QByteArray tagF = id3v2(tagBody, true);
    const struct {
        const char *name;
        QByteArray head;
        qint64 size;
        QByteArray tail;
        double seconds;
    } cases[] = {
        {"id3v2.mp3", tag + header(3, 1, 9, 0), tag.size() + 160000, {}, 10.0},
        {"id3v2-footer.mp3", tagF + header(3, 1, 9, 0), tagF.size() + 160000, {}, 10.0},
        {"id3v1.mp3", header(3, 1, 9, 0), 160000 + 128, id3v1(), 10.0},
        {"both.mp3", tag + header(3, 1, 9, 0), tag.size() + 160000 + 128, id3v1(), 10.0},
        // Reserved version, reserved layer, bad bitrate, reserved sample rate:
        // the search goes on to the real frame (MPEG-1 Layer III 64 kbps).
        {"false-syncs.mp3",
         QByteArray("\xFF\xE9\x90\x00", 4) + QByteArray("\xFF\xF9\x90\x00", 4) + QByteArray("\xFF\xFB\xF0\x00", 4) +
             QByteArray("\xFF\xFB\x9C\x00", 4) + header(3, 1, 5, 0),
         80000, {}, 10.0},
        // MPEG-2 Layer III: 32 kbps at code "0100"; MPEG-2.5 the same table.
        {"mpeg2.mp3", header(2, 1, 4, 0), 40000, {}, 10.0},
        {"mpeg25.mp3", header(0, 1, 8, 1), 80000, {}, 10.0},
        // Layer II and Layer I tables.
        {"layer2.mp3", header(3, 2, 14, 1), 480000, {}, 10.0},
        {"layer1.mp3", header(3, 3, 14, 2), 560000, {}, 10.0},
        {"mpeg2-layer1.mp3", header(2, 3, 14, 0), 320000, {}, 10.0},
        // Xing and Info counts by version and layer: frames x samples per
        // frame / sample rate.
        {"xing-mpeg2.mp3", xingFrame(header(2, 1, 8, 0), 21, 1000, 100000), 100000, {}, 1000 * 576 / 22050.0},
        {"xing-mpeg25.mp3", xingFrame(header(0, 1, 8, 2), 13, 1000, 100000), 100000, {}, 1000 * 576 / 8000.0},
        {"info-mpeg1.mp3", xingFrame(header(3, 1, 9, 1), 36, 2000, 835000, "Info"), 835000, {}, 2000 * 1152 / 48000.0},
        {"xing-layer1.mp3", xingFrame(header(3, 3, 4, 0), 36, 1000, 100000), 100000, {}, 1000 * 384 / 44100.0},
        {"xing-tagged.mp3", tag + xingFrame(header(3, 1, 9, 0), 36, 3000, 1000000), tag.size() + 1000000, id3v1(),
         3000 * 1152 / 44100.0},
    };
    for (const auto &c : cases) {
        const QString p = make(QString::fromLatin1(c.name), c.head, c.size, c.tail);
        EXPECT_NEAR(getMP3Duration(p), c.seconds, 1e-9) << c.name;
    }
}

// Every fixture within 1% of its true length, as the callers see it.
TEST_F(Duration, FixturesWithinOnePercent)
{
    const struct {
        const char *name;
        double seconds;
        const char *text;
    } cases[] = {
        // The VBR file's 155 frames hold 4.04898 s; its encoder's tag takes
        // off 576 + 1584 samples of delay and padding: 4 s decoded.
        {"cbr128-44k-3s.mp3", 3.030188, "0:03"},      {"vbr-xing-44k-4s.mp3", 4.0, "0:04"},
        {"mpeg2-cbr32-22k-5s.mp3", 5.067750, "0:05"}, {"id3v2-cover-cbr128-3s.mp3", 3.030204, "0:03"},
        {"id3v1-tagged-2s.mp3", 2.045500, "0:02"},    {"id3v1-latin1-genre255.mp3", 2.045500, "0:02"},
        {"wma-3s.wma", 3.018000, "0:03"},
    };

    // The same files inside one bigger file at odd offsets, between bytes
    // that hold false syncs and a stray "TAG".
    const QString container = dir.filePath(QStringLiteral("db.rld"));
    QFile out(container);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("RVLD") + QByteArray("\xFF\xFB\x90\x00", 4) + randomBytes(1229, 7));
    struct Placed {
        qint64 offset, length;
    };
    QVector<Placed> placed;

    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString p = testData(name);
        double measured = 0;
        if (name.endsWith(QLatin1String(".mp3"))) {
            measured = getMP3Duration(p);
        } else {
            bool ok = false;
            measured = MP3PL(p).toDouble(&ok) / 1000.0;
            EXPECT_TRUE(ok) << c.name;
        }
        EXPECT_NEAR(measured, c.seconds, c.seconds * 0.01) << c.name;
        EXPECT_EQ(num2time(p), QString::fromLatin1(c.text)) << c.name;

        const QByteArray bytes = readFile(p);
        placed.append({out.pos(), bytes.size()});
        out.write(bytes);
        // Keeps the next offset odd.
        out.write(QByteArray("TAG\xFF\xFB\x90", 6) + randomBytes(bytes.size() % 2 ? 331 : 332, quint32(placed.size())));
    }
    out.close();

    for (int i = 0; i < placed.size(); ++i) {
        const QString name = QString::fromLatin1(cases[i].name);
        const QString p = testData(name);
        const QString ext = name.section(u'.', -1);
        const quint64 off = quint64(placed[i].offset), len = quint64(placed[i].length);
        ASSERT_EQ(off % 2, 1u) << "offsets are meant to be odd";
        if (ext == QLatin1String("mp3"))
            EXPECT_EQ(getMP3Duration(container, off, len), getMP3Duration(p)) << cases[i].name;
        else
            EXPECT_EQ(MP3PL(container, off, len, ext), MP3PL(p)) << cases[i].name;
        EXPECT_EQ(num2time(container, off, len, ext), num2time(p)) << cases[i].name;
        const QString ref = QStringLiteral("F%1|%2|%3").arg(off).arg(len).arg(ext);
        EXPECT_EQ(num2timeRef(ref, container), QString::fromLatin1(cases[i].text)) << cases[i].name;
        EXPECT_EQ(num2timeRef(u'L' + p, container), QString::fromLatin1(cases[i].text)) << cases[i].name;
    }
}

// References as the track list holds them.
TEST_F(Duration, References)
{
    const QString pending = make(QStringLiteral("pending.tmp"), mpeg1L3At128, 4000000);
    const QString db = make(QStringLiteral("copy.rld"), QByteArray("RVLD") + mpeg1L3At128, 4000004);
    const struct {
        QString ref;
        const char *text;
    } cases[] = {
        {QStringLiteral("Emp3|") + pending, "4:10"},
        {QStringLiteral("EMP3|") + pending, "4:10"},
        // The pending copy is measured by the kind its extension names.
        {QStringLiteral("Ewma|") + pending, "?"},
        {QStringLiteral("F4|4000000|mp3"), "4:10"},
        {QStringLiteral("F4|4000000|../x.mp3"), "?"},
        {QStringLiteral("F4|4000001|mp3"), "?"},   // past the end of the copy
        {QStringLiteral("F4000005|0|mp3"), "?"},
        {QStringLiteral("F4|x|mp3"), "?"},
        {QStringLiteral("F4|4000000"), "?"},
        {QStringLiteral("Emp3"), "?"},
        {QStringLiteral("Emp3|") + dir.filePath(QStringLiteral("gone.tmp")), "?"},
        {QString(), "?"},
        {QStringLiteral("L") + dir.filePath(QStringLiteral("gone.mp3")), "0:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(num2timeRef(c.ref, db), QString::fromLatin1(c.text)) << c.ref.toStdString();
    EXPECT_EQ(num2timeRef(QStringLiteral("F4|4000000|mp3"), dir.filePath(QStringLiteral("nodb.rld"))),
              QStringLiteral("?"));
}

// Missing, empty and damaged files give the neutral answers.
TEST_F(Duration, BadFiles)
{
    const QByteArray wma = readFile(testData(QStringLiteral("wma-3s.wma")));
    const QByteArray cbr = readFile(testData(QStringLiteral("cbr128-44k-3s.mp3")));
    const QByteArray noise = randomBytes(100000, 99);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *text;
    } cases[] = {
        {"empty.mp3", {}, "0:00"},
        {"empty.wma", {}, "?"},
        {"zeros.mp3", QByteArray(160000, '\0'), "0:10"},
        {"zeros.wma", QByteArray(160000, '\0'), "?"},
        {"noise.wma", noise, "?"},
        {"truncated.mp3", cbr.left(3), "0:00"},
        {"truncated.wma", wma.left(20), "?"},
        {"tag-only.mp3", id3v2(QByteArray(500, 'p')).left(200), "0:00"},
        // A name that does not end in ".mp3" goes to the media service.
        {"zeros.mp3 ", QByteArray(160000, '\0'), "?"},
        {"noextension", QByteArray(160000, '\0'), "?"},
    };
    for (const auto &c : cases) {
        const QString p = make(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(num2time(p), QString::fromLatin1(c.text)) << c.name;
    }

    // Random bytes may hold a valid-looking header somewhere; the answer is
    // some finite length, and no crash.
    const QString n = make(QStringLiteral("noise.mp3"), noise);
    const double d = getMP3Duration(n);
    EXPECT_TRUE(std::isfinite(d) && d >= 0);
    EXPECT_NE(num2time(n), QStringLiteral("?"));

    // A missing file: 0 for MP3, no number from the service, and it stays
    // missing.
    const QString gone = dir.filePath(QStringLiteral("gone.mp3"));
    EXPECT_EQ(getMP3Duration(gone), 0.0);
    EXPECT_EQ(num2time(gone), QStringLiteral("0:00"));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(MP3PL(dir.filePath(QStringLiteral("gone.wma"))), QString());
    EXPECT_EQ(num2time(dir.filePath(QStringLiteral("gone.wma"))), QStringLiteral("?"));
    EXPECT_EQ(num2time(QString()), QStringLiteral("?"));
    EXPECT_EQ(num2time(dir.path()), QStringLiteral("?"));

    // A range that does not lie inside its file.
    const QString small = make(QStringLiteral("small.bin"), cbr);
    EXPECT_EQ(getMP3Duration(small, 1, quint64(cbr.size())), 0.0);
    EXPECT_EQ(MP3PL(small, quint64(cbr.size()) + 1, 0, QStringLiteral("wma")), QString());
}

// An open source answers exactly as the file forms do: the fixtures and a
// table of made objects lying in one file, some back to back (so one
// object's last bytes are read on into the next one's head), some at odd
// offsets between false syncs; and the whole list at once answers as each
// reference alone.
TEST_F(Duration, OpenSourceAnswersAsTheFiles)
{
    const QByteArray tag = id3v2(QByteArray(100, 'a') + QByteArray("\xFF\xE0\x00\x10", 4) + QByteArray(3000, 'c'));
    struct Object {
        QString name;
        QByteArray bytes;
    };
    QVector<Object> objects;
    for (const char *f : {"cbr128-44k-3s.mp3", "vbr-xing-44k-4s.mp3", "mpeg2-cbr32-22k-5s.mp3",
                          "id3v2-cover-cbr128-3s.mp3", "id3v1-tagged-2s.mp3", "wma-3s.wma"})
        objects.append({QString::fromLatin1(f), readFile(testData(QString::fromLatin1(f)))});
    const struct {
        const char *name;
        QByteArray bytes;
    } made[] = {
        {"plain.mp3", mpeg1L3At128 + QByteArray(40000, '\0')},
        {"tagged.mp3", tag + mpeg1L3At128 + QByteArray(20000, '\0') + id3v1()},
        {"xing.mp3", xingFrame(mpeg1L3At128, 36, 1200, 500000) + QByteArray(3000, '\0')},
        {"tiny.mp3", QByteArray("\xFF\xFB", 2)},
        {"empty.mp3", {}},
        {"noise.mp3", randomBytes(30000, 5)},
        {"tag-only.mp3", tag},
        {"zeros.wma", QByteArray(5000, '\0')},
    };
    for (const auto &m : made)
        objects.append({QString::fromLatin1(m.name), m.bytes});

    const QString container = dir.filePath(QStringLiteral("db.rld"));
    QFile out(container);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("RVLD\xFF\xFB\x90", 7));
    QStringList refs;
    QStringList files;
    for (int i = 0; i < objects.size(); ++i) {
        const QString ext = objects[i].name.section(u'.', -1);
        refs << QStringLiteral("F%1|%2|%3").arg(out.pos()).arg(objects[i].bytes.size()).arg(ext);
        out.write(objects[i].bytes);
        if (i % 3 == 2)
            out.write(QByteArray("TAG\xFF\xFB\x90", 6) + randomBytes(i % 2 ? 301 : 302, quint32(i)));
        files << make(QStringLiteral("alone%1.").arg(i) + ext, objects[i].bytes);
    }
    out.close();

    const MediaSource copy(container);
    ASSERT_TRUE(copy.isOpen());
    for (int i = 0; i < objects.size(); ++i) {
        const QStringList p = refs[i].mid(1).split(u'|');
        const quint64 off = p[0].toULongLong(), len = p[1].toULongLong();
        const QString &ext = p[2];
        const std::string what = objects[i].name.toStdString();
        EXPECT_EQ(getMP3Duration(copy, off, len), getMP3Duration(files[i])) << what;
        EXPECT_EQ(MP3PL(copy, off, len, ext), MP3PL(files[i])) << what;
        EXPECT_EQ(num2time(copy, off, len, ext), num2time(files[i])) << what;
        EXPECT_EQ(num2timeRef(refs[i], copy), num2time(files[i])) << what;
        EXPECT_EQ(num2timeRef(refs[i], container), num2time(files[i])) << what;
    }

    // The whole list at once, with linked, pending and malformed references
    // among the embedded ones.
    QStringList all = refs;
    all << u'L' + files[0] << QStringLiteral("Emp3|") + files[1] << QStringLiteral("Ewma|") + files[5]
        << QStringLiteral("F4|x|mp3") << QString() << u'L' + dir.filePath(QStringLiteral("gone.mp3"));
    for (int i = 0; i < 3; ++i)
        all += refs; // enough for the measuring to be spread out
    const QStringList lengths = num2timeRefs(all, container);
    ASSERT_EQ(lengths.size(), all.size());
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(lengths[i], num2timeRef(all[i], container)) << all[i].toStdString();
    EXPECT_TRUE(num2timeRefs({}, container).isEmpty());
}

// A database copy shorter than its references: every range that does not
// lie wholly inside it is "?", read through an open source, a list at once
// or by name; and a copy cut short after it was opened is read no further
// than its end.
TEST_F(Duration, ShortDatabaseCopy)
{
    const QByteArray object = mpeg1L3At128 + QByteArray(16000, '\0');
    const QString db = make(QStringLiteral("short.rld"), QByteArray("RVLD") + object);
    const qint64 size = 4 + object.size();
    const QStringList refs{
        QStringLiteral("F4|%1|mp3").arg(object.size() + 1),
        QStringLiteral("F%1|1|mp3").arg(size),
        QStringLiteral("F%1|10|wma").arg(size - 5),
        QStringLiteral("F18446744073709551615|2|mp3"),
        QStringLiteral("F2|18446744073709551615|mp3"),
    };
    const MediaSource copy(db);
    for (const QString &r : refs) {
        EXPECT_EQ(num2timeRef(r, copy), QStringLiteral("?")) << r.toStdString();
        EXPECT_EQ(num2timeRef(r, db), QStringLiteral("?")) << r.toStdString();
    }
    for (const QString &l : num2timeRefs(refs, db))
        EXPECT_EQ(l, QStringLiteral("?"));
    // The copy itself missing.
    EXPECT_EQ(num2timeRefs({QStringLiteral("F4|16004|mp3")}, dir.filePath(QStringLiteral("none.rld"))),
              QStringList{QStringLiteral("?")});

    // Cut short under an open source: the read comes short, which is a read
    // error (0 seconds), not bytes from past the end.
    const QString ref = QStringLiteral("F4|%1|mp3").arg(object.size());
    EXPECT_EQ(num2timeRef(ref, copy), QStringLiteral("0:01"));
    ASSERT_TRUE(QFile::resize(db, 100));
    EXPECT_EQ(getMP3Duration(copy, 4, quint64(object.size())), 0.0);
    EXPECT_EQ(num2timeRef(ref, copy), QStringLiteral("0:00"));
    EXPECT_EQ(MP3PL(copy, 4, quint64(object.size()), QStringLiteral("wma")), QString());
    EXPECT_EQ(num2timeRef(ref, db), QStringLiteral("?"));
}

namespace {

// One MPEG-1 Layer III frame at 44100 Hz of the given bitrate index (9 is
// 128 kbps: 417 bytes), filled with `fill`.
QByteArray frame(int bitrateIndex, char fill = '\0')
{
    static constexpr int kbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    const int bytes = 144 * kbps[bitrateIndex] * 1000 / 44100;
    return header(3, 1, bitrateIndex, 0) + QByteArray(bytes - 4, fill);
}

QByteArray frames(const QList<int> &bitrateIndexes)
{
    QByteArray b;
    for (int i : bitrateIndexes)
        b += frame(i);
    return b;
}

QByteArray repeated(int bitrateIndex, int n)
{
    return frames(QList<int>(n, bitrateIndex));
}

// A 128 kbps frame whose side information is followed by `block`.
QByteArray blockFrame(const QByteArray &block)
{
    QByteArray f = mpeg1L3At128 + QByteArray(32, '\0') + block;
    return f + QByteArray(417 - f.size(), '\0');
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// An APEv2 tag with a header and one item.
QByteArray apeTag()
{
    const QByteArray item = le32(5) + le32(0) + QByteArray("Title\0Words", 11);
    const auto part = [&](quint32 flags) {
        return QByteArray("APETAGEX") + le32(2000) + le32(quint32(item.size() + 32)) + le32(1) + le32(flags) +
               QByteArray(8, '\0');
    };
    return part(0xA0000000u) + item + part(0x80000000u);
}

QByteArray lyrics3v2()
{
    const QByteArray body = QByteArray("LYRICSBEGIN") + "LYR00011Hello world";
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray lyrics3v1()
{
    return QByteArray("LYRICSBEGIN") + "some words\xFF\xFB\x90" + "LYRICSEND";
}

} // namespace

// Files as encoders write them: the frame counts of their Xing, Info or
// VBRI blocks less the encoder's delay and padding, to the sample; streams
// without a block walked frame by frame when their bitrates differ; tags
// before and after the audio, and junk before it, are not audio.
TEST_F(Duration, EncodedFilesToTheSample)
{
    const QByteArray vbr = readFile(testData(QStringLiteral("lame-vbr-2s.mp3")));
    const QByteArray cbrBare = readFile(testData(QStringLiteral("cbr-noheader-2s.mp3")));
    const QByteArray vbrBare = readFile(testData(QStringLiteral("vbr-noheader-2s.mp3")));
    ASSERT_FALSE(vbr.isEmpty() || cbrBare.isEmpty() || vbrBare.isEmpty());
    // A picture in a tag holding a frame header, and junk with false syncs.
    const QByteArray picture = QByteArray("\x89PNG", 4) + frame(9, 'p') + header(3, 1, 9, 0) + QByteArray(300, 'p');
    const QByteArray junk = QByteArray("\xFF\xFB\x90\x44junk\xFF\xFB\x90", 11) + QByteArray(500, '\x11');
    const double walked = 78 * 1152 / 44100.0; // the frames of the bare VBR stream

    const struct {
        const char *name;
        QByteArray bytes;
        double seconds;
    } cases[] = {
        {"lame-vbr-2s.mp3", vbr, 2.0},
        {"lame-cbr-2s.mp3", readFile(testData(QStringLiteral("lame-cbr-2s.mp3"))), 2.0},
        {"ffmpeg-vbr-2s.mp3", readFile(testData(QStringLiteral("ffmpeg-vbr-2s.mp3"))), 2.0},
        {"lame-vbr-22k-2s.mp3", readFile(testData(QStringLiteral("lame-vbr-22k-2s.mp3"))), 2.0},
        {"vbr-noheader-2s.mp3", vbrBare, walked},
        {"cbr-noheader-2s.mp3", cbrBare, 8 * 16300 / 64000.0},
        // Two tags in a row, junk before a tag, false syncs in a picture.
        {"two-tags.mp3", id3v2(picture) + id3v2(QByteArray(700, 't')) + vbrBare, walked},
        {"junk-then-tag.mp3", junk + id3v2(picture) + vbrBare, walked},
        {"junk.mp3", junk + cbrBare, 8 * 16300 / 64000.0},
        // Tags after the audio, in either order.
        {"trailing-tags.mp3", cbrBare + apeTag() + lyrics3v2() + id3v1(), 8 * 16300 / 64000.0},
        {"trailing-tags-vbr.mp3", vbrBare + lyrics3v1() + apeTag() + id3v1(), walked},
        // A cut file: the frames present (42 after the Xing frame) less the
        // delay; a cut stream without a block, the whole frames present.
        {"cut.mp3", vbr.left(6000), (42 * 1152 - 576) / 44100.0},
        // Damaged bytes in the middle of a stream without a block.
        {"damaged.mp3", frames({9, 14, 5}) + QByteArray(333, '\x22') + frames({9, 9}), 5 * 1152 / 44100.0},
    };
    for (const auto &c : cases) {
        const QString p = make(QString::fromLatin1(c.name), c.bytes);
        EXPECT_NEAR(getMP3Duration(p), c.seconds, 1e-9) << c.name;
    }
}

// Hand-made blocks: which Xing fields exist is said by its flags, a VBRI
// block gives the count too, and a count needing more bytes than the file
// holds gives the frames that are there.
TEST_F(Duration, HeaderBlocks)
{
    const QByteArray lameTag = QByteArray("LAME3.100") + QByteArray(12, '\0') + QByteArray("\x24\x03\xE8", 3);
    const struct {
        const char *name;
        QByteArray bytes;
        double seconds;
    } cases[] = {
        // Frames only: the next four bytes are not a byte count.
        {"xing-frames.mp3", blockFrame("Xing" + be32(1) + be32(100) + be32(7)) + repeated(9, 100),
         100 * 1152 / 44100.0},
        // Bytes only: no frame count, so the rate of the frames.
        {"xing-bytes.mp3", blockFrame("Xing" + be32(2) + be32(500000) + be32(9)) + repeated(9, 99),
         8 * 417 * 100 / 128000.0},
        // Frames, seek table and quality, then the encoder's delay (576) and
        // padding (1000).
        {"xing-toc.mp3", blockFrame("Xing" + be32(13) + be32(100) + QByteArray(100, '\x05') + be32(57) + lameTag) +
                             repeated(9, 100),
         (100 * 1152 - 1576) / 44100.0},
        {"info-trim.mp3", blockFrame("Info" + be32(15) + be32(100) + be32(41700) + QByteArray(100, '\x05') +
                                     be32(57) + lameTag) + repeated(9, 100),
         (100 * 1152 - 1576) / 44100.0},
        // VBRI: version, delay, quality, bytes, frames.
        {"vbri.mp3",
         blockFrame(QByteArray("VBRI\0\x01\x04\x60\0\x4B", 10) + be32(417 * 50) + be32(49)) +
             frames({9, 14, 5, 9, 9}) + repeated(9, 44),
         49 * 1152 / 44100.0},
        // Counts larger than the file holds.
        {"xing-cut.mp3", blockFrame("Xing" + be32(3) + be32(100000) + be32(41700000)) + repeated(9, 10),
         10 * 1152 / 44100.0},
        {"xing-cut-no-bytes.mp3", blockFrame("Xing" + be32(1) + be32(100000)) + frames({9, 14, 5}),
         3 * 1152 / 44100.0},
        {"vbri-cut.mp3", blockFrame(QByteArray("VBRI\0\x01\x04\x60\0\x4B", 10) + be32(417 * 5000) + be32(4999)) +
                             repeated(9, 4),
         4 * 1152 / 44100.0},
        // Bitrates that differ among the first frames, and a stream whose
        // first frames agree (timed by their rate).
        {"vbr-bare.mp3", frames({9, 14, 1, 9, 5, 5, 11, 9}), 8 * 1152 / 44100.0},
        {"cbr-bare.mp3", repeated(9, 20) + frames({14, 1}), 8 * 417 * 20 / 128000.0 + 8 * (1044 + 104) / 128000.0},
    };
    for (const auto &c : cases) {
        const QString p = make(QString::fromLatin1(c.name), c.bytes);
        EXPECT_NEAR(getMP3Duration(p), c.seconds, 1e-9) << c.name;
    }
}
