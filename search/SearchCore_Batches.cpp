// The search window's batch commands: new batches from the results, adding
// and setting the results into the chosen batch, taking a track out of it
// and emptying it. Each writes the store at once and refreshes the chosen
// batch's combo item.
#include "catalogue/MainCore.h"
#include "platform/Format.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "search/SearchCore.h"

#include <QSet>
#include <QStringView>
#include <algorithm>

namespace {

void complain(const char *text, const char *title)
{
    services::prompts().message(QString::fromUtf8(text), QString::fromUtf8(title), MsgIcon::Exclamation,
                                MsgButtons::OK);
}

} // namespace

QString SearchCore::RowToken(int row) const
{
    return schema::batchEntry(lvResults.text(row, SIAID), lvResults.text(row, SITID));
}

QString SearchCore::AllTokens() const
{
    QString contents;
    contents.reserve(lvResults.count() * 8);
    for (int r = 0; r < lvResults.count(); ++r)
        contents += RowToken(r);
    return contents;
}

namespace {

// Every slice of text from a "{" to the next "}" goes into slices.
void addSlices(QStringView text, QSet<QStringView> &slices)
{
    for (qsizetype at = text.indexOf(u'{'); at >= 0; at = text.indexOf(u'{', at + 1)) {
        const qsizetype end = text.indexOf(u'}', at + 1);
        if (end < 0)
            break;
        slices.insert(text.mid(at, end - at + 1));
    }
}

} // namespace

QString SearchCore::AddTokens(QString contents, const QStringList &tokens)
{
    // A token with no brace inside its ends occurs in a text exactly when it
    // is one of the text's slices from a "{" to the next "}"; so the
    // contents are read once into a set of slices, not searched per token.
    // A slice across the join of two pieces holds two "{" and so never
    // equals such a token. The views point into contents and tokens, which
    // stay unchanged until the end.
    QSet<QStringView> slices;
    slices.reserve(contents.size() / 4 + tokens.size());
    addSlices(contents, slices);
    QString tail;
    tail.reserve(tokens.size() * (tokens.isEmpty() ? 0 : tokens.front().size()));
    for (const QString &t : tokens) {
        const bool clean = t.size() >= 2 && t.front() == u'{' && t.back() == u'}' && t.indexOf(u'{', 1) < 0
                           && t.indexOf(u'}') == t.size() - 1;
        if (clean) {
            // One lookup: insert tells whether the slice was there.
            const qsizetype before = slices.size();
            slices.insert(QStringView(t));
            if (slices.size() == before)
                continue;
            tail += t;
            continue;
        }
        if ((contents + tail).contains(t))
            continue;
        tail += t;
        addSlices(t, slices);
    }
    return contents + tail;
}

namespace {

// The BID of the batch chosen in cmbBatch; empty when item 0 is chosen or
// the batch is gone (deleted while this window stayed loaded).
QString chosenBid(const SearchCore &s, const MainCore &main)
{
    const int i = s.Crit.batch;
    if (i <= 0 || i > s.BatchItems.size())
        return {};
    const QString bid = s.BatchItems[i - 1].id;
    return main.BatchExists(bid) ? bid : QString();
}

} // namespace

void SearchCore::mnuBatchNew_Click()
{
    if (lvResults.count() == 0)
        return complain("Please search for some tracks first before creating a new batch", "Create New Batch Error");
    const QString name = services::prompts().input(QStringLiteral("Enter new batch name:"), QStringLiteral("New Batch"),
                                                   QStringLiteral("Batch ") + QString::number(Main.BatchTotal() + 1));
    if (name.isEmpty())
        return;
    Main.SetBusy(true);
    const QString bid = Main.NewBatch(name, AllTokens());
    Main.SetBusy(false);
    if (bid.isEmpty())
        return;
    ReadCriteria();
    BatchItems.push_back({bid, name + QStringLiteral(" (") + fmt::count(lvResults.count()) + u')'});
    ShowCombos();
    Main.Changed = true;
}

