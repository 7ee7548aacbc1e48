// Arranging the result list by hand, and rows taken from the statistics.
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "platform/Format.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "search/SearchCore.h"

namespace {

const QString kStatsTitle = QStringLiteral("Add Tracks from Ravelune Statistics");

// Moves the current row by step and keeps it current; nothing happens with no current row or a
// destination past either end, e.g. step -1 at row 0 gives -1. The list stops being kept sorted
// first, so a sort does not put the row back.
void moveCurrent(ReportList &list, int step)
{
    const int p = list.currentRow();
    const int to = p + step;
    if (list.count() == 0 || p < 0 || to < 0 || to >= list.count())
        return;
    list.setKeptSorted(false);
    list.moveRowTo(p, to);
    list.setCurrentRow(to);
}

} // namespace

void SearchCore::mnuSearchUp_Click()
{
    if (MoveEnabled)
        moveCurrent(lvResults, -1);
}

void SearchCore::mnuSearchDown_Click()
{
    if (MoveEnabled)
        moveCurrent(lvResults, 1);
}

void SearchCore::mnuSearchRemove_Click()
{
    const int p = lvResults.currentRow();
    if (lvResults.count() == 0 || p < 0)
        return;
    lvResults.removeRow(p);
    // The row that slid into p becomes current, or the new last row when p was last; an emptied
    // list gets -1.
    lvResults.setCurrentRow(std::min(p, lvResults.count() - 1));
    ++Cleared;
    // Results stays the row count of the last search; only Cleared grows in the caption.
    SetResultCaption(Results);
}

void SearchCore::AddPickedTrack(const QString &aid, const QString &tid, const QString &artist, const QString &track,
                                const QString &artistAdded, const QString &trackAdded)
{
    QStringList row = ResultRow(aid, tid, artist, artistAdded);
    row[SITrack] = track;
    row[SITAdded] = trackAdded;
    AppendRows({row});
    // Results takes the whole row count, so the picked row joins the count of the list it was
    // added to.
    Results = lvResults.count();
    SetResultCaption(Results);
}

void SearchCore::mnuSearchStats_Click()
{
    if (!Main.Stats)
        return;
    const StatsCore &st = *Main.Stats;
    const ReportList &lv = st.lvStats;
    // Only rows marked 'Y' in the open column are counted or taken.
    const auto isOpen = [&](int r) { return lv.text(r, st.SIOpen) == QLatin1String("Y"); };
    int n = 0;
    for (int r = 0; r < lv.count(); ++r)
        n += isOpen(r);
    if (n == 0) {
        services::prompts().message(
            QStringLiteral("There are no tracks in the Ravelune Statistics list to add for the current database"),
            kStatsTitle, MsgIcon::Exclamation, MsgButtons::OK);
        return;
    }
    // With only one row to take, no question is asked.
    int k = 1;
    if (n > 1) {
        const QString answer =
            services::prompts()
                .input(QStringLiteral("Enter number of tracks to add from the top of the Ravelune Statistics list "
                                      "(from 1 to %1):")
                           .arg(n),
                       kStatsTitle, QString::number(n))
                .trimmed();
        // Only a whole number counts: a fraction or a word ends the command.
        if (answer.isEmpty() || !fmt::isDigits(answer) || answer.size() > 9)
            return;
        // At most nine digits keep toInt inside int; '0' passes the digit check and is turned away
        // by k < 1.
        k = answer.toInt();
        if (k < 1 || k > n)
            return;
    }
    ReadCriteria();
    // With Clear results on, the list and both counts start from zero; otherwise the rows go after
    // those already there.
    if (Crit.clear) {
        lvResults.clear();
        Results = 0;
        Cleared = 0;
    }
    // Whole cells: a long name comes across as the statistics list shows it.
    QVector<QStringList> rows;
    rows.reserve(k);
    // The first k rows marked open, in the list's order: with n 5 and k 2, the first two such
    // rows.
    for (int r = 0; r < lv.count() && rows.size() < k; ++r) {
        if (!isOpen(r))
            continue;
        QStringList row = ResultRow(lv.text(r, st.SIAID), lv.text(r, st.SITID), lv.text(r, st.SIArtist),
                                    lv.text(r, st.SIAAdded));
        row[SITrack] = lv.text(r, st.SITrack);
        row[SITAdded] = lv.text(r, st.SITAdded);
        rows.push_back(std::move(row));
    }
    AppendRows(rows);
    Results = lvResults.count();
    SetResultCaption(Results);
}
