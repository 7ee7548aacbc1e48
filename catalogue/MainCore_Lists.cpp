// The artist list and artist editing, filling the track list, track editing
// and the track clipboard, command enabling and list sorting: the parts of
// the main window that need no window.
#include "catalogue/Commands.h"
#include "catalogue/Duration.h"
#include "catalogue/MainCore.h"
#include "catalogue/store/Schema.h"
#include "catalogue/store/ObjectRef.h"
#include "catalogue/StatsCore.h"
#include "catalogue/modGenres.h"
#include "catalogue/modLVSort.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Services.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString kNotFound = ConfigFile::NotFound;
// Ten spaces are the blank caption: MenuCheck and SelectArtist put it in the caption labels when
// there is no artist or track to name.
const QString kTenBlanks(10, u' ');

// The fields of a track, in the clipboard's order.
constexpr schema::TrackField kClipFields[] = {schema::TrackField::Name,  schema::TrackField::Filename,
                                              schema::TrackField::Picture, schema::TrackField::Genre,
                                              schema::TrackField::Date,  schema::TrackField::Lyrics,
                                              schema::TrackField::Notes};
// Indexes into a clipboard record, which is built in kClipFields order, so ClipFile is the
// Filename value and ClipNotes the Notes value.
enum ClipField { ClipName, ClipFile, ClipPicture, ClipGenre, ClipDate, ClipLyrics, ClipNotes };

// The text one track takes in a batch's contents; removal and copying match it against the stored
// contents as it stands.
QString entryOf(const QString &aid, const QString &tid) { return schema::batchEntry(aid, tid); }

// A batch's contents without the entries named in drop, in one pass. An
// entry is a "{" up to the next "}" with no "{" between; anything else is
// kept as it is.
QString withoutEntries(const QString &contents, const QSet<QString> &drop)
{
    // Reserved at the input's size, since the output is never longer than the input.
    QString out;
    out.reserve(contents.size());
    const int n = int(contents.size());
    int i = 0;
    while (i < n) {
        // Text outside an entry is copied up to the next "{", or to the end when there is none.
        if (contents[i] != u'{') {
            const int next = int(contents.indexOf(u'{', i));
            const int end = next < 0 ? n : next;
            out += QStringView(contents).mid(i, end - i);
            i = end;
            continue;
        }
        // Scans for the closing "}"; a "{" met first means the span so far is not an entry.
        int j = i + 1;
        while (j < n && contents[j] != u'}' && contents[j] != u'{')
            ++j;
        // For contents "{a}x{b" with drop {"{a}"}: "{a}" is dropped and i moves to 3, "x" is kept,
        // then "{b" reaches the end with no "}" and is kept, giving "x{b".
        if (j < n && contents[j] == u'}') {
            const QStringView e = QStringView(contents).mid(i, j - i + 1);
            if (!drop.contains(e.toString()))
                out += e;
            i = j + 1;
        } else {
            // An unclosed "{" is kept as text and the scan restarts at the inner "{", so in
            // "{a{b}" the "{a" is kept and "{b}" is still checked as an entry.
            out += QStringView(contents).mid(i, j - i);
            i = j;
        }
    }
    return out;
}

// The genre cell of a stored genre number; a value that is not a number
// shows no genre.
QString genreText(const QString &stored)
{
    bool ok = false;
    // Surrounding blanks are trimmed first, so " 3 " shows GenreName(3), while "abc" or an empty
    // value shows an empty cell.
    const int n = stored.trimmed().toInt(&ok);
    return ok ? GenreName(n) : QString();
}

void copyInto(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        throw RvError(RvError::FileNotFound, QStringLiteral("File not found: '%1'").arg(from));
    // The target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    QFile src(from);
    if (!src.copy(to))
        throw RvError(RvError::PathFileAccess,
                      QStringLiteral("Path/File access error: '%1' (%2)").arg(from, src.errorString()));
}

} // namespace

// The artist whose tracks lvTrack holds. A list emptied by anything but
// its own filling (a new database, an open) holds no artist's tracks: the
// track commands then have no artist to act on, not one of the database
// that was open before.
QString MainCore::shownArtist()
{
    // lvTrack counts its clears. FillTrackList records that count just after its own clear, so any
    // later clear makes the two differ and the shown artist is forgotten.
    if (lvTrack.clears() != ShownClears)
        ShownAid.clear();
    return ShownAid;
}

// ---------------------------------------------------------------------------
// Helpers

int MainCore::GetDupNum(const ReportList &LV, const QString &CheckStr)
{
    // Only column 0 is compared, in upper case. With rows "Abba" and "Queen", asking for "ABBA"
    // gives 1 and "Yes" gives 0, so the result is a 1-based row number and 0 means no match.
    const QString want = CheckStr.toUpper();
    for (int r = 0; r < LV.count(); ++r)
        if (LV.text(r).toUpper() == want)
            return r + 1;
    return 0;
}

