// Batches in the main window: counts and captions in position order, adding
// the selected track to a batch, a new batch with it, and keeping the track
// clipboard's batch positions in step with the batch manager.
#include "catalogue/MainCore.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Services.h"

#include <QSet>
#include <algorithm>

int MainCore::BatchCount(const QString &BStr)
{
    return int(BStr.count(u'{'));
}

int MainCore::BatchTotal() const
{
    return int(fmt::parseCount(CF.GetValue(schema::batches())));
}

QString MainCore::BatchBID(int i) const
{
    return CF.GetValue(schema::batchAt(i));
}

QString MainCore::BatchValue(schema::BatchField field, const QString &bid) const
{
    if (bid.isEmpty() || bid == ConfigFile::NotFound)
        return {};
    const QString key = schema::batch(field, bid);
    return CF.Contains(key) ? CF.GetValue(key) : QString();
}

bool MainCore::BatchExists(const QString &bid) const
{
    return !bid.isEmpty() && bid != ConfigFile::NotFound && CF.Contains(schema::batch(schema::BatchField::Name, bid));
}

QString MainCore::BatchCaptionOf(const QString &bid) const
{
    return fmt::shortCaption(BatchValue(schema::BatchField::Name, bid)) + QStringLiteral(" (")
           + fmt::count(BatchCount(BatchValue(schema::BatchField::Contents, bid))) + u')';
}

QString MainCore::BatchCaption(int i) const
{
    return BatchCaptionOf(BatchBID(i));
}

QString MainCore::NewBatch(const QString &name, const QString &contents)
{
    const int n = BatchTotal();
    qint64 bid = std::max<qint64>(1, fmt::parseCount(CF.GetValue(schema::nextBid())));
    // A damaged file may hand out a BID in use; take the next free one.
    QSet<QString> used;
    for (int i = 1; i <= n; ++i)
        used.insert(BatchBID(i));
    auto taken = [&](const QString &b) {
        return used.contains(b) || CF.Contains(schema::batch(schema::BatchField::Name, b))
               || CF.Contains(schema::batch(schema::BatchField::Contents, b))
               || CF.Contains(schema::batch(schema::BatchField::Added, b));
    };
    qint64 next = 0;
    try {
        while (taken(QString::number(bid)))
            bid = fmt::nextId(bid);
        next = fmt::nextId(bid);
    } catch (const std::exception &e) {
        // The BIDs have run out: nothing is written.
        services::prompts().message(errorInfo(e).text(), QStringLiteral("New Batch"), MsgIcon::Critical, MsgButtons::OK);
        return {};
    }
    const QString b = QString::number(bid);
    CF.SetValue(schema::batch(schema::BatchField::Name, b), name);
    CF.SetValue(schema::batch(schema::BatchField::Contents, b), contents);
    CF.SetValue(schema::batch(schema::BatchField::Added, b), fmt::now());
    CF.SetValue(schema::batchAt(n + 1), b);
    CF.SetValue(schema::batches(), qint64(n + 1));
    CF.SetValue(schema::nextBid(), next);
    return b;
}

QStringList MainCore::BatchCaptions() const
{
    QStringList out;
    const int n = BatchTotal();
    for (int i = 1; i <= n; ++i)
        out << BatchCaption(i);
    return out;
}

namespace {
// The track the batch commands act on: the highlighted row of the artist
// the track list shows (as rename, remove, cut and copy); false with none.
bool batchTrack(MainCore &m, QString &aid, QString &tid, int &row)
{
    row = MainCore::HighlightedRow(m.lvTrack);
    aid = m.shownArtist();
    if (row < 0 || aid.isEmpty())
        return false;
    tid = m.lvTrack.text(row, m.SITID);
    return !tid.isEmpty();
}
} // namespace

void MainCore::mnuBatchlist_Click(int Index)
{
    // Only items that stand for a batch can be clicked; the design's item 0
    // with no batches is disabled.
    if (Index < 0 || Index + 1 > BatchTotal())
        return;
    QString aid, tid;
    int row = -1;
    if (!batchTrack(*this, aid, tid, row))
        return;
    const QString bid = BatchBID(Index + 1);
    const QString c = BatchValue(schema::BatchField::Contents, bid);
    const QString entry = schema::batchEntry(aid, tid);
    if (BatchExists(bid) && !c.contains(entry))
        CF.SetValue(schema::batch(schema::BatchField::Contents, bid), c + entry);
    Changed = true;
    BLCheck();
}

void MainCore::mnuBatchTNew_Click()
{
    QString aid, tid;
    int row = -1;
    if (!batchTrack(*this, aid, tid, row))
        return;
    // A BID counter at the top of its range is refused before a name is asked.
    try {
        fmt::nextId(fmt::parseCount(CF.GetValue(schema::nextBid())));
    } catch (const std::exception &e) {
        services::prompts().message(errorInfo(e).text(), QStringLiteral("New Batch"), MsgIcon::Critical, MsgButtons::OK);
        return;
    }
    const int n = BatchTotal() + 1;
    const QString name = services::prompts().input(
        QStringLiteral("Create new batch containing Track: ") + lvArtist.text(lvArtist.find(SIAID, aid))
            + QStringLiteral(" - ") + lvTrack.text(row) + u':',
        QStringLiteral("New Batch"), QStringLiteral("Batch ") + QString::number(n));
    if (name.isEmpty())
        return;
    NewBatch(name, schema::batchEntry(aid, tid));
    Changed = true;
    BLCheck();
}

void MainCore::txtWebsite_Change(const QString &text)
{
    const int row = lvArtist.currentRow();
    if (row < 0 || WebGet)
        return;
    lvArtist.setText(row, SIAWebsite, text);
    Changed = true;
}

namespace {
// The number of clipboard batch positions before the first 0.
int clipLength(const QVector<int> &L)
{
    int m = 0;
    while (m + 1 < L.size() && L[m + 1] != 0)
        ++m;
    return m;
}
} // namespace

void MainCore::ClipBatchDel(const QString &Selbatch)
{
    QVector<int> &L = ClipBatch;
    if (L.size() < 2 || L[1] == 0)
        return;
    const int sel = int(fmt::parseCount(Selbatch));
    const int m = clipLength(L);
    for (int j = 1; j <= m; ++j) {
        if (L[j] == sel) {
            // The last entry takes the removed entry's place.
            L[j] = L[m];
            L[m] = 0;
            break;
        }
    }
    // The later batches moved down one position.
    const int n = clipLength(L);
    for (int j = 1; j <= n; ++j)
        if (L[j] > sel)
            --L[j];
}

void MainCore::ClipBatchMove(int OldIndex, int newindex)
{
    QVector<int> &L = ClipBatch;
    if (L.size() < 2 || L[1] == 0)
        return;
    const int m = clipLength(L);
    const bool neighbours = newindex == OldIndex + 1 || newindex == OldIndex - 1;
    for (int j = 1; j <= m; ++j) {
        if (L[j] == OldIndex)
            L[j] = newindex;
        else if (neighbours && L[j] == newindex)
            L[j] = OldIndex;
    }
}
