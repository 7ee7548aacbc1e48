#pragma once
#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class MainCore;
class ReportList;

// What the report holds and how it looks: the report dialog's check boxes
// (ticked or not, whatever their enabling), the custom font's name and the
// sample's two colour numbers (0x00BBGGRR, or a system colour with the top
// bit set).
struct ReportOptions {
    bool Artist = true, Website = true, APicture = true, AAdded = true, ATracks = true;
    bool TPicture = true, Filename = true, PL = true, Genre = true, Date = true, Lyrics = true, Notes = true,
         TAdded = true;
    bool Batches = true, BTracks = true, BAdded = true;
    bool RLS = true;
    bool Font = true, TextCol = true, BGCol = true;
    QString FontName = QStringLiteral("Times New Roman");
    quint32 TextColour = 0x80000008u;
    quint32 BackColour = 0x80000005u;
};

// The column numbers of the statistics rows (the statistics window's).
struct StatsColumns {
    int SIOpen = 1, SIArtist = 2, SITrack = 3, SIAID = 4, SITID = 5, SIPC = 6, SILP = 7, SIAAdded = 8,
        SITAdded = 9;
};

// '#' and the six hexadecimal digits of a colour number 0x00BBGGRR as
// '#RRGGBB'; ColNum receives the number's own hexadecimal text. Outside
// 0 .. 16777215 (a system colour, a hand-edited setting, no number at all)
// the answer is "" and ColNum is left as it was.
QString ColNumToHex(QString &ColNum);

// Writes the open database as one HTML file with a folder of its pictures
// beside it. Everything comes from outside: the catalogue (the store, the
// artist list, CurFile, the object references), the statistics rows in the
// order they are shown, the options, the HTML escaper of the utility library,
// its folder test and the clock.
class ReportWriter {
public:
    // The document as it is built.
    class Doc;

    // The utility library's plain-text-to-HTML conversion (text changed in
    // place, and returned); with the second argument it also puts "<br>"
    // before each CR LF.
    using Escaper = std::function<QString(QString &, bool)>;
    using FolderTest = std::function<bool(const QString &)>;
    using Clock = std::function<QDateTime()>;

    ReportWriter(MainCore &core, const ReportList *stats, ReportOptions options, Escaper escaper,
                 FolderTest dirExists, Clock clock = &QDateTime::currentDateTime, StatsColumns columns = {});

    // The name (no path) of the picture folder of a report written to path:
    // the report's file name lower-cased without any ".htm", followed by 1,
    // 2, ... while a folder or file of that name lies in the report's folder
    // or the name is the report's own.
    static QString PictureFolderName(const QString &path, const FolderTest &dirExists);

    // The whole document for a report written to path, copying the pictures
    // into the picture folder on the way. Raises RvError on any failure.
    QByteArray build(const QString &path);
    // The document of build, written to a file beside path as it is made
    // and put over path in one step. The open database is never a target:
    // choosing it raises before anything is read or written. A failure
    // removes the pictures this export wrote and leaves path as it was.
    void write(const QString &path);
    // The linked pictures the last export left out because their files
    // could not be read.
    int missingPictures() const { return m_missingPictures; }

    // esc() and escBR() of the document: the escaper, skipped for a text it
    // would leave unchanged.
    QString esc(const QString &text) const;
    QString escBR(const QString &text) const;
    // An attribute value: & < > and " as entities, and nothing else changed.
    static QString attr(const QString &text);

private:
    class TrackValues;

    // The document for a report written to path, into doc.
    void compose(const QString &path, Doc &doc);
    void head(Doc &doc);
    void artists(Doc &doc);
    void tracks(Doc &doc, TrackValues &values, const QString &aid, qint64 count);
    void batches(Doc &doc);
    void statistics(Doc &doc);
    void footer(Doc &doc);
    // Appends text (UTF-8, or UTF-16) as esc() or, with brs, escBR() would
    // give it, in UTF-8.
    void putEsc(Doc &doc, QByteArrayView text, bool brs = false) const;
    void putEsc(Doc &doc, const QString &text, bool brs = false) const;
    // Copies the picture of ref to the picture folder as name (digits
    // checked by the caller) and appends its img line, title already
    // escaped; nothing for no picture or for a file that cannot be read
    // (counted).
    void picture(Doc &doc, const QString &ref, const QString &name, QByteArrayView title);
    void removePictures();
    QString lyricsNotes(const QString &ref);

    MainCore &m_core;
    const ReportList *m_stats;
    ReportOptions m_opt;
    Escaper m_escaper;
    FolderTest m_dirExists;
    Clock m_clock;
    StatsColumns m_col;

    // One export's state.
    QString m_reportDir;      // the report's folder
    QString m_folderName;     // the picture folder's name
    QStringList m_lengths;    // play lengths of every track in report order
    qsizetype m_nextLength = 0;
    int m_missingPictures = 0;
    QStringList m_pictures;   // the picture files written
    bool m_madeFolder = false;
    QByteArrayList m_genres;  // genre names as escaped, by number, as met
};