void SearchCore::mnuBatch1New_Click()
{
    if (lvResults.count() == 0)
        return complain("Please search for some tracks first before creating a new batch", "Create New Batch Error");
    const QString name = services::prompts().input(QStringLiteral("Enter new batch name:"), QStringLiteral("New Batch"),
                                                   QStringLiteral("Batch ") + QString::number(Main.BatchTotal() + 1));
    if (name.isEmpty())
        return;
    const QString bid = Main.NewBatch(name, RowToken(std::max(0, lvResults.currentRow())));
    if (bid.isEmpty())
        return;
    ReadCriteria();
    BatchItems.push_back({bid, name + QStringLiteral(" (1)")});
    ShowCombos();
    Main.Changed = true;
}

// Stores contents under the batch bid, renames its combo item by the new
// count and marks the database changed.
void SearchCore::storeBatch(const QString &bid, const QString &contents)
{
    Main.CF.SetValue(schema::batch(schema::BatchField::Contents, bid), contents);
    BatchItems[Crit.batch - 1].text = Main.BatchCaptionOf(bid);
    ShowCombos();
    Main.Changed = true;
}

void SearchCore::mnuBatch1Sel_Click()
{
    const char *title = "Add Tracks to Batch Error";
    if (lvResults.count() == 0)
        return complain("Please search for some tracks first before creating a new batch", title);
    ReadCriteria();
    const QString bid = chosenBid(*this, Main);
    if (bid.isEmpty())
        return complain("Please select a batch to add the track to by choosing one from the Batch ComboBox", title);
    const QString token = RowToken(std::max(0, lvResults.currentRow()));
    const QString contents = Main.BatchValue(schema::BatchField::Contents, bid);
    storeBatch(bid, contents.contains(token) ? contents : contents + token);
}

void SearchCore::mnuBatchSel_Click()
{
    const char *title = "Add Tracks to Batch Error";
    if (lvResults.count() == 0)
        return complain("Please search for some tracks first before adding them to a batch", title);
    ReadCriteria();
    const QString bid = chosenBid(*this, Main);
    if (bid.isEmpty())
        return complain("Please select a batch to add the tracks to by choosing one from the Batch ComboBox", title);
    QStringList tokens;
    tokens.reserve(lvResults.count());
    for (int r = 0; r < lvResults.count(); ++r)
        tokens << RowToken(r);
    storeBatch(bid, AddTokens(Main.BatchValue(schema::BatchField::Contents, bid), tokens));
}

void SearchCore::mnuBatchSet_Click()
{
    const char *title = "Set Tracks to Batch Error";
    if (lvResults.count() == 0)
        return complain("Please search for some tracks first before adding them to a batch", title);
    ReadCriteria();
    const QString bid = chosenBid(*this, Main);
    if (bid.isEmpty())
        return complain("Please select a batch to set the tracks to by choosing one from the Batch ComboBox", title);
    storeBatch(bid, AllTokens());
}

void SearchCore::mnuBatchRem_Click()
{
    if (lvResults.count() == 0)
        return complain("Please select a track to remove", "Remove Track from Batch Error");
    ReadCriteria();
    const QString bid = chosenBid(*this, Main);
    if (bid.isEmpty())
        return complain("Please select a batch to remove the track from by choosing one from the Batch ComboBox",
                        "Remove Track to Batch Error");
    const QString token = RowToken(std::max(0, lvResults.currentRow()));
    storeBatch(bid, Main.BatchValue(schema::BatchField::Contents, bid).remove(token));
}

void SearchCore::mnuBatchClear_Click()
{
    ReadCriteria();
    const QString bid = chosenBid(*this, Main);
    if (bid.isEmpty())
        return complain("Please select a batch to clear by choosing one from the Batch ComboBox",
                        "Clear Tracks from Batch Error");
    storeBatch(bid, QString());
}
