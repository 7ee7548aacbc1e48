#pragma once
// A main window over a small database for the pictures dialog, the picture
// viewer and the edit-track-details dialog; players are scripted.
#include "support/Headless.h"

#include "catalogue/frmMain.h"
#include "catalogue/modLVSort.h"
#include "platform/ScriptedMediaPlayer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <memory>

using Ans = MsgAnswer;

class EditDialogsTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        services::setPlayers(&factory);
        modLVSort::SortFlag = false;
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        QDir().mkpath(w->TF);
        w->PicFilter = QStringLiteral("Pictures|*.png;*.jpg|All Files (*.*)|*.*");
        w->CF.SetValue(QStringLiteral("Title"), QStringLiteral("Rock"));
        w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        w.reset();
        services::setPlayers(nullptr);
        Headless::TearDown();
    }

    // A picture file of the given size in the scratch folder.
    QString picture(const QString &name, int width = 40, int height = 30, QColor colour = Qt::red)
    {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(colour);
        const QString p = path(name);
        EXPECT_TRUE(img.save(p, "PNG"));
        return p;
    }
    QString artist(const QString &name)
    {
        const QString aid = w->CF.GetValue(QStringLiteral("NextAID"));
        w->Aid = aid;
        w->ArtistAdd(name);
        w->CF.SetValue(QStringLiteral("NextAID"), QString::number(aid.toInt() + 1));
        return aid;
    }
    QString track(const QString &aid, const QString &name, const QString &file = {}, const QString &genre = QStringLiteral("13"),
                  const QString &lyrics = {}, const QString &notes = {})
    {
        const QString tid = w->CF.GetValue(QStringLiteral("NextTID") + aid);
        w->TrackAdd(aid, name, file, QString(), genre, QStringLiteral("1999"), lyrics, notes,
                    QStringLiteral("2024/01/02 03:04:05"));
        return tid;
    }
    // Selects the artist as a click does.
    void select(const QString &aid)
    {
        w->lvArtist.setCurrentRow(w->lvArtist.find(w->SIAID, aid));
        w->lvArtist_ItemClick();
    }
    // Highlights the track row of tid and makes it the selected track with
    // its information frame shown, as a click does (without playing).
    int highlight(const QString &tid)
    {
        const int r = w->lvTrack.find(w->SITID, tid);
        w->lvTrack.setCurrentRow(r);
        w->Tid = tid;
        w->fraInfoVisible = true;
        return r;
    }
    QString cf(const QString &key) const { return w->CF.GetValue(key); }
    QStringList titles() const
    {
        QStringList out;
        for (const auto &r : prompts.records())
            out << r.title;
        return out;
    }
    static bool hasPicture(const QLabel *l) { return !l->pixmap().isNull(); }

    ScriptedPlayerFactory factory;
    std::unique_ptr<frmMain> w;
};
