#include "catalogue/ReportList.h"

#include "support/Headless.h"

#include <QSignalSpy>

namespace {

ReportList *makeList(QObject *parent = nullptr)
{
    auto *l = new ReportList({QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("ID")}, parent);
    l->indexColumn(2);
    return l;
}

QStringList column(const ReportList &l, int col)
{
    QStringList out;
    for (int r = 0; r < l.count(); ++r)
        out << l.text(r, col);
    return out;
}

} // namespace

TEST(ReportList, AddRemoveAndFindThroughTheIndex)
{
    std::unique_ptr<ReportList> l(makeList());
    EXPECT_EQ(l->find(2, QStringLiteral("1")), -1);
    EXPECT_EQ(l->addRow({QStringLiteral("a"), QStringLiteral("0"), QStringLiteral("1")}, QStringLiteral("k1")), 0);
    EXPECT_EQ(l->addRow(QStringLiteral("b")), 1);
    EXPECT_EQ(l->cells(1), (QStringList{QStringLiteral("b"), QString(), QString()}));
    l->setText(1, 2, QStringLiteral("11"));
    l->addRow({QStringLiteral("c"), QStringLiteral("0"), QStringLiteral("111")});
    EXPECT_EQ(l->key(0), QStringLiteral("k1"));

    EXPECT_EQ(l->find(2, QStringLiteral("1")), 0);
    EXPECT_EQ(l->find(2, QStringLiteral("11")), 1);
    EXPECT_EQ(l->find(2, QStringLiteral("111")), 2);
    EXPECT_EQ(l->find(2, QStringLiteral("2")), -1);
    EXPECT_EQ(l->find(0, QStringLiteral("c")), 2); // an unindexed column
    EXPECT_EQ(l->find(0, QStringLiteral("C")), -1);

    // The index follows a changed cell in its column.
    l->setText(0, 2, QStringLiteral("5"));
    EXPECT_EQ(l->find(2, QStringLiteral("1")), -1);
    EXPECT_EQ(l->find(2, QStringLiteral("5")), 0);

    // ... and a removal moves the later rows up.
    l->removeRow(0);
    EXPECT_EQ(l->find(2, QStringLiteral("5")), -1);
    EXPECT_EQ(l->find(2, QStringLiteral("11")), 0);
    EXPECT_EQ(l->find(2, QStringLiteral("111")), 1);
    l->addRow({QStringLiteral("d"), QString(), QStringLiteral("7")});
    EXPECT_EQ(l->find(2, QStringLiteral("7")), 2);

    l->removeRow(99); // out of range: harmless
    l->setText(99, 0, QStringLiteral("x"));
    l->setKey(99, QStringLiteral("x"));
    l->setTag(-1, 5);
    EXPECT_EQ(l->text(99, 0), QString());
    EXPECT_EQ(l->key(99), QString());
    l->clear();
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(l->find(2, QStringLiteral("11")), -1);
}

TEST(ReportList, FirstMatchWinsForDuplicates)
{
    std::unique_ptr<ReportList> l(makeList());
    for (const char *id : {"4", "2", "4", "2"})
        l->addRow({QStringLiteral("n"), QString(), QString::fromLatin1(id)});
    EXPECT_EQ(l->find(2, QStringLiteral("4")), 0);
    EXPECT_EQ(l->find(2, QStringLiteral("2")), 1);
    l->addRow({QStringLiteral("n"), QString(), QStringLiteral("4")}); // appended while the index is built
    EXPECT_EQ(l->find(2, QStringLiteral("4")), 0);
    l->removeRow(0);
    EXPECT_EQ(l->find(2, QStringLiteral("4")), 1);
    l->setText(0, 2, QStringLiteral("4"));
    EXPECT_EQ(l->find(2, QStringLiteral("4")), 0);
    EXPECT_EQ(l->find(2, QStringLiteral("2")), 2);
}

TEST(ReportList, CurrentAndHighlightedRows)
{
    std::unique_ptr<ReportList> l(makeList());
    for (int i = 0; i < 4; ++i)
        l->addRow(QStringLiteral("r%1").arg(i));
    EXPECT_EQ(l->currentRow(), -1);
    l->setCurrentRow(2);
    EXPECT_EQ(l->currentRow(), 2);
    EXPECT_TRUE(l->isHighlighted(2));
    l->setHighlighted(0, true);
    EXPECT_TRUE(l->isHighlighted(0));
    EXPECT_EQ(l->currentRow(), 2);
    l->setHighlighted(2, false); // current but not highlighted
    EXPECT_EQ(l->currentRow(), 2);
    EXPECT_FALSE(l->isHighlighted(2));
    l->setCurrentRow(1);
    EXPECT_FALSE(l->isHighlighted(0));
    EXPECT_TRUE(l->isHighlighted(1));
    EXPECT_FALSE(l->isHighlighted(99));
    l->clearSelection();
    EXPECT_EQ(l->currentRow(), -1);
    EXPECT_FALSE(l->isHighlighted(1));
    l->setCurrentRow(3);
    l->setCurrentRow(-1);
    EXPECT_EQ(l->currentRow(), -1);
}

