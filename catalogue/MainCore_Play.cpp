// Playback: the track change on two players with the fade-out, the watcher
// and the play modes, the random pick, the Play commands, and the play
// statistics.
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "catalogue/modLVSort.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>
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

qint64 wholeSeconds(double s) { return qint64(std::floor(s)); }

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
// Window hooks: nothing to show without a window.

void MainCore::ShowTrackPicture(const QString &) {}
void MainCore::ClearArtistPicture() {}
void MainCore::ShowPlayInfo() {}
void MainCore::ShowPlayers() {}
void MainCore::SearchPlayer(bool, bool) {}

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
        const QString ref = CF.GetValue(Aid + QStringLiteral("Filename") + Tid);
        const QString kind = ref.left(1);
        const QString path = ref.mid(1);

        // The idle player takes over the current one's volume and mute.
        SavedVolume = WMP[cwmp].volume();
        WMP[pwmp].setVolume(SavedVolume);
        WMP[pwmp].setMute(WMP[cwmp].mute());

        if (cwmp != 0) {
            cwmp = 0;
            pwmp = 1;
        } else {
            cwmp = 1;
            pwmp = 0;
        }
        WMP[cwmp].setVisible(true);
        WMP[pwmp].setVisible(false);
        ShowPlayers();

        ResetState(false);

        txtLyricsText = GetLyricsNotes(CF.GetValue(Aid + QStringLiteral("Lyrics") + Tid));
        txtNotesText = GetLyricsNotes(CF.GetValue(Aid + QStringLiteral("Notes") + Tid));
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
        MediaPlayer &prev = WMP[pwmp];
        if (!WMP[cwmp].mute() && !prev.url().isEmpty()
            && wholeSeconds(prev.duration()) - 6 > wholeSeconds(prev.position()))
            reducevol();

        QString track = QStringLiteral("Track");
        const QString url = GetObject(track, ref);
        // Counted when the player has the file open: a file it cannot play
        // is no play.
        m_toCount[cwmp] = SelectedPlay();
        WMP[cwmp].setUrl(url);
        WatchPlayers();

        const int arow = lvArtist.find(SIAID, Aid);
        WebGet = true;
        txtWebsiteText = lvArtist.text(arow, SIAWebsite);
        ShowWebsite(txtWebsiteText);
        WebGet = false;
        lblArtistCaption = lvArtist.text(arow);
        lblTrackCaption = lvTrack.text(row);
        ShowPlayInfo();

        QString artist = QStringLiteral("Artist");
        QString picRef = CF.GetValue(QStringLiteral("Picture") + Aid);
        QString p = GetObject(artist, picRef);
        if (!p.isEmpty()) {
            if (PWAD.FileExists(p))
                ShowPictureOf(artist, picRef, lvArtist.text(arow), p);
            else
                CannotFindPicture(QStringLiteral("artist"), p);
        }
        track = QStringLiteral("Track");
        picRef = CF.GetValue(Aid + QStringLiteral("Picture") + Tid);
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
    return {CF.GetValue(QStringLiteral("Title")), Aid, Tid, lvArtist.text(arow), lvTrack.text(trow),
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
// The fade

void MainCore::reducevol()
{
    if (timRedVol.isActive()) {
        timRedVol.stop();
        WMP[pwmp].setVolume(SavedVolume);
    }
    timRedVol.setInterval(40);
    timRedVol.start();
}

void MainCore::timRedVol_Timer()
{
    MediaPlayer &p = WMP[pwmp];
    p.setVolume(std::max(p.volume() - 1, 0));
    if (p.volume() == 0) {
        p.setUrl(QString());
        p.setVolume(SavedVolume);
        timRedVol.stop();
    }
}

// ---------------------------------------------------------------------------
// The watcher and the stop event

void MainCore::WatchPlayers(bool ticked)
{
    bool needed = false;
    if (WMP.made() && !WMP[cwmp].url().isEmpty()) {
        MediaPlayer &cur = WMP[cwmp];
        const int state = cur.playState();
        // A stopped or paused track whose end is near still moves a play
        // mode on: the watcher wakes for one tick, and sleeps again when
        // that tick started nothing.
        const qint64 d = wholeSeconds(cur.duration());
        needed = state == MediaPlayer::Playing || state == MediaPlayer::Transitioning
                 || (!ticked && PlayMode >= 1 && PlayMode <= 5 && d != 0 && wholeSeconds(cur.position()) > d - 5);
    }
    if (!needed)
        timWMP.stop();
    else if (!timWMP.isActive())
        timWMP.start();
}

void MainCore::timWMP_Timer()
{
    if (!WMP.made())
        return;
    // After every tick, whatever it did: the watcher sleeps once nothing plays.
    struct Rewatch {
        MainCore &m;
        ~Rewatch() { m.WatchPlayers(true); }
    } rewatch{*this};
    if (m_playBusy > 0)
        return;
    try {
        MediaPlayer &cur = WMP[cwmp];
        if (cur.url().isEmpty())
            return;
        const qint64 d = wholeSeconds(cur.duration());
        if (d == 0 || !(wholeSeconds(cur.position()) > d - 5))
            return;
        switch (PlayMode) {
        case 1: {
            PlayBusy busy(*this);
            AutoPlayGuard autoPlay(AutoPlay);
            const int t = lvTrack.currentRow();
            if (t < 0)
                return;
            if (t < lvTrack.count() - 1) {
                lvTrack.setCurrentRow(t + 1);
                lvTrack_ItemClick();
                return;
            }
            // On from the artist whose tracks played, not from a row some
            // command made current meanwhile.
            const QString shown = shownArtist();
            const int a = shown.isEmpty() ? lvArtist.currentRow() : lvArtist.find(SIAID, shown);
            if (a < 0)
                return;
            if (a == lvArtist.count() - 1) {
                PlayMode = 0; // the pass is over
                return;
            }
            for (int i = a + 1; i < lvArtist.count(); ++i) {
                lvArtist.setCurrentRow(i);
                lvArtist_ItemClick();
                if (lvTrack.count() > 0) {
                    lvTrack.setCurrentRow(0);
                    lvTrack_ItemClick();
                    return;
                }
            }
            return;
        }
        case 2:
            NextRand();
            return;
        case 3: {
            PlayBusy busy(*this);
            AutoPlayGuard autoPlay(AutoPlay);
            const int t = lvTrack.currentRow();
            if (t >= 0 && t < lvTrack.count() - 1) {
                lvTrack.setCurrentRow(t + 1);
                lvTrack_ItemClick();
            }
            return;
        }
        case 4:
            SearchPlayer(false, false);
            return;
        case 5:
            SearchPlayer(true, false);
            return;
        default:
            return;
        }
    } catch (const std::exception &) {
        // the next tick tries again
    }
}

void MainCore::WMP_PlayStateChange(int Index, int NewState)
{
    // A player stopped before its file opened has played nothing.
    if (NewState == MediaPlayer::Stopped)
        m_toCount[Index == 0 ? 0 : 1].reset();
    if (Index == cwmp && NewState == MediaPlayer::Stopped && PlayMode > 0) {
        MediaPlayer &p = WMP[cwmp];
        // The next watcher tick then moves on.
        if (!p.url().isEmpty())
            p.setPosition(p.duration());
    }
    WatchPlayers();
}

// ---------------------------------------------------------------------------
// The random pick

void MainCore::NextRand()
{
    if (m_playBusy > 0)
        return; // one random pick (or track change) at a time
    PlayBusy busy(*this);
    AutoPlayGuard autoPlay(AutoPlay);
    auto draw = [this] {
        const double x = Rnd ? Rnd() : QRandomGenerator::global()->generateDouble();
        return std::clamp(x, 0.0, std::nextafter(1.0, 0.0));
    };
    // Artists whose list showed no tracks although their count said so are
    // not drawn again.
    QSet<QString> empty;
    for (;;) {
        if (PlayMode != 2)
            return;
        QCoreApplication::processEvents();
        // A click or command handled while yielding wins over the pick.
        if (PlayMode != 2)
            return;
        // Only artists with tracks are drawn: the same outcome as drawing
        // again after an empty one, and an end when none has tracks.
        QVector<int> withTracks;
        for (int r = 0; r < lvArtist.count(); ++r)
            if (fmt::parseCount(lvArtist.text(r, SIATracks)) > 0 && !empty.contains(lvArtist.text(r, SIAID)))
                withTracks << r;
        if (withTracks.isEmpty())
            return;
        const int k = withTracks[int(draw() * withTracks.size())];
        lvArtist.setCurrentRow(k);
        lvArtist_ItemClick();
        if (lvTrack.count() > 0)
            break;
        empty.insert(lvArtist.text(k, SIAID));
    }
    const int j = int(draw() * lvTrack.count());
    lvTrack.setCurrentRow(j);
    lvTrack_ItemClick();
}

// ---------------------------------------------------------------------------
// The Play commands

void MainCore::mnuPlayT_Click()
{
    if (lvArtist.count() == 0)
        return;
    PlayMode = 1;
    for (int i = 0; i < lvArtist.count(); ++i) {
        lvArtist.setCurrentRow(i);
        lvArtist_ItemClick();
        if (lvTrack.count() > 0) {
            lvTrack.setCurrentRow(0);
            lvTrack_ItemClick();
            return;
        }
    }
}

void MainCore::mnuPlayC_Click()
{
    if (lvArtist.count() == 0)
        return;
    PlayMode = 1;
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
    PlayMode = 2;
    NextRand();
}

void MainCore::mnuPlayA_Click()
{
    const int a = lvArtist.currentRow();
    if (lvArtist.count() == 0 || a < 0 || !lvArtist.isHighlighted(a) || lvTrack.count() == 0)
        return;
    PlayMode = 3;
    lvTrack.setCurrentRow(0);
    lvTrack_ItemClick();
}
