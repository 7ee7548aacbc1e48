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
