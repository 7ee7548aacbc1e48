// Playback: the track change on two players, the play modes (the lists
// follow what the play order decides), the random pick, the Play commands,
// and the play statistics.
#include "catalogue/MainCore.h"
#include "catalogue/store/Schema.h"
#include "catalogue/StatsCore.h"
#include "catalogue/modLVSort.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <climits>
#include <exception>

namespace {

// AutoPlay is true only while the program itself picks and starts the next
// track; whichever way the pick ends, it is false again.
struct AutoPlayGuard {
    bool &flag;
    explicit AutoPlayGuard(bool &f) : flag(f) { flag = true; }
    ~AutoPlayGuard() { flag = false; }
    AutoPlayGuard(const AutoPlayGuard &) = delete;
    AutoPlayGuard &operator=(const AutoPlayGuard &) = delete;
};

// The catalogue as the lists show it: the artists in the artist list's
// order, each with the track count its row gives, except the artist whose
// tracks the track list holds (its rows are what plays) and artists a pick
// found empty although their count said otherwise.
class ListedCatalogue : public PlayOrder::Catalogue {
public:
    ListedCatalogue(const MainCore &m, int listed, const QSet<QString> *passedOver = nullptr)
        : m(m), m_listed(listed), m_passedOver(passedOver)
    {
    }
    int artists() const override { return m.lvArtist.count(); }
    int tracks(int artist) const override
    {
        if (artist == m_listed)
            return m.lvTrack.count();
        if (artist < 0 || artist >= m.lvArtist.count() || (m_passedOver && m_passedOver->contains(m.lvArtist.text(artist, m.SIAID))))
            return 0;
        return int(std::clamp<qint64>(fmt::parseCount(m.lvArtist.text(artist, m.SIATracks)), 0, INT_MAX));
    }

private:
    const MainCore &m;
    int m_listed;
    const QSet<QString> *m_passedOver;
};

// The row of the artist whose tracks the track list holds; -1 none.
int shownRow(MainCore &m)
{
    const QString shown = m.shownArtist();
    return shown.isEmpty() ? -1 : m.lvArtist.find(m.SIAID, shown);
}

} // namespace

// One track change at a time: while a change or a random pick runs (and a
// message box it shows keeps events flowing), the watcher and the random
// pick start nothing underneath it.
struct PlayBusy {
    int &count;
    explicit PlayBusy(MainCore &m) : count(m.m_playBusy) { ++count; }
    ~PlayBusy() { --count; }
    PlayBusy(const PlayBusy &) = delete;
    PlayBusy &operator=(const PlayBusy &) = delete;
};

// ---------------------------------------------------------------------------
// Stopping

void MainCore::StopPlayers()
{
    if (!WMP.made())
        return;
    WMP[0].setUrl(QString());
    WMP[1].setUrl(QString());
}

void MainCore::StopPlayIfSet()
{
    if (SP == 1)
        StopPlayers();
}

void MainCore::ResetState(bool Stp)
{
    ClearArtistPicture();
    ClearTrackPicture();
    WebGet = true;
    txtWebsiteText.clear();
    ShowWebsite(QString());
    WebGet = false;
    fraInfoVisible = false;
    ShowPlayInfo();
    if (Stp && !AutoPlay)
        StopPlayIfSet();
}

// ---------------------------------------------------------------------------
// Selecting a track

