/*
 * Builds a small catalogue on disk and in the config so search tests can drive a SearchProbe over
 * a SearchMain. SearchMain points Stats at its own StatsCore, counts Form_Resize calls, logs
 * SetBusy values, and passes SearchPlayer on to the attached search window. SearchProbe collects
 * captions instead of showing them. SetUp installs the scripted factory and writes the data files
 * before adding artists, tracks and a batch through the helpers. TearDown stops both timers, then
 * runs the headless teardown, then unsets the factory.
 */
#pragma once
// A small catalogue for the search window's plain half: three artists,
// tracks with linked, embedded and no files, genres around 17, lyrics and
// notes embedded in the database copy and waiting in temporary files, and a
// batch with a repeated and damaged entries. Players are scripted.
#include "support/Headless.h"

#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "catalogue/modLVSort.h"
#include "platform/Format.h"
#include "platform/ScriptedMediaPlayer.h"
#include "search/SearchCore.h"

#include <QDir>

class SearchMain : public MainCore {
public:
    StatsCore statsTable;
    // Stats points at this object's own member, so it stays valid for exactly as long as this
    // SearchMain does.
    SearchMain() { Stats = &statsTable; }
    void StopPlay() override { StopPlayIfSet(); }
    void ClearPlayers() override { StopPlayers(); }
    int resizes = 0;
    void Form_Resize() override { ++resizes; }
    QList<bool> busy;
    void SetBusy(bool b) override { busy << b; }
    // The watcher asks the search window as the main window does.
    SearchCore *search = nullptr;
    // With no search window attached, PlayMode is set to None.
    void SearchPlayer(bool Randomly, bool FromTop) override
    {
        if (search)
            search->Player(Randomly, FromTop);
        else
            PlayMode = PlayMode::None;
    }
};

class SearchProbe : public SearchCore {
public:
    using SearchCore::SearchCore;
    QStringList captions;
    void ShowCaption(const QString &text) override { captions << text; }
};

class SearchTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        services::setPlayers(&factory);
        m.search = &s;
        // SortFlag is static, so a value left by an earlier test would otherwise carry into this
        // one.
        modLVSort::SortFlag = false;
        m.TF = path(QStringLiteral("tf"));
        QDir().mkpath(m.TF);
        m.pwmp = 1;
        m.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Songs"));
        m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        m.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("0"));
        // The open database's copy: lyrics of 2/1 at 4, notes of 3/2 at 20.
        m.CurTFile = path(QStringLiteral("open.rld"));
        // The copy is 31 bytes: a 4-byte tag, 11 bytes of lyrics at offset 4, 5 filler bytes, then
        // 11 bytes of notes at offset 20.
        writeFile(m.CurTFile, QByteArray("RVLD") + "Love Me\r\nDo" + QByteArray(5, 'x') + "plain notes");
        writeFile(path(QStringLiteral("notes.txt")), "first line\r\nsecond line");
        writeFile(path(QStringLiteral("lyrics.txt")), "nothing here");
        for (const char *f : {"lovely.mp3", "other.wma", "rock.mp3"})
            writeFile(path(QString::fromLatin1(f)), QByteArray("data of ") + f);

        a1 = artist(QStringLiteral("Alpha"));
        track(a1, QStringLiteral("Lovely Day"), QStringLiteral("L") + path(QStringLiteral("lovely.mp3")), QStringLiteral("17"));
        track(a1, QStringLiteral("GLOVE"), QStringLiteral("F4|11|mp3"), QStringLiteral("117"));
        track(a1, QStringLiteral("glove"), QString(), QStringLiteral("170"));
        track(a1, QStringLiteral("Other"), QStringLiteral("L") + path(QStringLiteral("other.wma")), QStringLiteral("-1"));
        a2 = artist(QStringLiteral("Beta"));
        track(a2, QStringLiteral("Rock On"), QStringLiteral("L") + path(QStringLiteral("rock.mp3")), QStringLiteral("17"),
              QStringLiteral("F4|11|txt"), QStringLiteral("Etxt|") + path(QStringLiteral("notes.txt")));
        track(a2, QStringLiteral("Quiet"), QString(), QStringLiteral("0"),
              QStringLiteral("Etxt|") + path(QStringLiteral("lyrics.txt")), QStringLiteral("F999|5|txt"));
        a3 = artist(QStringLiteral("Gamma"));
        for (int t = 1; t <= 7; ++t)
            track(a3, QStringLiteral("G%1").arg(t), QString(), QStringLiteral("2"), QString(),
                  t == 2 ? QStringLiteral("F20|11|txt") : QString());
        batch(QStringLiteral("Party"), QStringLiteral("{3_7}{x}{3_7}{_5}{1_2}"));
    }
    void TearDown() override
    {
        m.timRedVol.stop();
        m.timWMP.stop();
        Headless::TearDown();
        services::setPlayers(nullptr);
    }

    QString artist(const QString &name)
    {
        // Artist ids come from the NextAID counter, so they are 1, 2 and 3 in order. This helper
        // advances the counter itself after ArtistAdd.
        const QString aid = m.CF.GetValue(QStringLiteral("NextAID"));
        m.Aid = aid;
        m.ArtistAdd(name);
        m.CF.SetValue(QStringLiteral("NextAID"), QString::number(aid.toInt() + 1));
        return aid;
    }
    QString track(const QString &aid, const QString &name, const QString &file, const QString &genre,
                  const QString &lyrics = {}, const QString &notes = {})
    {
        // The id is read before TrackAdd is called, and this helper never advances the NextTID
        // counter itself.
        const QString tid = m.CF.GetValue(QStringLiteral("NextTID") + aid);
        m.TrackAdd(aid, name, file, QString(), genre, QStringLiteral("19") + aid + tid, lyrics, notes,
                   QStringLiteral("2024/01/0") + tid);
        // Only linked files, marked by a leading L, get a 60-second duration in the scripted
        // factory. The duration is keyed by the path without that letter.
        if (file.startsWith(u'L'))
            factory.setDuration(file.mid(1), 60);
        return tid;
    }
    void batch(const QString &name, const QString &contents)
    {
        const int n = m.BatchTotal() + 1;
        // For the first batch n is 1, so BID1 holds "11", BN11 and BC11 hold its name and
        // contents, and Batches becomes 1.
        const QString bid = QString::number(n + 10);   // BIDs apart from positions
        m.CF.SetValue(QStringLiteral("BID") + QString::number(n), bid);
        m.CF.SetValue(QStringLiteral("BN") + bid, name);
        m.CF.SetValue(QStringLiteral("BC") + bid, contents);
        m.CF.SetValue(QStringLiteral("Batches"), qint64(n));
    }
    // "aid/tid" of every result row in order.
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < s.lvResults.count(); ++r)
            out << s.lvResults.text(r, s.SIAID) + u'/' + s.lvResults.text(r, s.SITID);
        return out;
    }

    // Declared before m and s so the factory outlives both. s is built from m, so m must be
    // declared first.
    ScriptedPlayerFactory factory;
    SearchMain m;
    SearchProbe s{m};
    QString a1, a2, a3;
};