int MainCore::HighlightedRow(const ReportList &LV)
{
    // The current row wins when it is highlighted; otherwise the first highlighted row is taken,
    // and -1 means none is highlighted.
    const int cur = LV.currentRow();
    if (cur >= 0 && LV.isHighlighted(cur))
        return cur;
    for (int r = 0; r < LV.count(); ++r)
        if (LV.isHighlighted(r))
            return r;
    return -1;
}

QString MainCore::OneLine(const QString &text)
{
    QString s = text;
    // Each line break character becomes one blank, so "a\r\nb" becomes "a  b" with two blanks.
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

// Stops both players when the stop option is on.
void MainCore::StopPlay() { StopPlayIfSet(); }

// Null while there is no stats window; every stats update in this file checks for that and skips
// it.
ReportList *MainCore::StatsRows() { return Stats ? &Stats->lvStats : nullptr; }

int MainCore::StatsRow(const QString &aid, const QString &tid)
{
    if (!Stats)
        return -1;
    // With no stats window there is no row to find, hence -1.
    return m_statsIndex.find(&Stats->lvStats, Stats->SIOpen, Stats->SIAID, Stats->SITID, aid, tid);
}

// ---------------------------------------------------------------------------
// Selecting an artist

QString MainCore::PlayLength(const QString &ref) const
{
    // Measured where every track list's lengths are: off this thread.
    return num2timeRefs(QStringList{ref}, CurTFile).value(0);
}

void MainCore::FillTrackList(const QString &aid, qint64 count, bool playLengths)
{
    // The rows' cells first, then every play length, then the rows; a list
    // that keeps itself sorted is sorted once at the end rather than each
    // row finding its place.
    std::vector<QStringList> rows;
    QStringList refs;
    // A negative count reserves nothing and the loop below makes no rows, so the list is simply
    // emptied.
    rows.reserve(size_t(std::max<qint64>(count, 0)));
    refs.reserve(qsizetype(rows.capacity()));
    for (qint64 n = 1; n <= count; ++n) {
        // Each track's id is read from its numbered slot in the artist's list, and every cell is
        // then read by that id.
        const QString tid = CF.GetValue(schema::trackAt(aid, n));
        QStringList cells(lvTrack.columns());
        cells[0] = CF.GetValue(schema::track(aid, schema::TrackField::Name, tid));
        const QString ref = CF.GetValue(schema::track(aid, schema::TrackField::Filename, tid));
        // A reference starting with "L" shows its path without the "L"; any other reference shows
        // as an embedded file.
        cells[SITFilename] = ref.startsWith(u'L') ? ref.mid(1) : QStringLiteral("(Embedded file)");
        cells[SITGenre] = genreText(CF.GetValue(schema::track(aid, schema::TrackField::Genre, tid)));
        cells[SITDate] = CF.GetValue(schema::track(aid, schema::TrackField::Date, tid));
        cells[SITID] = tid;
        cells[SITAdded] = CF.GetValue(schema::track(aid, schema::TrackField::Added, tid));
        rows.push_back(std::move(cells));
        // refs runs parallel to rows, so lengths[i] belongs to rows[i]; a missing filename is
        // passed as an empty reference.
        refs.push_back(ref == kNotFound ? QString() : ref);
    }
    if (playLengths) {
        // All at once: the database copy is opened once for every embedded
        // object, and nothing is copied out of it.
        const QStringList lengths = num2timeRefs(refs, CurTFile);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i][SITPlayLength] = lengths[qsizetype(i)];
    }

    // The sort settings are saved and sorting is switched off while the rows go in, then switched
    // back on with the same key and order, so the list is sorted once.
    const bool kept = lvTrack.keptSorted();
    const int key = lvTrack.sortKey();
    const bool desc = lvTrack.sortDescending();
    if (kept)
        lvTrack.setKeptSorted(false);
    lvTrack.clear();
    ShownAid = aid;
    // Recorded after the clear, so shownArtist keeps this artist until the next clear that this
    // method does not make.
    ShownClears = lvTrack.clears();
    for (size_t i = 0; i < rows.size(); ++i) {
        const qint64 n = qint64(i) + 1;
        const int r = lvTrack.addRow(rows[i], schema::trackRow(n));
        // The tag is the track's 1-based position in the artist's list; DelTrack reads it to find
        // the list slot to remove.
        lvTrack.setTag(r, n);
    }
    if (kept)
        lvTrack.setKeptSorted(true, key, desc);
}

void MainCore::lvArtist_ItemClick()
{
    SelectArtist(lvArtist.currentRow());
}

