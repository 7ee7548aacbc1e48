#pragma once
#include <QString>

class MainCore;

// What the edit-track-details dialog reads and stores, with no window. It
// works on the highlighted row of the track list and the artist that list
// shows, found once by select(); the row is found again by its TID, since a
// rename moves it in a list that keeps itself sorted.
class TrackDetails {
public:
    explicit TrackDetails(MainCore &m);

    // The track the command works on: false when the track list shows no
    // artist or has no highlighted row.
    bool select();
    QString aid, tid;

    // The dialog's boxes.
    struct Fields {
        QString name;
        int genre = -1;        // list index; -1 selects no entry
        QString date;
        bool fileShown = false;   // the track is linked, or the user chose or reset its file
        QString file;
        bool embed = false;
        QString lyrics, notes;    // line breaks as LF
    };

    // "Edit Track Details for " & artist & " - " & track.
    QString caption() const;
    // The boxes as the dialog opens: the row's name and date, the stored
    // genre (-1 unless a whole number 0 to 150), the linked path from the
    // stored reference, the stored lyrics and notes. A lyrics or notes
    // reference that cannot be read raises; load() then keeps what it had
    // read before it in `loaded`.
    Fields load();
    Fields loaded;

    // OK, in order: file, name, track label, statistics row, genre, date,
    // lyrics and notes (only when changed), play length, Changed. False,
    // with the "Track File Does not Exist" message and nothing stored, when
    // a shown file box names no file. Errors of the platform (a failed copy)
    // raise; what was stored before them stays.
    bool store(const Fields &f);

    // Text as the store keeps it (CR LF breaks) and as a box shows it (LF).
    static QString storedText(const QString &boxText);
    static QString boxText(const QString &stored);

private:
    int row() const;
    MainCore &m;
    int m_row = -1;
};
