#pragma once
#include "catalogue/store/ObjectRef.h"

#include <QString>

class MainCore;

// What the pictures dialog reads and stores, with no window: the picture of
// an artist ("Picture" & AID) and of one of its tracks (AID & "Picture" &
// TID), each an object reference.
class PicturesEdit {
public:
    enum Side { Artist, Track };

    PicturesEdit(MainCore &m, const QString &aid, const QString &tid);

    // The store key of a side's reference.
    QString key(Side s) const;

    // How a side opens: kept (its picture is embedded or waiting to be, and
    // OK leaves it alone unless the user picks another file) or editable
    // with the linked path in its box (empty when there is no picture).
    struct Opening {
        bool kept = false;
        QString box;
    };
    Opening opening(Side s) const;

    // The local file of the stored picture, an embedded one extracted into
    // the temporary folder; empty when there is none. Raises when the
    // reference is malformed or its bytes cannot be extracted.
    QString file(Side s);

    // OK for an editable side: stores what its path box and embed box say
    // (an empty box: no picture, whatever the embed box says), redraws the
    // main window's picture of that side and marks the database changed.
    // An embedded file is copied before its reference is written, so a
    // failed copy leaves the old reference.
    void store(Side s, const QString &box, bool embed);

private:
    MainCore &m;
    QString m_aid, m_tid;
};
