#include "dialogs/TrackDetails.h"

#include "catalogue/Duration.h"
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "catalogue/modGenres.h"
#include "catalogue/store/Schema.h"
#include "dialogs/DialogSupport.h"
#include "platform/Services.h"

#include <QObject>

namespace {
// Follows one row of a list through the moves that setting its cells makes
// (a list kept sorted moves a row whose sort cell changes).
class RowFollower {
public:
    RowFollower(ReportList &list, int &row) : m_row(row)
    {
        m_conn = QObject::connect(&list, &QAbstractItemModel::rowsMoved, &list,
                                  [this](const QModelIndex &, int first, int last, const QModelIndex &, int dest) {
                                      if (m_row < first || m_row > last)
                                          return;
                                      m_row = (dest > first ? dest - (last - first + 1) : dest) + (m_row - first);
                                  });
    }
    ~RowFollower() { QObject::disconnect(m_conn); }
    RowFollower(const RowFollower &) = delete;
    RowFollower &operator=(const RowFollower &) = delete;

private:
    int &m_row;
    QMetaObject::Connection m_conn;
};

const QString kEmbedded = QStringLiteral("(Embedded file)");
using schema::TrackField;
} // namespace

TrackDetails::TrackDetails(MainCore &core) : m(core) {}

bool TrackDetails::select()
{
    aid = m.shownArtist();
    m_row = MainCore::HighlightedRow(m.lvTrack);
    if (aid.isEmpty() || m_row < 0) {
        aid.clear();
        tid.clear();
        return false;
    }
    tid = m.lvTrack.text(m_row, m.SITID);
    return true;
}

int TrackDetails::row() const
{
    if (m.lvTrack.text(m_row, m.SITID) == tid)
        return m_row;
    return m.lvTrack.find(m.SITID, tid);
}

QString TrackDetails::caption() const
{
    return QStringLiteral("Edit Track Details for ") + m.lvArtist.text(m.lvArtist.find(m.SIAID, aid))
        + QStringLiteral(" - ") + m.lvTrack.text(row());
}

QString TrackDetails::storedText(const QString &boxText)
{
    QString s = boxText;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(u'\n', QStringLiteral("\r\n"));
    return s;
}

QString TrackDetails::boxText(const QString &stored)
{
    QString s = stored;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

TrackDetails::Fields TrackDetails::load()
{
    loaded = Fields();
    const int r = row();
    loaded.name = m.lvTrack.text(r);
    bool ok = false;
    const int g = m.CF.GetValue(schema::track(aid, TrackField::Genre, tid)).toInt(&ok);
    loaded.genre = ok && g >= 0 && g < modGenres::GenreCount ? g : -1;
    loaded.date = m.lvTrack.text(r, m.SITDate);
    // The path comes from the stored reference: the list's file cell may
    // still show a path that an earlier edit replaced.
    const QString ref = m.CF.GetValue(schema::track(aid, TrackField::Filename, tid));
    if (ref.startsWith(u'L')) {
        loaded.fileShown = true;
        loaded.file = ref.mid(1);
    }
    loaded.lyrics = boxText(m.GetLyricsNotes(m.CF.GetValue(schema::track(aid, TrackField::Lyrics, tid))));
    loaded.notes = boxText(m.GetLyricsNotes(m.CF.GetValue(schema::track(aid, TrackField::Notes, tid))));
    return loaded;
}

bool TrackDetails::store(const Fields &f)
{
    m_row = row();
    if (m_row < 0)
        return false;
    int &r = m_row;   // follows the row through the moves below
    RowFollower follow(m.lvTrack, r);
    const bool mainTrack = aid == m.Aid && tid == m.Tid;

    // 1. The file, stored again even when unchanged, so that checking
    //    "Embed" on a linked track embeds it.
    const QString file = typedPath(f.file);
    if (f.fileShown) {
        if (!m.PWAD.FileExists(file)) {
            services::prompts().message(
                QStringLiteral("The track filename you have specified does not exist.  Please enter a valid filename and try again."),
                QStringLiteral("Track File Does not Exist"), MsgIcon::Exclamation, MsgButtons::OK);
            return false;
        }
        m.SetObjectAt(schema::track(aid, TrackField::Filename, tid), f.embed ? 1 : 0, file);
        m.Changed = true;
        m.lvTrack.setText(r, m.SITFilename, f.embed ? kEmbedded : file);
    }

    // 2, 3. The name; the row moves to its place when the list keeps itself sorted.
    const QString name = MainCore::OneLine(f.name);
    m.CF.SetValue(schema::track(aid, TrackField::Name, tid), name);
    m.Changed = true;
    m.lvTrack.setText(r, 0, name);
    if (mainTrack) {
        m.lblTrackCaption = name;
        m.ShowPlayInfo();
    }

    // 4. The open database's statistics row.
    const int s = m.StatsRow(aid, tid);
    if (s >= 0)
        m.Stats->lvStats.setText(s, m.Stats->SITrack, name);

    // 5, 6. Genre and date.
    m.lvTrack.setText(r, m.SITGenre, GenreName(f.genre));
    m.CF.SetValue(schema::track(aid, TrackField::Genre, tid), QString::number(f.genre));
    m.lvTrack.setText(r, m.SITDate, f.date);
    m.CF.SetValue(schema::track(aid, TrackField::Date, tid), f.date);

    // 7, 8. Lyrics and notes, only when changed: an unchanged text keeps its
    //       reference (an embedded one stays embedded).
    const struct {
        const QString &box, &was;
        TrackField field;
        QString &shown;
    } texts[] = {{f.lyrics, loaded.lyrics, TrackField::Lyrics, m.txtLyricsText},
                 {f.notes, loaded.notes, TrackField::Notes, m.txtNotesText}};
    for (const auto &t : texts) {
        if (boxText(t.box) == boxText(t.was))
            continue;
        const QString text = storedText(t.box);
        m.SetLyricsNotesAt(schema::track(aid, t.field, tid), text);
        if (mainTrack) {
            t.shown = text;
            m.ShowPlayInfo();
        }
    }

    // 9. The play length of a file the box names.
    if (f.fileShown)
        m.lvTrack.setText(r, m.SITPlayLength, num2time(file));

    m.Changed = true;
    return true;
}
