#pragma once
// A main window core over a new database, with a statistics table attached,
// for the artist, track, enabling and sorting tests.
#include "support/Headless.h"

#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "catalogue/modLVSort.h"
#include "platform/Format.h"

#include <QDir>

class ListsCore : public MainCore {
public:
    StatsCore statsTable;
    ReportList &stats = statsTable.lvStats;
    ListsCore() { Stats = &statsTable; }

    QStringList pictures;   // what ShowArtistPicture was given
    void ShowArtistPicture(const QString &path) override { pictures << path; }
    int stops = 0;
    void StopPlay() override { ++stops; }
    int resizes = 0;
    void Form_Resize() override { ++resizes; }
    bool splashUp = false;        // what SplashUp answers
    QList<bool> splashTopMost;    // what SplashTopMost was given
    bool SplashUp() const override { return splashUp; }
    void SplashTopMost(bool on) override { splashTopMost << on; }

    void addStats(const QString &db, const QString &open, const QString &artist, const QString &track,
                  const QString &aid, const QString &tid)
    {
        stats.addRow(QStringList{db, open, artist, track, aid, tid, QStringLiteral("1"), QString(), QString(), QString()});
    }
};

class ListsTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        modLVSort::SortFlag = false;
        m.TF = path(QStringLiteral("tf"));
        QDir().mkpath(m.TF);
        m.CF.SetValue(QStringLiteral("Title"), QStringLiteral("New Database 1"));
        m.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
        m.CF.SetValue(QStringLiteral("NextBID"), QStringLiteral("1"));
        m.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("0"));
    }

    // Adds an artist through the add command (no duplicate question) and
    // returns its AID.
    QString artist(const QString &name)
    {
        const QString aid = m.CF.GetValue(QStringLiteral("NextAID"));
        prompts.answerInput(name);
        m.mnuAAdd_Click();
        return aid;
    }
    // Adds a track with a linked file (or none) and returns its TID.
    QString track(const QString &aid, const QString &name, const QString &file = {},
                  const QString &genre = QStringLiteral("13"))
    {
        const QString tid = m.CF.GetValue(QStringLiteral("NextTID") + aid);
        m.TrackAdd(aid, name, file, QString(), genre, QStringLiteral("1999"), QString(), QString(),
                   QStringLiteral("2024/01/02 03:04:05"));
        return tid;
    }
    // Makes the artist's row current and highlighted and selects it, as a click does.
    void clickArtist(const QString &aid)
    {
        const int r = m.lvArtist.find(m.SIAID, aid);
        m.lvArtist.setCurrentRow(r);
        m.lvArtist_ItemClick();
    }
    // Highlights the track row of tid, as a click does.
    int clickTrack(const QString &tid)
    {
        const int r = m.lvTrack.find(m.SITID, tid);
        m.lvTrack.setCurrentRow(r);
        m.Tid = tid;
        return r;
    }
    // Batches at positions 1 .. n with the given contents.
    void batches(const QStringList &contents)
    {
        for (int i = 0; i < contents.size(); ++i) {
            const QString bid = QString::number(i + 1);
            m.CF.SetValue(QStringLiteral("BID") + bid, bid);
            m.CF.SetValue(QStringLiteral("BN") + bid, QStringLiteral("Batch ") + bid);
            m.CF.SetValue(QStringLiteral("BC") + bid, contents[i]);
        }
        m.CF.SetValue(QStringLiteral("Batches"), qint64(contents.size()));
        m.CF.SetValue(QStringLiteral("NextBID"), qint64(contents.size() + 1));
    }
    QString bc(int bid) const { return m.CF.GetValue(QStringLiteral("BC") + QString::number(bid)); }
    QStringList names(const ReportList &lv, int col = 0) const
    {
        QStringList out;
        for (int r = 0; r < lv.count(); ++r)
            out << lv.text(r, col);
        return out;
    }

    ListsCore m;
};
