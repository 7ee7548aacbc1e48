/*
 * Checks that GenreName turns a genre number into its name and that GenreList is indexed by genre
 * number. Numbers 0 to 147 carry the number in brackets, 148 to 150 have a plain name, and any
 * other number, negative ones included, gives an empty string.
 */
#include "catalogue/modGenres.h"
#include <gtest/gtest.h>

TEST(Genre, NamesByNumber)
{
    const struct {
        int n;
        const char *name;
    } cases[] = {{0, "Blues (0)"},        {13, "Pop (13)"}, {147, "SynthPop (147)"}, {148, "Garage"},
                 {149, "Nu Metal"},       {150, "Big Beat"}, {151, ""},              {255, ""},
                 {-1, ""},                {14, "R&B (14)"}, {67, "Psychadelic (67)"}, {133, "Negerpunk (133)"}};
    for (const auto &c : cases)
        EXPECT_EQ(GenreName(c.n), QString::fromUtf8(c.name)) << c.n;
}

TEST(Genre, ListIndexIsTheGenreNumber)
{
    const QStringList l = GenreList();
    // 151 entries: genre numbers 0 to 150.
    ASSERT_EQ(l.size(), 151);
    EXPECT_EQ(l[13], QStringLiteral("Pop (13)"));
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i], GenreName(i));
        if (i < 148) {
            EXPECT_TRUE(l[i].endsWith(QStringLiteral(" (%1)").arg(i))) << i;
        }
    }
}