void MainCore::SelectArtist(int row)
{
    // Out-of-range rows are ignored, which includes the -1 that a failed find passes in.
    if (row < 0 || row >= lvArtist.count())
        return;
    SetBusy(true);
    Aid = lvArtist.text(row, SIAID);
    const QString name = lvArtist.text(row);
    try {
        ResetState(true);
        // The row count comes from the artist row's tracks column, not from the database.
        FillTrackList(Aid, fmt::parseCount(lvArtist.text(row, SIATracks)));
        if (lvTrack.count() > 0) {
            // First row current, none highlighted: nothing plays.
            lvTrack.setCurrentRow(0);
            lvTrack.setHighlighted(0, false);
        }
        MenuCheck();
        lblArtistCaption = name;
        // A new artist has no current track, so the track caption is blanked.
        lblTrackCaption = kTenBlanks;
        ApplyMenuState();
        QString artist = QStringLiteral("Artist");
        const QString ref = CF.GetValue(schema::artistPicture(Aid));
        ShowPictureOf(artist, ref, name, GetObject(artist, ref));
        // WebGet is true only while ShowWebsite runs, and the error path clears it again.
        WebGet = true;
        txtWebsiteText = lvArtist.text(row, SIAWebsite);
        ShowWebsite(txtWebsiteText);
        WebGet = false;
        SetBusy(false);
    } catch (const std::exception &e) {
        WebGet = false;
        SetBusy(false);
        // On failure the busy state is cleared and the window laid out again before the error is
        // shown; by then the track list has already been filled.
        Form_Resize();
        const ErrorInfo err = errorInfo(e);
        services::prompts().message(QStringLiteral("There was an error displaying the picture '")
                                        + CF.GetValue(schema::artistPicture(Aid)) + QStringLiteral("' for the Artist '")
                                        + name + QStringLiteral("'.  Make sure the picture is valid.  ") + err.description
                                        + QStringLiteral(", ") + QString::number(err.number),
                                    QStringLiteral("Picture Error"), MsgIcon::Critical, MsgButtons::OK);
    }
}

// ---------------------------------------------------------------------------
// Artist commands

// A name of nothing but blanks is no name: it would show as an empty row.
static bool isBlankName(const QString &name)
{
    return name.trimmed().isEmpty();
}

void MainCore::mnuAAdd_Click()
{
    // No name is asked for when there is no number left for the artist.
    qint64 nextAid = 0;
    try {
        // The id after the current next-artist number is worked out before any prompt, so a stored
        // value that cannot be parsed stops the command before the user types a name.
        nextAid = fmt::nextId(fmt::parseCount(CF.GetValue(schema::nextAid())));
    } catch (const std::exception &e) {
        services::prompts().message(errorInfo(e).text(), QStringLiteral("Add Artist"), MsgIcon::Critical, MsgButtons::OK);
        return;
    }
    const QString name = OneLine(services::prompts().input(QStringLiteral("Add an artist:"), QStringLiteral("Add Artist")));
    // A cancelled prompt or a name of blanks adds nothing.
    if (isBlankName(name))
        return;
    if (GetDupNum(lvArtist, name) > 0) {
        const MsgAnswer a = services::prompts().message(
            QStringLiteral("The artist '") + name + QStringLiteral("' is already on the list.  Do you want to add it anyway?"),
            QStringLiteral("Duplicate Artist"), MsgIcon::Question, MsgButtons::YesNo, 2);
        if (a != MsgAnswer::Yes)
            return;
    }
    // The artist takes the current next-artist value as its id; the advanced value is stored only
    // after the artist has been added.
    Aid = CF.GetValue(schema::nextAid());
    ArtistAdd(name);
    // The new row is found by id, not by name, because a duplicate name may have been accepted.
    const int r = lvArtist.find(SIAID, Aid);
    if (r >= 0) {
        lvArtist.setCurrentRow(r);
        lvArtist.setHighlighted(r, false);
    }
    CF.SetValue(schema::nextAid(), nextAid);
    MenuCheck();
    Changed = true;
}

// Asked when a rename gives a row the name another row has already.
static bool confirmDuplicateName(const QString &what, const QString &title, const QString &oldText,
                                 const QString &newText)
{
    // Only Yes confirms; any other answer refuses the rename.
    return services::prompts().message(QStringLiteral("There is already an ") + what
                                           + QStringLiteral(" in the list called '") + newText
                                           + QStringLiteral("', are you sure you want to rename '") + oldText
                                           + QStringLiteral("' to '") + newText + QStringLiteral("'?"),
                                       title, MsgIcon::Question, MsgButtons::YesNo)
        == MsgAnswer::Yes;
}

bool MainCore::lvArtist_AfterLabelEdit(int row, const QString &NewString)
{
    // Returning false cancels the edit, so the row keeps its old text.
    if (row < 0 || row >= lvArtist.count())
        return false;
    const QString newText = OneLine(NewString);
    if (isBlankName(newText))
        return false;   // the edit is cancelled; the row keeps its name
    const QString oldText = lvArtist.text(row);
    const QString aid = lvArtist.text(row, SIAID);
    // The same name again, or a rename refused, changes nothing.
    if (newText == oldText)
        return true;
    // A change of case alone skips the duplicate check, because GetDupNum compares in upper case
    // and would find the row being renamed.
    if (oldText.toUpper() == newText.toUpper()) {
        lvArtist.setText(row, 0, newText);
        Changed = true;
        return true;
    }
    // With rows "Abba" and "Queen", renaming "Queen" to "abba" finds row 1 and asks before going
    // on.
    if (GetDupNum(lvArtist, newText) > 0) {
        if (!confirmDuplicateName(QStringLiteral("artist"), QStringLiteral("Rename Artist"), oldText, newText))
            return false;
    }
    lvArtist.setText(row, 0, newText);
    Changed = true;
    // The caption follows the rename only when the renamed row is the selected artist.
    if (aid == Aid) {
        lblArtistCaption = newText;
        ApplyMenuState();
    }
    if (ReportList *st = StatsRows()) {
        // Only stats rows marked "Y" in the open column and belonging to this artist are renamed;
        // every such row is changed, one per track.
        for (int r = 0; r < st->count(); ++r)
            if (st->text(r, Stats->SIOpen) == QLatin1String("Y") && st->text(r, Stats->SIAID) == aid)
                st->setText(r, Stats->SIArtist, newText);
    }
    return true;
}

