#pragma once
// Shared set-up of the database file, start-up and statistics tests: a
// MainCore that records what it asks of its window, attached to a
// statistics table of the test.
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include "support/Headless.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class FileCore : public MainCore {
public:
    // Window steps in the order they were asked for.
    QStringList log;
    void ShowNewDatabaseWindow() override { log << QStringLiteral("NewDatabaseWindow"); }
    void ShowMain() override { log << QStringLiteral("ShowMain"); }
    void ShowGridlines(bool on) override { log << QStringLiteral("Gridlines %1").arg(on); }
    void ClearPlayers() override { log << QStringLiteral("ClearPlayers"); }
    void cmdBOO_Click() override { log << QStringLiteral("BatchChooser"); }
    void LoadStatsWindow() override { log << QStringLiteral("LoadStats"); }
    void UnloadStatsWindow() override
    {
        log << QStringLiteral("UnloadStats");
        MainCore::UnloadStatsWindow();
    }
    void LoadBGPic(const QString &DataName, bool optpic) override
    {
        log << QStringLiteral("LoadBGPic %1 %2").arg(DataName).arg(optpic);
    }
    void SetFontObjs() override { log << QStringLiteral("SetFontObjs"); }
    void SetBusy(bool busy) override { busyNow = busy; }
    bool busyNow = false;
};

class FileTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        core.TF = paths::instanceTemp(QStringLiteral("Ravelune"));
        core.Stats = &stats;
    }

    // A fresh core attached to the same statistics table.
    std::unique_ptr<FileCore> another()
    {
        auto c = std::make_unique<FileCore>();
        c->TF = core.TF;
        c->Stats = &stats;
        return c;
    }

    // Makes the core hold a new database without showing anything.
    static void fresh(FileCore &c)
    {
        c.NewFile();
        c.log.clear();
    }

    static QString addArtist(FileCore &c, const QString &name)
    {
        c.Aid = c.CF.GetValue(QStringLiteral("NextAID"));
        c.ArtistAdd(name);
        c.CF.SetValue(QStringLiteral("NextAID"), fmt::parseCount(c.Aid) + 1);
        c.Changed = true;
        return c.Aid;
    }

    // A track with an embedded (pending) music file of the given bytes, a
    // picture and lyrics and notes; empty arguments leave the field empty.
    QString addTrack(FileCore &c, const QString &aid, const QString &name, const QByteArray &music = {},
                     const QByteArray &picture = {}, const QString &lyrics = {}, const QString &notes = {})
    {
        const QString tid = c.CF.GetValue(QStringLiteral("NextTID") + aid);
        c.TrackAdd(aid, name, QString(), QString(), QStringLiteral("17"), QStringLiteral("1999"), QString(), QString(),
                   QStringLiteral("2024/01/02 03:04:05"));
        c.Aid = aid;
        QString pos = tid;
        if (!music.isEmpty())
            c.SetObject(1, QStringLiteral("Filename"), source(name + QStringLiteral(".mp3"), music), pos);
        if (!picture.isEmpty())
            c.SetObject(1, QStringLiteral("Picture"), source(name + QStringLiteral(".jpg"), picture), pos);
        if (!lyrics.isEmpty())
            c.SetLyricsNotes(lyrics, QStringLiteral("Lyrics"), pos);
        if (!notes.isEmpty())
            c.SetLyricsNotes(notes, QStringLiteral("Notes"), pos);
        return tid;
    }

    // A source file in the scratch folder.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(QStringLiteral("src-") + name);
        writeFile(p, bytes);
        return p;
    }

    // The bytes of an object reference of the core.
    static QByteArray objectBytes(FileCore &c, const QString &ref)
    {
        QString kind = QStringLiteral("Track");
        return readFile(c.GetObject(kind, ref));
    }

    static QByteArray bytesOf(int n, char seed)
    {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char(seed + i * 7);
        return b;
    }

    StatsCore stats;
    FileCore core;
};
