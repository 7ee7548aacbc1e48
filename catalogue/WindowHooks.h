#pragma once
// What the catalogue asks of the window that shows it, in small groups; the
// main window implements them, and with no window they do nothing.
class QString;

// The progress bar of long work, as the window shows it.
struct ProgressBar {
    bool Visible = false;
    int Value = 0;
    int Max = 100;
};

// The progress of long work: the progress bar (the core's PB) changed, and
// the busy pointer.
class ProgressView {
public:
    virtual void PBChanged() {}
    virtual void SetBusy(bool) {}

protected:
    ~ProgressView() = default;
};

// The pictures and the information panels: the artist's and the track's
// picture at path (empty: none; raises on a picture that cannot be shown)
// and each cleared, the website box, the picture viewer, the lyrics, notes
// and information frame (the core's txtLyricsText, txtNotesText and
// fraInfoVisible), and which player's view shows.
class PictureView {
public:
    virtual void ShowArtistPicture(const QString &) {}
    virtual void ShowTrackPicture(const QString &) {}
    virtual void ClearArtistPicture() {}
    virtual void ClearTrackPicture() {}
    virtual void ShowWebsite(const QString &) {}
    virtual void ShowPictureViewer(const QString &, const QString &) {}
    virtual void ShowPlayInfo() {}
    virtual void ShowPlayers() {}

protected:
    ~PictureView() = default;
};

// The splash window of the start-up.
class SplashView {
public:
    virtual bool SplashUp() const { return false; }
    virtual void SplashTopMost(bool) {}
    virtual void CloseSplash() {}
    virtual void ShowSplash() {}

protected:
    ~SplashView() = default;
};

// The other windows as the main window opens and closes them: itself at the
// start, the new-database window, the statistics window (its load sets the
// core's Stats, its unload writes the statistics), the picture viewer and the
// search window unloaded, the statistics window's "Add to Search window for
// playing..." (the search window, loaded hidden when needed, takes the rows,
// then opens), the batch chooser, and the search window's next result for its
// two play modes (randomly, from the top).
class WindowsView {
public:
    virtual void ShowMain() {}
    virtual void ShowNewDatabaseWindow() {}
    virtual void LoadStatsWindow() {}
    virtual void UnloadStatsWindow() {}
    virtual void UnloadView() {}
    virtual void UnloadSearch() {}
    virtual void StatsToSearch() {}
    virtual void cmdBOO_Click() {}
    virtual void SearchPlayer(bool, bool) {}

protected:
    ~WindowsView() = default;
};

// The main window's looks: the lists' gridlines, background choice DataName
// ("0" none, "1" the user's file, "2" .. "34" a built-in picture) put into
// the background list (with optpic a built-in picture also loaded into the
// core's imgHid), the user's colours and font on the controls and the
// statistics list, and every control placed for the window's current size.
class LooksView {
public:
    virtual void ShowGridlines(bool) {}
    virtual void LoadBGPic(const QString &, bool) {}
    virtual void SetFontObjs() {}
    virtual void Form_Resize() {}

protected:
    ~LooksView() = default;
};

// The menus: the caption, what MenuCheck decided (the core's MenuEnabled
// and MenuVisible), the batch submenu and play-batch list rebuilt over the
// batch captions, and whether the window offers the command of that menu
// item (its window is part of the program), so that messages name only
// commands the user has.
class MenuView {
public:
    virtual void ShowCaption(const QString &) {}
    virtual void ApplyMenuState() {}
    virtual void BLCheck() {}
    virtual bool commandAvailable(const QString &name) const { return !name.isEmpty(); }

protected:
    ~MenuView() = default;
};

// The two players: both cleared of their files, which stops them, and
// playback stopped (both stop when the "StopPlay" option is on).
class PlayersView {
public:
    virtual void ClearPlayers() {}
    virtual void StopPlay() {}

protected:
    ~PlayersView() = default;
};
