/*
 * Backs the multiple filename edit. Load collects each linked music reference (a value starting
 * with "L") of every listed artist's tracks into lstReplace. Replace rewrites the path column in
 * place, and OK checks each path exists before storing it back as "L" + path under the row's AID
 * and TID. OK then refreshes the shown track list and any search results from the store. Replace
 * and OK read only lstReplace's rows, so they act on what the last Load gathered.
 */
#include "dialogs/FilenameEdit.h"

#include "catalogue/MainCore.h"
#include "catalogue/store/Schema.h"
#include "platform/Format.h"
#include "platform/Services.h"
#include "search/SearchCore.h"

FilenameEdit::FilenameEdit(MainCore &m)
    : lstReplace({QStringLiteral("Filename"), QStringLiteral("Artist ID"), QStringLiteral("Track ID")}), m(m)
{
    // Only the path column is editable. The AID and TID columns identify the store key that OK
    // writes.
    lstReplace.setEditableColumn(0);
}

void FilenameEdit::Load()
{
    QVector<QStringList> rows;
    const ConfigFile &cf = m.CF;
    for (int a = 0; a < m.lvArtist.count(); ++a) {
        const QString aid = m.lvArtist.text(a, m.SIAID);
        // The track count is taken from the artist list's cell, not from the store.
        const qint64 n = fmt::parseCount(m.lvArtist.text(a, m.SIATracks));
        for (qint64 t = 1; t <= n; ++t) {
            const QString tid = cf.GetValue(schema::trackAt(aid, t));
            const QString ref = cf.GetValue(schema::track(aid, schema::TrackField::Filename, tid));
            // Only linked music is listed, with the leading "L" stripped so the row shows the bare
            // path.
            if (ref.startsWith(u'L'))
                rows.push_back({ref.mid(1), aid, tid});
        }
    }
    lstReplace.clear();
    lstReplace.addRows(rows);
    lstReplace.clearSelection();
}

QString FilenameEdit::ReplaceIgnoringCase(const QString &path, const QString &find, const QString &with)
{
    if (find.isEmpty())
        return path;
    QString out;
    qsizetype from = 0;
    // The search resumes after the inserted text, so a replacement containing find is not matched
    // again. For example, find "a" with "aa" on "ab" gives "aab".
    for (qsizetype at; (at = path.indexOf(find, from, Qt::CaseInsensitive)) >= 0; from = at + find.size())
        out.append(QStringView(path).mid(from, at - from)).append(with);
    // from stays 0 only when nothing matched, and then the original string is returned as it is.
    if (from == 0)
        return path;
    return out.append(QStringView(path).mid(from));
}

void FilenameEdit::Replace(const QString &find, const QString &with)
{
    m.SetBusy(true);
    for (int r = 0; r < lstReplace.count(); ++r) {
        const QString p = lstReplace.text(r);
        const QString q = ReplaceIgnoringCase(p, find, with);
        // Only rows whose text actually changes are rewritten.
        if (q != p)
            lstReplace.setText(r, 0, q);
    }
    m.SetBusy(false);
}

namespace {
// Sets column col of every row to cellFor(row). A list kept sorted on that
// column moves a changed row to its place: the row then at r is either one
// that moved down into it (not yet seen) or one already set, so r advances
// only past a row that needed no change.
template <typename F> void rewriteColumn(ReportList &list, int col, F cellFor)
{
    const bool moves = list.keptSorted() && list.sortKey() == col;
    for (int r = 0; r < list.count();) {
        const QString cell = cellFor(r);
        const bool same = list.text(r, col) == cell;
        if (!same)
            list.setText(r, col, cell);
        if (same || !moves)
            ++r;
    }
}
} // namespace

bool FilenameEdit::OK(SearchCore *search)
{
    m.SetBusy(true);
    for (int r = 0; r < lstReplace.count(); ++r) {
        const QString p = lstReplace.text(r);
        if (p.isEmpty() || !m.PWAD.FileExists(p)) {
            // Busy is ended here because the method returns from inside the loop.
            m.SetBusy(false);
            services::prompts().message(QStringLiteral("The file '") + p +
                                            QStringLiteral("' does not exist.  Please replace it with one that does."),
                                        QStringLiteral("File Does Not Exist"), MsgIcon::Exclamation);
            lstReplace.setCurrentRow(r);
            return false;
        }
        m.CF.SetValue(schema::track(lstReplace.text(r, 1), schema::TrackField::Filename, lstReplace.text(r, 2)),
                      u'L' + p);
        // Set per row, so rows written before a missing file still count as unsaved changes.
        m.Changed = true;
    }

    // The track list shows the artist it was filled for; its cells and the
    // search results' follow the store.
    if (const QString aid = m.shownArtist(); !aid.isEmpty())
        rewriteColumn(m.lvTrack, m.SITFilename, [&](int r) {
            const QString tid = m.lvTrack.text(r, m.SITID);
            const QString ref = m.CF.GetValue(schema::track(aid, schema::TrackField::Filename, tid));
            // A cell whose stored value is no longer linked keeps the text it had.
            return ref.startsWith(u'L') ? ref.mid(1) : m.lvTrack.text(r, m.SITFilename);
        });
    if (search)
        rewriteColumn(search->lvResults, search->SIFilename, [&](int r) {
            const ReportList &res = search->lvResults;
            return SearchCore::FN(m.CF.GetValue(
                schema::track(res.text(r, search->SIAID), schema::TrackField::Filename, res.text(r, search->SITID))));
        });
    m.SetBusy(false);
    // Runs only after every row is written and the lists are refreshed.
    m.ResetState(true);
    return true;
}
