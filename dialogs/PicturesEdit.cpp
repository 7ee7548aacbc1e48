/*
 * Maps each side of the pictures dialog to its store key and reads that key's reference to decide
 * how the side opens. It also writes a new reference and then redraws the main window's picture.
 * store() reads the reference back through file() after writing it, so the redraw shows what was
 * actually stored.
 */
#include "dialogs/PicturesEdit.h"

#include "catalogue/MainCore.h"
#include "catalogue/store/Schema.h"

PicturesEdit::PicturesEdit(MainCore &core, const QString &aid, const QString &tid) : m(core), m_aid(aid), m_tid(tid) {}

QString PicturesEdit::key(Side s) const
{
    return s == Artist ? schema::artistPicture(m_aid) : schema::track(m_aid, schema::TrackField::Picture, m_tid);
}

PicturesEdit::Opening PicturesEdit::opening(Side s) const
{
    const QString ref = m.CF.GetValue(key(s));
    Opening o;
    // Only the first character is tested: E or F opens the side kept, and only other references
    // are parsed for a linked path.
    o.kept = ref.startsWith(u'E') || ref.startsWith(u'F');
    if (!o.kept) {
        const ObjectRef r = ObjectRef::parse(ref);
        if (r.kind == ObjectRef::Linked)
            o.box = r.path;
    }
    return o;
}

QString PicturesEdit::file(Side s)
{
    QString name = s == Artist ? QStringLiteral("Artist") : QStringLiteral("Track");
    return m.GetObject(name, m.CF.GetValue(key(s)));
}

void PicturesEdit::store(Side s, const QString &box, bool embed)
{
    m.SetObjectAt(key(s), box.isEmpty() ? 0 : (embed ? 1 : 0), box);
    m.Changed = true;
    const QString shown = file(s);
    if (s == Artist)
        shown.isEmpty() ? m.ClearArtistPicture() : m.ShowArtistPicture(shown);
    else
        shown.isEmpty() ? m.ClearTrackPicture() : m.ShowTrackPicture(shown);
}
