/*
 * Checks ObjectRef::parse against a table of stored reference strings. Each row pairs a string
 * with the kind it must yield and, for kinds that carry data, the path, extension, offset and
 * length expected. The rows cover empty and bracketed values, linked paths with spaces, pending
 * refs whose path holds a bar (only the first bar splits), embedded offsets above 32 bits, and
 * embedded strings with too few, too many or non-numeric fields.
 */
#include "catalogue/store/ObjectRef.h"
#include <gtest/gtest.h>

TEST(ObjectRef, ParsesEveryKindAndRefusesBrokenOnes)
{
    const struct {
        const char *value;
        ObjectRef::Kind kind;
        const char *path, *ext;
        quint64 offset, length;
    } cases[] = {
        {"", ObjectRef::None, "", "", 0, 0},
        {"[NOT FOUND]", ObjectRef::None, "", "", 0, 0},
        {"L/music/a b.mp3", ObjectRef::Linked, "/music/a b.mp3", "", 0, 0},
        {"L", ObjectRef::Linked, "", "", 0, 0},
        {"Emp3|/tmp/x|y.tmp", ObjectRef::Pending, "/tmp/x|y.tmp", "mp3", 0, 0},
        {"E|/tmp/t", ObjectRef::Pending, "/tmp/t", "", 0, 0},
        {"Etxt", ObjectRef::Malformed, "", "", 0, 0},
        {"F12|5|txt", ObjectRef::Embedded, "", "txt", 12, 5},
        {"F4294967308|1|mp3", ObjectRef::Embedded, "", "mp3", 4294967308ULL, 1},
        {"F12|5|", ObjectRef::Embedded, "", "", 12, 5},
        {"F12|5", ObjectRef::Malformed, "", "", 0, 0},
        {"F12|5|a|b", ObjectRef::Malformed, "", "", 0, 0},
        {"Fx|5|mp3", ObjectRef::Malformed, "", "", 0, 0},
        {"F-1|5|mp3", ObjectRef::Malformed, "", "", 0, 0},
    };
    for (const auto &c : cases) {
        const ObjectRef r = ObjectRef::parse(QString::fromUtf8(c.value));
        EXPECT_EQ(r.kind, c.kind) << c.value;
        // Malformed and None results are checked for their kind only; their other fields are not
        // compared.
        if (r.kind == ObjectRef::Malformed || r.kind == ObjectRef::None)
            continue;
        EXPECT_EQ(r.path, QString::fromUtf8(c.path)) << c.value;
        EXPECT_EQ(r.ext, QString::fromUtf8(c.ext)) << c.value;
        EXPECT_EQ(r.offset, c.offset) << c.value;
        EXPECT_EQ(r.length, c.length) << c.value;
    }
}
