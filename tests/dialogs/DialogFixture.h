#pragma once
// A main window over a new database with scripted prompts and players, for
// the tests of the windows built on it.
#include "TagFiles.h"

#include "catalogue/frmMain.h"
#include "platform/Format.h"
#include "platform/ScriptedMediaPlayer.h"

#include <QDir>
#include <memory>

class DialogTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        services::setPlayers(&players);
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        QDir().mkpath(w->TF);
        w->CF.SetValue(QStringLiteral("Title"), QStringLiteral("New Database 1"));
        w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        w->CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("1"));
        w->CF.SetValue(QStringLiteral("Batches"), QStringLiteral("0"));
        prompts.clear();
    }
    void TearDown() override
    {
        w.reset();
        services::setPlayers(nullptr);
        Headless::TearDown();
    }

    QString artist(const QString &name)
    {
        const QString aid = w->CF.GetValue(QStringLiteral("NextAID"));
        w->Aid = aid;
        w->ArtistAdd(name);
        w->CF.SetValue(QStringLiteral("NextAID"), fmt::parseCount(aid) + 1);
        return aid;
    }
    QString track(const QString &aid, const QString &name, const QString &ref = {})
    {
        const QString tid = w->CF.GetValue(QStringLiteral("NextTID") + aid);
        w->TrackAdd(aid, name, ref, QString(), QStringLiteral("13"), QString(), QString(), QString(),
                    QStringLiteral("2024/01/02 03:04:05"));
        return tid;
    }
    void clickArtist(const QString &aid)
    {
        w->lvArtist.setCurrentRow(w->lvArtist.find(w->SIAID, aid));
        w->lvArtist_ItemClick();
    }
    QString value(const QString &key) const { return w->CF.GetValue(key); }
    // A music file in the scratch folder (folders made as needed).
    QString music(const QString &relative, const Tag *tag = nullptr)
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        writeFile(p, musicBytes(tag));
        return p;
    }

    ScriptedPlayerFactory players;
    std::unique_ptr<frmMain> w;
};

#include "platform/Paths.h"
#include <QStandardPaths>

// Makes every new temporary file of main's archive fail: a plain file
// stands where its private temporary folder would be.
inline void blockTempFiles(frmMain &main)
{
    static int n = 0;
    const QString name = QStringLiteral("blocked%1").arg(++n);
    main.PWAD.setTempFolderName(name);
    const QString folder = paths::privateTemp(name);
    QDir().rmdir(folder);
    writeFile(folder, "not a folder");
    // and the private folder used in its place
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    writeFile(paths::join(cache, name + QStringLiteral("-temp")), "not a folder");
}