void MainCore::lvTrack_ItemClick()
{
    PlayBusy busy(*this);
    try {
        MenuCheck();
        const int row = lvTrack.currentRow();
        if (row < 0)
            return;
        // The rows are the tracks of the artist the list shows, whatever
        // moved Aid since (adding an artist while a play mode runs).
        if (const QString shown = shownArtist(); !shown.isEmpty())
            Aid = shown;
        Tid = lvTrack.text(row, SITID);
        const QString ref = CF.GetValue(schema::track(Aid, schema::TrackField::Filename, Tid));
        const QString kind = ref.left(1);
        const QString path = ref.mid(1);

        // The idle player takes over the current one's volume and mute.
        WMP.swap();
        ShowPlayers();

        ResetState(false);

        txtLyricsText = GetLyricsNotes(CF.GetValue(schema::track(Aid, schema::TrackField::Lyrics, Tid)));
        txtNotesText = GetLyricsNotes(CF.GetValue(schema::track(Aid, schema::TrackField::Notes, Tid)));
        fraInfoVisible = true;
        ShowPlayInfo();
        Form_Resize();

        if (kind == QLatin1String("L") && !PWAD.FileExists(path))
            // The way out it names must be one the user has.
            services::prompts().message(
                QStringLiteral("Cannot find the track file '") + path
                    + (commandAvailable(QStringLiteral("mnuTEdit"))
                           ? QStringLiteral("'.  To change the file location, click on the Edit Track Details toolbar button.")
                           : QStringLiteral("'.")),
                QStringLiteral("Cannot Find File to Play"), MsgIcon::Exclamation, MsgButtons::OK);

        // The previous track fades out unless the players are muted or it
        // has no more than 6 whole seconds left.
        if (WMP.previousFades())
            reducevol();

        QString track = QStringLiteral("Track");
        const QString url = GetObject(track, ref);
        // Counted when the player has the file open: a file it cannot play
        // is no play.
        m_toCount[cwmp] = SelectedPlay();
        WMP[cwmp].setUrl(url);
        WMP.watch();

        const int arow = lvArtist.find(SIAID, Aid);
        WebGet = true;
        txtWebsiteText = lvArtist.text(arow, SIAWebsite);
        ShowWebsite(txtWebsiteText);
        WebGet = false;
        lblArtistCaption = lvArtist.text(arow);
        lblTrackCaption = lvTrack.text(row);
        ShowPlayInfo();

        QString artist = QStringLiteral("Artist");
        QString picRef = CF.GetValue(schema::artistPicture(Aid));
        QString p = GetObject(artist, picRef);
        if (!p.isEmpty()) {
            if (PWAD.FileExists(p))
                ShowPictureOf(artist, picRef, lvArtist.text(arow), p);
            else
                CannotFindPicture(QStringLiteral("artist"), p);
        }
        track = QStringLiteral("Track");
        picRef = CF.GetValue(schema::track(Aid, schema::TrackField::Picture, Tid));
        p = GetObject(track, picRef);
        if (!p.isEmpty()) {
            if (PWAD.FileExists(p))
                ShowPictureOf(track, picRef, lvTrack.text(row), p);
            else
                CannotFindPicture(QStringLiteral("track"), p);
        }
    } catch (const std::exception &e) {
        WebGet = false;
        const ErrorInfo err = errorInfo(e);
        services::prompts().message(QStringLiteral("An error occurred with this track.  ") + err.description
                                        + QStringLiteral(", ") + QString::number(err.number),
                                    QStringLiteral("Track Error"), MsgIcon::Critical, MsgButtons::OK);
    }
}

MainCore::Play MainCore::SelectedPlay() const
{
    const int arow = lvArtist.find(SIAID, Aid);
    const int trow = lvTrack.currentRow();
    return {CF.GetValue(schema::title()), Aid, Tid, lvArtist.text(arow), lvTrack.text(trow),
            lvArtist.text(arow, SIAAdded), lvTrack.text(trow, SITAdded)};
}

void MainCore::CountPlay(const Play &p)
{
    if (!Stats)
        return;
    StatsCore &st = *Stats;
    ReportList &rows = st.lvStats;
    const QString now = fmt::now();
    const int r = m_statsIndex.find(&rows, st.SIOpen, st.SIAID, st.SITID, p.aid, p.tid);
    if (r >= 0) {
        rows.setText(r, st.SIPC, fmt::count(fmt::plusOne(fmt::parseCount(rows.text(r, st.SIPC)))));
        rows.setText(r, st.SILP, now);
    } else {
        QStringList cells(rows.columns());
        cells[0] = p.title;
        cells[st.SIOpen] = QStringLiteral("Y");
        cells[st.SIArtist] = p.artist;
        cells[st.SITrack] = p.track;
        cells[st.SIAID] = p.aid;
        cells[st.SITID] = p.tid;
        cells[st.SIPC] = QStringLiteral("1");
        cells[st.SILP] = now;
        cells[st.SIAAdded] = p.artistAdded;
        cells[st.SITAdded] = p.trackAdded;
        rows.addRow(cells);
    }
    const int c = st.cClicked;
    if (c == st.SIAID || c == st.SITID || c == st.SIPC)
        modLVSort::NumericSort(rows, c);
}

void MainCore::WMP_Media(int Index, bool Opened)
{
    const int i = Index == 0 ? 0 : 1;
    std::optional<Play> p;
    p.swap(m_toCount[i]);
    if (Opened && p)
        CountPlay(*p);
}

// ---------------------------------------------------------------------------
// The fade, the watch and the stop event (the pair of players runs them)

void MainCore::reducevol() { WMP.fadeOut(); }

void MainCore::timRedVol_Timer() { WMP.fadeStep(); }