TEST(ReportList, SortTextIgnoresCaseAndIsStable)
{
    std::unique_ptr<ReportList> l(makeList());
    const char *rows[][2] = {{"beta", "1"}, {"Alpha", "2"}, {"alpha", "3"}, {"Gamma", "4"}, {"BETA", "5"}, {"", "6"}};
    for (const auto &r : rows)
        l->addRow({QString::fromLatin1(r[0]), QString(), QString::fromLatin1(r[1])});
    l->sortText(0, false);
    EXPECT_EQ(column(*l, 2), (QStringList{"6", "2", "3", "1", "5", "4"}));
    l->sortText(0, true);
    EXPECT_EQ(column(*l, 2), (QStringList{"4", "1", "5", "2", "3", "6"}));
    // The index answers for the new order.
    EXPECT_EQ(l->find(2, QStringLiteral("4")), 0);
    EXPECT_EQ(l->find(2, QStringLiteral("6")), 5);
}

TEST(ReportList, SortNumericReadsThousandsSeparators)
{
    std::unique_ptr<ReportList> l(makeList());
    const char *counts[] = {"1,234", "99", "0", "1,000", "99", "12,345", "7"};
    for (int i = 0; i < 7; ++i)
        l->addRow({QStringLiteral("n%1").arg(i), QString::fromLatin1(counts[i]), QString::number(i)});
    l->sortNumeric(1, true);
    EXPECT_EQ(column(*l, 1), (QStringList{"0", "7", "99", "99", "1,000", "1,234", "12,345"}));
    EXPECT_EQ(column(*l, 2), (QStringList{"2", "6", "1", "4", "3", "0", "5"})); // equal counts keep their order
    l->sortNumeric(1, false);
    EXPECT_EQ(column(*l, 1), (QStringList{"12,345", "1,234", "1,000", "99", "99", "7", "0"}));
    EXPECT_EQ(column(*l, 2), (QStringList{"5", "0", "3", "1", "4", "6", "2"}));
}

