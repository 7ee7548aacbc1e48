/*
 * Applies the main window's looks: the background picture of the list beneath the others, pictures
 * shown in labels, and fonts. Pictures pass through the shared imgHid before a label gets them,
 * and the background load reports whether the list keeps, clears or replaces its picture.
 */
#include "catalogue/frmMain.h"
#include "platform/Services.h"

#include <QApplication>
#include <QLabel>

BackgroundList *frmMain::makeBackgroundList(frmMain *owner)
{
    auto *list = new BackgroundList(owner);
    // The name is how hookBackgroundList finds the list to hook its mouse releases.
    list->setObjectName(QStringLiteral("lvBG"));
    return list;
}

void frmMain::LoadBGPic(const QString &DataName, bool optpic)
{
    // The load runs before the lvBG check, so its work on imgHid happens even with no list.
    const looks::BGResult r = looks::loadBackground(DataName, optpic, TF, PWAD, services::settings(), imgHid);
    if (!lvBG)
        return;
    switch (r.action) {
    case looks::BGResult::Keep:
        break;
    case looks::BGResult::Clear:
        lvBG->clearPicture();
        break;
    case looks::BGResult::Set:
        lvBG->setPicture(r.picture);
        break;
    }
}

void frmMain::img2pic(QLabel *PB)
{
    ::img2pic(imgHid.picture(), PB);
}

void frmMain::SetFont(QWidget *ob, bool ChangeSize)
{
    looks::SetFont(ob, ChangeSize);
}

void frmMain::SetFontObjs()
{
    // The controls by name, so each is found whichever part of the window
    // made it; one missing is skipped.
    const struct {
        const char *name;
        bool size;
    } controls[] = {{"lvArtist", true},   {"cmbPlayBatch", false}, {"txtQSearch", false},
                    {"lvTrack", true},    {"lblArtist", false},    {"lblTrack", false},
                    {"txtWebsite", false}, {"txtLyrics", true},    {"txtNotes", true}};
    for (const auto &c : controls) {
        const QList<QWidget *> found = findChildren<QWidget *>(QLatin1String(c.name));
        for (QWidget *w : found) {
            // Only a control inside this window counts, the first one found; a same-named control
            // in a dialog is passed over.
            if (w->window() == this) {
                SetFont(w, c.size);
                break;
            }
        }
    }
    // The statistics list, in its own window.
    QList<QWidget *> windows = findChildren<QWidget *>(QStringLiteral("frmStats"));
    // The statistics window may be a child or a top-level window, so both sets are searched; the
    // first with an lvStats wins.
    windows += QApplication::topLevelWidgets();
    for (QWidget *top : windows) {
        if (top->objectName() != QLatin1String("frmStats"))
            continue;
        if (auto *lvStats = top->findChild<QWidget *>(QStringLiteral("lvStats"))) {
            SetFont(lvStats, false);
            break;
        }
    }
}
