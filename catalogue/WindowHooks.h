#pragma once
// What the catalogue asks of the window that shows it, in small groups; the
// main window implements them, and with no window they do nothing.
class QString;

// The progress of long work: the progress bar (the core's PB) changed, and
// the busy pointer.
class ProgressView {
public:
    virtual void PBChanged() {}
    virtual void SetBusy(bool) {}

protected:
    ~ProgressView() = default;
};

// The artist's picture and information: the picture at path (empty: none;
// raises on a picture that cannot be shown), the website box, the picture
// viewer, and the track picture cleared.
class PictureView {
public:
    virtual void ShowArtistPicture(const QString &) {}
    virtual void ShowWebsite(const QString &) {}
    virtual void ShowPictureViewer(const QString &, const QString &) {}
    virtual void ClearTrackPicture() {}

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