TEST(ReportList, SelectionFollowsTheRowsThroughASort)
{
    std::unique_ptr<ReportList> l(makeList());
    for (const char *n : {"d", "b", "a", "c"})
        l->addRow({QString::fromLatin1(n), QString(), QString::fromLatin1(n)});
    l->setCurrentRow(0);            // "d"
    l->setHighlighted(1, true);     // "b"
    QSignalSpy current(l->selection(), &QItemSelectionModel::currentChanged);
    l->sortText(0, false);          // a b c d
    EXPECT_EQ(l->text(l->currentRow()), QStringLiteral("d"));
    EXPECT_TRUE(l->isHighlighted(1));
    EXPECT_TRUE(l->isHighlighted(3));
    EXPECT_FALSE(l->isHighlighted(0));
    EXPECT_FALSE(l->isHighlighted(2));
    l->sortNumeric(2, true);        // all read 0: order kept
    EXPECT_EQ(column(*l, 0), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(l->currentRow(), 3);
    // The current item never passes through "none" while the rows move, so
    // a view does not see a new selection.
    for (const QList<QVariant> &args : std::as_const(current))
        EXPECT_TRUE(args.at(0).toModelIndex().isValid());
}

TEST(ReportList, IndexStaysRightAcrossSortedInsertsInTheMiddle)
{
    std::unique_ptr<ReportList> l(makeList());
    l->setKeptSorted(true, 0, false);
    for (const char *n : {"m", "c", "x"})
        l->addRow({QString::fromLatin1(n), QString(), QString::fromLatin1(n)});
    ASSERT_EQ(l->find(2, QStringLiteral("x")), 2);   // index built
    // Each insert lands before rows already indexed; a duplicate ID text
    // inserted above its first row becomes the answer, one below does not.
    const struct {
        const char *name, *id;
    } inserts[] = {{"a", "a"}, {"k", "k"}, {"b", "x"}, {"z", "c"}, {"n", "n"}};
    for (const auto &ins : inserts) {
        l->addRow({QString::fromLatin1(ins.name), QString(), QString::fromLatin1(ins.id)});
        for (int r = 0; r < l->count(); ++r) {
            const QString id = l->text(r, 2);
            int first = 0;
            while (l->text(first, 2) != id)
                ++first;
            EXPECT_EQ(l->find(2, id), first) << "after inserting " << ins.name << ", id " << id.toStdString();
        }
    }
    EXPECT_EQ(column(*l, 0), (QStringList{"a", "b", "c", "k", "m", "n", "x", "z"}));
}

TEST(ReportList, IndexStaysRightAcrossManySortedInserts)
{
    // Enough inserts at scattered places, with repeated IDs and rows landing
    // at the end, that the index folds its pending moves in several times.
    std::unique_ptr<ReportList> l(makeList());
    l->setKeptSorted(true, 0, false);
    l->addRow({QStringLiteral("m0000"), QString(), QStringLiteral("seed")});
    ASSERT_EQ(l->find(2, QStringLiteral("seed")), 0);
    quint32 x = 12345;
    for (int i = 0; i < 300; ++i) {
        x = x * 1103515245u + 12345u;
        const QString name = QString::number((x >> 8) % 10000).rightJustified(5, u'0');
        const QString id = i % 7 == 0 ? QStringLiteral("dup%1").arg(i % 3) : QString::number(i);
        l->addRow({i % 11 == 0 ? QStringLiteral("zz%1").arg(i, 3, 10, QChar(u'0')) : name, QString(), id});
        for (int r = 0; r < l->count(); ++r) {
            const QString want = l->text(r, 2);
            int first = 0;
            while (l->text(first, 2) != want)
                ++first;
            ASSERT_EQ(l->find(2, want), first) << "after insert " << i << ", id " << want.toStdString();
        }
    }
    EXPECT_EQ(l->find(2, QStringLiteral("nothing")), -1);
}

namespace {

// Rows whose cells a test can change under them: "name i", count, id; the
// id is held (given without reading the row).
struct ChangingSource : ReportList::RowSource {
    QStringList names;
    QStringList cells(int item) const override
    {
        return {names.value(item), QString::number(item * 10), QString::number(item)};
    }
    std::optional<QString> heldCell(int item, int col) const override
    {
        return col == 2 ? std::optional<QString>(QString::number(item)) : std::nullopt;
    }
};

} // namespace

// Lazy rows answer every call as rows of their cells do, and keep the cells
// they were made whole with.
TEST(ReportList, LazyRowsActAsRowsOfTheirCells)
{
    std::unique_ptr<ReportList> l(makeList());
    auto source = std::make_shared<ChangingSource>();
    source->names = {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")};
    l->addRow({QStringLiteral("first"), QStringLiteral("5"), QStringLiteral("x")});
    QSignalSpy inserted(l.get(), &QAbstractItemModel::rowsInserted);
    l->addLazyRows(source, 4);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_TRUE(l->hasLazyRows());
    EXPECT_EQ(column(*l, 2), (QStringList{"x", "0", "1", "2", "3"}));
    EXPECT_EQ(l->find(2, QStringLiteral("2")), 3);

    // A held cell leaves the row lazy: a change of the source still shows.
    source->names[0] = QStringLiteral("b2");
    EXPECT_EQ(l->text(1, 0), QStringLiteral("b2"));
    // Made whole, a row keeps its cells.
    source->names[0] = QStringLiteral("b3");
    EXPECT_EQ(l->cells(1), (QStringList{"b2", "0", "0"}));
    EXPECT_EQ(l->data(l->index(2, 1)).toString(), QStringLiteral("10"));
    EXPECT_EQ(l->find(0, QStringLiteral("a")), 3);

    // Moved, removed, edited and sorted, the rows keep their own cells.
    l->moveRowTo(4, 1);
    l->removeRow(0);
    EXPECT_EQ(column(*l, 2), (QStringList{"3", "0", "1", "2"}));
    l->setText(0, 1, QStringLiteral("99"));
    l->sortText(0, false);
    EXPECT_EQ(column(*l, 0), (QStringList{"a", "b2", "c", "d"}));
    EXPECT_EQ(column(*l, 1), (QStringList{"20", "0", "10", "99"}));
    EXPECT_FALSE(l->hasLazyRows());

    // makeWhole fixes every row as it reads now.
    l->clear();
    l->addLazyRows(source, 2);
    l->makeWhole();
    source->names = {QStringLiteral("gone"), QStringLiteral("gone")};
    EXPECT_EQ(column(*l, 0), (QStringList{"b3", "c"}));

    // Into a list kept sorted each goes to its place.
    l->setKeptSorted(true, 0);
    source->names = {QStringLiteral("bb"), QStringLiteral("a")};
    l->addLazyRows(source, 2);
    EXPECT_EQ(column(*l, 0), (QStringList{"a", "b3", "bb", "c"}));
    EXPECT_FALSE(l->hasLazyRows());
}