void MainCore::timWMP_Timer() { WMP.watchStep(); }

void MainCore::WMP_PlayStateChange(int Index, int NewState)
{
    // A player stopped before its file opened has played nothing.
    if (NewState == MediaPlayer::Stopped)
        m_toCount[Index == 0 ? 0 : 1].reset();
}

// ---------------------------------------------------------------------------
// The next track

PlayOrder::Place MainCore::ShownPlace()
{
    // On from the artist whose tracks played, not from a row some command
    // made current meanwhile.
    const QString shown = shownArtist();
    return {shown.isEmpty() ? lvArtist.currentRow() : lvArtist.find(SIAID, shown), lvTrack.currentRow()};
}

void MainCore::Follow(const PlayOrder::Step &step)
{
    if (step.opens && step.artist >= 0) {
        lvArtist.setCurrentRow(step.artist);
        lvArtist_ItemClick();
    }
    if (step.track >= 0 && step.track < lvTrack.count()) {
        lvTrack.setCurrentRow(step.track);
        lvTrack_ItemClick();
    }
}

void MainCore::PlayNext()
{
    if (m_playBusy > 0)
        return;   // a track change is under way
    switch (PlayMode) {
    case PlayMode::Artists:
    case PlayMode::ThisArtist: {
        PlayBusy busy(*this);
        AutoPlayGuard autoPlay(AutoPlay);
        const PlayOrder::Place at = ShownPlace();
        const PlayOrder::Step step = Order.next(ListedCatalogue(*this, at.artist), PlayMode, at);
        PlayMode = step.mode;
        Follow(step);
        return;
    }
    case PlayMode::Random:
        NextRand();
        return;
    case PlayMode::Results:
        SearchPlayer(false, false);
        return;
    case PlayMode::RandomResults:
        SearchPlayer(true, false);
        return;
    case PlayMode::None:
        return;
    }
}

// ---------------------------------------------------------------------------
// The random pick

void MainCore::NextRand()
{
    if (m_playBusy > 0)
        return; // one random pick (or track change) at a time
    PlayBusy busy(*this);
    AutoPlayGuard autoPlay(AutoPlay);
    // Artists whose list showed no tracks although their count said so are
    // not drawn again.
    QSet<QString> passedOver;
    int artist = -1;
    for (;;) {
        if (PlayMode != PlayMode::Random)
            return;
        QCoreApplication::processEvents();
        // A click or command handled while yielding wins over the pick.
        if (PlayMode != PlayMode::Random)
            return;
        artist = Order.randomArtist(ListedCatalogue(*this, shownRow(*this), &passedOver));
        if (artist < 0)
            return;
        Follow({artist, -1, true, PlayMode});
        if (lvTrack.count() > 0)
            break;
        passedOver.insert(lvArtist.text(artist, SIAID));
    }
    const int shown = shownRow(*this);
    Follow({shown, Order.randomTrack(ListedCatalogue(*this, shown, &passedOver), shown), false, PlayMode});
}

// ---------------------------------------------------------------------------
// The Play commands

void MainCore::mnuPlayT_Click()
{
    if (lvArtist.count() == 0)
        return;
    PlayMode = PlayMode::Artists;
    Follow(Order.fromTop(ListedCatalogue(*this, shownRow(*this))));
}

void MainCore::mnuPlayC_Click()
{
    if (lvArtist.count() == 0)
        return;
    PlayMode = PlayMode::Artists;
    int a = lvArtist.currentRow();
    if (a < 0)
        a = 0;
    if (!lvArtist.isHighlighted(a)) {
        lvArtist.setCurrentRow(a);
        lvArtist_ItemClick();
    }
    if (lvTrack.count() == 0)
        return;
    int t = lvTrack.currentRow();
    if (t < 0)
        t = 0;
    if (!lvTrack.isHighlighted(t)) {
        lvTrack.setCurrentRow(t);
        lvTrack_ItemClick();
        return;
    }
    // The selected track is played again from its start while it plays,
    // and started when nothing plays.
    lvTrack_ItemClick();
}

void MainCore::mnuPlayR_Click()
{
    if (lvArtist.count() == 0)
        return;
    PlayMode = PlayMode::Random;
    NextRand();
}

void MainCore::mnuPlayA_Click()
{
    const int a = lvArtist.currentRow();
    if (lvArtist.count() == 0 || a < 0 || !lvArtist.isHighlighted(a) || lvTrack.count() == 0)
        return;
    PlayMode = PlayMode::ThisArtist;
    lvTrack.setCurrentRow(0);
    lvTrack_ItemClick();
}