void MainCore::mnuARemove_Click()
{
    const int row = HighlightedRow(lvArtist);
    if (row < 0)
        return;
    const QString name = lvArtist.text(row);
    const QString aid = lvArtist.text(row, SIAID);
    if (services::prompts().message(QStringLiteral("Are you sure you want to remove the artist '") + name
                                        + QStringLiteral("'?  All tracks for this artist will also be removed!"),
                                    QStringLiteral("Remove Artist"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes)
        return;
    SetBusy(true);

    // The artist's tracks and their keys.
    const qint64 count = fmt::parseCount(lvArtist.text(row, SIATracks));
    // Each entry collected here is removed from every batch in one pass per batch, instead of one
    // pass per track.
    QSet<QString> entries;
    entries.reserve(int(count));
    for (qint64 n = 1; n <= count; ++n) {
        const QString tidKey = schema::trackAt(aid, n);
        const QString tid = CF.GetValue(tidKey);
        // Every field of each track is deleted, then the slot that held its id.
        for (const schema::TrackField f : schema::kTrackFields)
            CF.DeleteKey(schema::track(aid, f, tid));
        CF.DeleteKey(tidKey);
        entries.insert(entryOf(aid, tid));
    }
    CF.DeleteKey(schema::artistPicture(aid));
    CF.DeleteKey(schema::nextTid(aid));

    // Their batch entries, one pass per batch.
    const QString batches = CF.GetValue(schema::batches());
    // When there are no batches, or the artist had no tracks, the batch contents are left alone.
    if (batches != kNotFound && !entries.isEmpty()) {
        const qint64 nb = fmt::parseCount(batches);
        for (qint64 i = 1; i <= nb; ++i) {
            const QString key = schema::batch(schema::BatchField::Contents, CF.GetValue(schema::batchAt(i)));
            // A batch number whose contents key is missing is skipped rather than created.
            if (!CF.Contains(key))
                continue;
            const QString c = CF.GetValue(key);
            const QString kept = withoutEntries(c, entries);
            // A shorter result means an entry was dropped; unchanged contents are not written
            // back.
            if (kept.size() != c.size())
                CF.SetValue(key, kept);
        }
    }

    if (ReportList *st = StatsRows()) {
        // The rows are walked from the last one so that removing a row does not skip the row after
        // it.
        for (int r = st->count() - 1; r >= 0; --r)
            if (st->text(r, Stats->SIOpen) == QLatin1String("Y") && st->text(r, Stats->SIAID) == aid)
                st->removeRow(r);
    }

    lvArtist.removeRow(row);
    if (lvArtist.count() > 0) {
        lvArtist.setCurrentRow(0);
        // The first remaining artist is shown, which fills the track list from that artist's data.
        SelectArtist(0);
    } else {
        // No artist is left to show tracks of.
        lvTrack.clear();
        ShownAid.clear();
    }
    Changed = true;
    MenuCheck();
    // The selection state is reset after the list has changed, then the busy state is cleared.
    ResetState(true);
    SetBusy(false);
}

void MainCore::mnuATCount_Click()
{
    SetBusy(true);
    const QString heading = CurFile.isEmpty()
                                ? QStringLiteral("Artist and Track Count:")
                                : QStringLiteral("Artist and Track Count in database '") + CurFile + QStringLiteral("':");
    qint64 total = 0;
    // The total is the sum of the artists' tracks columns, not a count of database keys.
    for (int r = 0; r < lvArtist.count(); ++r)
        total += fmt::parseCount(lvArtist.text(r, SIATracks));
    SetBusy(false);
    services::prompts().message(heading + QStringLiteral("\r\n\r\nArtists: ") + fmt::count(lvArtist.count())
                                    + QStringLiteral("\r\n\r\nTracks: ") + fmt::count(total),
                                QStringLiteral("Artist and Track Count"), MsgIcon::Information, MsgButtons::OK);
}

// A click on the empty part of the artist list drops the highlight, stops playing and resets the
// commands; an empty list is left alone.
void MainCore::lvArtist_EmptyClick()
{
    if (lvArtist.count() == 0)
        return;
    lvArtist.setHighlighted(lvArtist.currentRow(), false);
    StopPlay();
    ResetState(true);
    MenuCheck();
}

// ---------------------------------------------------------------------------
// Track commands

bool MainCore::lvTrack_AfterLabelEdit(int row, const QString &NewString)
{
    // An empty artist means the track list no longer shows any artist's tracks, so the edit is
    // refused.
    const QString aid = shownArtist();
    if (row < 0 || row >= lvTrack.count() || aid.isEmpty())
        return false;
    const QString newText = OneLine(NewString);
    if (isBlankName(newText))
        return false;
    const QString oldText = lvTrack.text(row);
    const QString tid = lvTrack.text(row, SITID);
    const QString key = schema::track(aid, schema::TrackField::Name, tid);
    if (newText == oldText)
        return true;   // the same name again changes nothing
    // A case-only rename skips the duplicate check for the same reason as in artist renaming, but
    // it is still written to the database.
    if (oldText.toUpper() == newText.toUpper()) {
        CF.SetValue(key, newText);
        Changed = true;
        lvTrack.setText(row, 0, newText);
        return true;
    }
    if (GetDupNum(lvTrack, newText) > 0) {
        if (!confirmDuplicateName(QStringLiteral("track"), QStringLiteral("Rename Track"), oldText, newText))
            return false;
    }
    CF.SetValue(key, newText);
    Changed = true;
    lvTrack.setText(row, 0, newText);
    // The track caption changes only when the renamed track is the current track of the current
    // artist.
    if (aid == Aid && tid == Tid) {
        lblTrackCaption = newText;
        ApplyMenuState();
    }
    if (ReportList *st = StatsRows()) {
        // A track has at most one stats row to change, so the search stops at the first match.
        for (int r = 0; r < st->count(); ++r)
            if (st->text(r, Stats->SIOpen) == QLatin1String("Y") && st->text(r, Stats->SIAID) == aid
                && st->text(r, Stats->SITID) == tid) {
                st->setText(r, Stats->SITrack, newText);
                break;
            }
    }
    return true;
}

void MainCore::mnuTRemove_Click()
{
    const int row = HighlightedRow(lvTrack);
    const QString aid = shownArtist();
    if (row < 0 || aid.isEmpty())
        return;
    // The confirmation names the artist by looking up the shown artist's row, not the current
    // artist row.
    const QString artist = lvArtist.text(lvArtist.find(SIAID, aid));
    if (services::prompts().message(QStringLiteral("Are you sure that you want to remove the track '") + lvTrack.text(row)
                                        + QStringLiteral("' from the artist '") + artist + QStringLiteral("'?"),
                                    QStringLiteral("Remove Track"), MsgIcon::Question, MsgButtons::YesNo)
        == MsgAnswer::Yes)
        DelTrack();
}

void MainCore::DelTrack()
{
    const int row = HighlightedRow(lvTrack);
    const QString aid = shownArtist();
    if (row < 0 || aid.isEmpty())
        return;
    const QString tid = lvTrack.text(row, SITID);
    // The tag is where the row was in the list when it was filled; it is checked against the
    // database below before it is used.
    qint64 n = lvTrack.tag(row);
    SetBusy(true);

    const QString batches = CF.GetValue(schema::batches());
    if (batches != kNotFound) {
        // Only this one track's entry is dropped, by the same one-pass scan used when an artist is
        // removed.
        const QSet<QString> drop{entryOf(aid, tid)};
        const qint64 nb = fmt::parseCount(batches);
        for (qint64 i = 1; i <= nb; ++i) {
            const QString key = schema::batch(schema::BatchField::Contents, CF.GetValue(schema::batchAt(i)));
            if (!CF.Contains(key))
                continue;
            const QString c = CF.GetValue(key);
            const QString kept = withoutEntries(c, drop);
            if (kept.size() != c.size())
                CF.SetValue(key, kept);
        }
    }

    // The TID list entry goes only when it is this track's; a stale
    // position is looked up again.
    const int artistRow = lvArtist.find(SIAID, aid);
    const qint64 count = fmt::parseCount(lvArtist.text(artistRow, SIATracks));
    const QString listKey = schema::trackList(aid);
    // For example, with tag 3, a count of 5 and slot 3 holding a different id, the slots 1 to 5
    // are searched for this id, and n stays 0 when none holds it.
    if (n < 1 || n > count || CF.GetValue(schema::trackAt(aid, n)) != tid) {
        n = 0;
        for (qint64 k = 1; k <= count; ++k)
            if (CF.GetValue(schema::trackAt(aid, k)) == tid) {
                n = k;
                break;
            }
    }
    // The artist's track count and its list change only when a slot was found; the track's fields
    // are deleted in either case.
    if (n > 0 && artistRow >= 0) {
        lvArtist.setText(artistRow, SIATracks, fmt::count(count - 1));
        const QString countKey = schema::artist(schema::ArtistField::Tracks, aid);
        CF.SetValue(countKey, count - 1);
        CF.RemoveListItem(countKey, listKey, n);
        CF.DeleteKey(countKey);
    }
    for (const schema::TrackField f : schema::kTrackFields)
        CF.DeleteKey(schema::track(aid, f, tid));

    // The track list is filled again from the database, so the rows' tags match the shortened
    // list.
    SelectArtist(artistRow);

    if (ReportList *st = StatsRows()) {
        // The first stats row for this artist and track is removed, and the search stops there.
        for (int r = 0; r < st->count(); ++r)
            if (st->text(r, Stats->SIOpen) == QLatin1String("Y") && st->text(r, Stats->SIAID) == aid
                && st->text(r, Stats->SITID) == tid) {
                st->removeRow(r);
                break;
            }
    }
    ResetState(true);
    MenuCheck();
    Changed = true;
    SetBusy(false);
}

// A clipboard copy of an object reference: a pending or embedded object is
// copied into a fresh registered temporary file, so the copy lives on after
// a save, a new database or an open, and no two tracks share one file.
static QString ownCopy(MainCore &m, const QString &ref)
{
    // A malformed reference stops the copy with an error before any file is made.
    const ObjectRef r = ObjectRef::parse(ref);
    if (r.kind == ObjectRef::Malformed)
        throw RvError(RvError::BadFileFormat, QStringLiteral("The database file is damaged: the place of a stored file cannot be read"));
    if (r.kind != ObjectRef::Pending && r.kind != ObjectRef::Embedded)
        return ref == ConfigFile::NotFound ? QString() : ref;
    if (r.kind == ObjectRef::Pending)
        m.MakeHeldFile(r.path);
    const QString t = m.PWAD.TempFileName();
    if (r.kind == ObjectRef::Pending)
        copyInto(r.path, t);
    else
        m.PWAD.ReadBytes(m.CurTFile, r.offset, r.length, t);
    m.RegisterTemp(t);
    // The result is an embedded-style reference: "E", the cleaned extension, "|", then the
    // temporary file's path.
    return u'E' + MainCore::SafeExt(r.ext) + u'|' + t;
}

void MainCore::mnuTCopy_Click()
{
    const int row = HighlightedRow(lvTrack);
    const QString aid = shownArtist();
    if (row < 0 || aid.isEmpty())
        return;
    const QString tid = lvTrack.text(row, SITID);
    SetBusy(true);
    try {
        QStringList rec;
        // The record is read in kClipFields order, so ClipField values index it.
        for (const schema::TrackField f : kClipFields)
            rec << CF.GetValue(schema::track(aid, f, tid));
        // Only the four object fields get their own copies; the name, genre and date are kept as
        // plain text.
        for (int f : {ClipFile, ClipPicture, ClipLyrics, ClipNotes})
            rec[f] = ownCopy(*this, rec[f]);

        // The positions keep the clipboard's current size. Slot 0 stays 0 and the batch numbers go
        // from slot 1 on, so at most size - 1 batches are recorded.
        QVector<int> positions(ClipBatch.size(), 0);
        int k = 0;
        const QString entry = entryOf(aid, tid);
        const qint64 nb = fmt::parseCount(CF.GetValue(schema::batches()));
        // With a size of 4 and the entry found in batches 2 and 5, positions becomes {0, 2, 5, 0};
        // scanning stops once the slots are full.
        for (qint64 i = 1; i <= nb && k < int(positions.size()) - 1; ++i) {
            const QString c = CF.GetValue(schema::batch(schema::BatchField::Contents, CF.GetValue(schema::batchAt(i))));
            // The match is a substring test on the batch contents.
            if (!c.isEmpty() && c != kNotFound && c.contains(entry))
                positions[++k] = int(i);
        }
        // The clipboard changes only after every copy has worked, so a failed copy leaves the
        // previous clipboard as it was.
        ClipRecord = rec;
        ClipBatch = positions;
    } catch (...) {
        SetBusy(false);
        throw;
    }
    // Paste and toolbar button 23 are enabled once the clipboard holds a record.
    MenuEnabled[QStringLiteral("mnuTPaste")] = true;
    MenuEnabled[QStringLiteral("tb23")] = true;
    ApplyMenuState();
    SetBusy(false);
}

void MainCore::mnuTCut_Click()
{
    if (HighlightedRow(lvTrack) < 0 || shownArtist().isEmpty())
        return;
    // This copy, not a window's version of the command: a copy that failed
    // raises here and the track stays.
    MainCore::mnuTCopy_Click();
    DelTrack();
}

void MainCore::mnuTPaste_Click()
{
    const QString aid = shownArtist();
    // Pasting needs a shown artist and an enabled paste command.
    if (aid.isEmpty() || !MenuEnabled.value(QStringLiteral("mnuTPaste")))
        return;
    SetBusy(true);
    QStringList rec = ClipRecord;
    try {
        // Each pasted track gets its own copies of the clipboard's objects.
        for (int f : {ClipFile, ClipPicture, ClipLyrics, ClipNotes})
            rec[f] = ownCopy(*this, rec[f]);
    } catch (...) {
        SetBusy(false);
        throw;
    }
    const QString added = fmt::now();
    // The next-track value is read before TrackAdd runs, and it is the id used for the batch
    // entries and the new row's ID cell.
    const QString tid = CF.GetValue(schema::nextTid(aid));
    TrackAdd(aid, rec[ClipName], rec[ClipFile], rec[ClipPicture], rec[ClipGenre], rec[ClipDate], rec[ClipLyrics],
             rec[ClipNotes], added);

    const QString entry = entryOf(aid, tid);
    // The positions are read from slot 1 until the first 0, so the unused slots end the loop.
    for (int p = 1; p < ClipBatch.size() && ClipBatch[p] != 0; ++p) {
        const QString bid = CF.GetValue(schema::batchAt(ClipBatch[p]));
        if (bid == kNotFound)
            continue;
        const QString key = schema::batch(schema::BatchField::Contents, bid);
        const QString c = CF.GetValue(key);
        // The entry is appended to the end of each batch, and missing contents count as empty.
        CF.SetValue(key, (c == kNotFound ? QString() : c) + entry);
    }

    const int artistRow = lvArtist.find(SIAID, aid);
    // The count is read after TrackAdd, and it becomes the new row's tag and track-row argument.
    const qint64 n = fmt::parseCount(lvArtist.text(artistRow, SIATracks));
    QStringList cells(lvTrack.columns());
    cells[0] = rec[ClipName];
    const QString &ref = rec[ClipFile];
    cells[SITFilename] = ref.startsWith(u'L') ? ref.mid(1) : QStringLiteral("(Embedded file)");
    cells[SITGenre] = genreText(rec[ClipGenre]);
    cells[SITDate] = rec[ClipDate];
    cells[SITID] = tid;
    cells[SITAdded] = added;
    // Only this one row's play length is measured, and the list is not filled again.
    cells[SITPlayLength] = PlayLength(ref);
    const int r = lvTrack.addRow(cells, schema::trackRow(n));
    lvTrack.setTag(r, n);
    SetBusy(false);
}

void MainCore::lvTrack_EmptyClick()
{
    if (lvTrack.count() == 0)
        return;
    // Dropping the track highlight brings back the artist's picture in place of the track's.
    lvTrack.setHighlighted(lvTrack.currentRow(), false);
    ClearTrackPicture();
    StopPlay();
    ResetState(true);
    try {
        QString artist = QStringLiteral("Artist");
        const QString ref = CF.GetValue(schema::artistPicture(Aid));
        ShowPictureOf(artist, ref, lvArtist.text(lvArtist.find(SIAID, Aid)), GetObject(artist, ref));
    } catch (const std::exception &e) {
        const ErrorInfo err = errorInfo(e);
        services::prompts().message(QStringLiteral("There was an error displaying the picture '")
                                        + CF.GetValue(schema::artistPicture(Aid)) + QStringLiteral("' for the Artist '")
                                        + lvArtist.text(lvArtist.find(SIAID, Aid)) + QStringLiteral("'.  Make sure the picture is valid.  ")
                                        + err.description + QStringLiteral(", ") + QString::number(err.number),
                                    QStringLiteral("Picture Error"), MsgIcon::Critical, MsgButtons::OK);
    }
}

// ---------------------------------------------------------------------------
// The clipboard's batch positions

void MainCore::ClipBatchClear()
{
    // Fill keeps the size, so the next copy still has the same number of batch slots to use.
    ClipBatch.fill(0);
}

// ClipBatchDel and ClipBatchMove live with the batch commands.

// ---------------------------------------------------------------------------
// Pictures

void MainCore::picArtist_RightClick()
{
    QString artist = QStringLiteral("Artist");
    // An empty path means the artist has no picture, so nothing is shown.
    const QString path = GetObject(artist, CF.GetValue(schema::artistPicture(Aid)));
    if (path.isEmpty())
        return;
    // A path that exists opens the viewer; any other path shows the cannot-find message.
    if (PWAD.FileExists(path)) {
        ShowPictureViewer(QStringLiteral("View Picture for ") + lvArtist.text(lvArtist.currentRow()), path);
        return;
    }
    CannotFindPicture(QStringLiteral("artist"), path);
}

void MainCore::ShowPictureOf(const QString &what, const QString &ref, const QString &name, const QString &path)
{
    constexpr int kInvalidPicture = 481;
    const bool artist = what == QLatin1String("Artist");
    try {
        // The picture is shown in the artist's or the track's picture box, chosen by the word
        // passed in what.
        artist ? ShowArtistPicture(path) : ShowTrackPicture(path);
    } catch (const std::exception &e) {
        const ErrorInfo err = errorInfo(e);
        // Only the invalid-picture error is handled here; any other error goes on to the caller.
        if (err.number != kInvalidPicture)
            throw;
        artist ? ClearArtistPicture() : ClearTrackPicture();
        // Each bad reference is reported once: it is added to UnshownPictures, and later failures
        // for it only clear the picture.
        if (UnshownPictures.contains(ref))
            return;
        UnshownPictures << ref;
        services::prompts().message(QStringLiteral("There was an error displaying the picture '") + ref
                                        + QStringLiteral("' for the ") + what + QStringLiteral(" '") + name
                                        + QStringLiteral("'.  Make sure the picture is valid.  ") + err.description
                                        + QStringLiteral(", ") + QString::number(err.number),
                                    QStringLiteral("Picture Error"), MsgIcon::Critical, MsgButtons::OK);
    }
}

void MainCore::CannotFindPicture(const QString &what, const QString &path)
{
    // The splash is no longer kept on top before the message shows.
    if (SplashUp())
        SplashTopMost(false);
    services::prompts().message(QStringLiteral("The picture for this ") + what + QStringLiteral(" could not be found - '")
                                    + path + QStringLiteral("'.  Please check the picture by left-clicking on the picture for this ")
                                    + what + u'.',
                                QStringLiteral("Cannot Find Picture"), MsgIcon::Exclamation, MsgButtons::OK);
}

void MainCore::picTrack_RightClick()
{
    QString track = QStringLiteral("Track");
    // The picture looked up is the one for the current artist and current track ids.
    const QString path = GetObject(track, CF.GetValue(schema::track(Aid, schema::TrackField::Picture, Tid)));
    if (path.isEmpty())
        return;
    if (PWAD.FileExists(path)) {
        ShowPictureViewer(QStringLiteral("View Picture for ") + lvArtist.text(lvArtist.currentRow()) + QStringLiteral(" - ")
                              + lvTrack.text(lvTrack.currentRow()),
                          path);
        return;
    }
    CannotFindPicture(QStringLiteral("track"), path);
}

// ---------------------------------------------------------------------------
// Command enabling

MainCore::ListState MainCore::SelectionState(const ReportList &LV)
{
    // With no rows, no command that needs this list is enabled.
    if (LV.count() == 0)
        return ListState::Empty;
    // A list that is not kept sorted counts as selected whenever it has rows; a kept-sorted list
    // needs its current row to be highlighted.
    if (!LV.keptSorted())
        return ListState::Selected;
    const int cur = LV.currentRow();
    return cur >= 0 && LV.isHighlighted(cur) ? ListState::Selected : ListState::Unselected;
}

MainCore::CommandState MainCore::CommandRules(ListState artist, ListState track)
{
    using commands::Needs;
    // Needs::Artist follows the artist list; any other need follows the track list.
    auto on = [&](Needs n) { return (n == Needs::Artist ? artist : track) == ListState::Selected; };
    CommandState s;
    auto rule = [&](const QString &name, Needs enabled, Needs shown) {
        // An Always need adds no entry, so MenuCheck leaves that command's existing state as it
        // was.
        if (enabled != Needs::Always)
            s.enabled.insert(name, on(enabled));
        if (shown != Needs::Always)
            s.visible.insert(name, on(shown));
    };
    const auto rows = commands::mainWindow();
    auto shownWith = [&](const char *menu) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return qstrcmp(r.name, menu) == 0; });
        // A menu that is not in the table gives Always, which adds no visibility entry.
        return it == rows.end() ? Needs::Always : it->shown;
    };
    for (const commands::Command &r : rows)
        rule(QString::fromLatin1(r.name), r.enabled, r.shown);
    // A toolbar button goes with its item and shows with its item's menu; a
    // separator shows with the button after it.
    int slot = 1;
    // Each button is enabled with its item. Every slot up to the button's index that has not been
    // named yet shows with that button's parent menu: with buttons at 2 and 5, tb1 and tb2 follow
    // the first button's menu and tb3 to tb5 follow the second's.
    for (const auto &[index, r] : commands::toolbar(rows)) {
        rule(QStringLiteral("tb%1").arg(index), r->enabled, Needs::Always);
        for (; slot <= index; ++slot)
            rule(QStringLiteral("tb%1").arg(slot), Needs::Always, shownWith(r->parent));
    }
    for (const commands::Control &c : commands::mainControls())
        rule(QString::fromLatin1(c.name), c.enabled, c.shown);
    // With no artist selected both captions are blanked; the track caption alone is blanked only
    // when tracks exist but none is selected.
    s.blankArtistLabels = artist != ListState::Selected;
    s.blankTrackLabel = track == ListState::Unselected;
    return s;
}

void MainCore::MenuCheck()
{
    const CommandState s = CommandRules(SelectionState(lvArtist), SelectionState(lvTrack));
    // The rules are merged into the existing maps, so commands without a rule keep their values.
    for (auto it = s.enabled.cbegin(); it != s.enabled.cend(); ++it)
        MenuEnabled.insert(it.key(), it.value());
    for (auto it = s.visible.cbegin(); it != s.visible.cend(); ++it)
        MenuVisible.insert(it.key(), it.value());
    if (s.blankArtistLabels) {
        lblArtistCaption = kTenBlanks;
        lblTrackCaption = kTenBlanks;
    }
    // This is checked after the artist test, so either condition leaves the track caption blank.
    if (s.blankTrackLabel)
        lblTrackCaption = kTenBlanks;
    ApplyMenuState();
}

// ---------------------------------------------------------------------------
// Sorting

void MainCore::lvArtist_ColumnClick(int col)
{
    modLVSort::ColumnClick(lvArtist, col, {SIATracks, SIAID});
}

void MainCore::lvTrack_ColumnClick(int col)
{
    modLVSort::ColumnClick(lvTrack, col, {SITID});
}
