#pragma once
#include <QString>
#include <QVector>

class MainCore;

// What the resources window lists and exports, with no window: every object
// that lives inside the database file ("F") or waits to be embedded at the
// next save ("E"), artist by artist in the order the artist list shows.
class ResourceList {
public:
    explicit ResourceList(MainCore &m) : m(m) {}

    struct Row {
        QString text;   // "Picture for ...", "Track for ...", "Lyrics for ...", "Notes for ..."
        QString src;    // the stored object reference
        QString at;     // "Artist", "Track" or "LN"
        bool operator==(const Row &) const = default;
    };

    // Stops both players (an embedded file may be the one playing), then
    // lists the artist pictures, track files and track pictures and, with
    // lyricsNotes, the lyrics and notes, each only when embedded or pending.
    QVector<Row> Build(bool lyricsNotes);

    // A local file holding the object of row (an embedded one extracted
    // into the temporary folder). Raises on a malformed reference.
    QString LocalPath(const Row &row);
    static bool IsPicture(const Row &row) { return row.text.startsWith(QLatin1String("Picture")); }

    // The save dialog's filter for an extension: "MP3 File (*.mp3)|*.mp3|All files (*.*)|*.*".
    static QString ExportFilter(const QString &ext);
    // Asks for a target through the shared file dialog and writes the
    // row's object there: lyrics and notes as their stored bytes, any other
    // object as a copy of its file. The target is written beside and
    // renamed over, so a failure leaves it as it was; the open database is
    // refused (error 70). False when the user cancelled; raises on failure.
    bool Export(const Row &row);

private:
    MainCore &m;
};
