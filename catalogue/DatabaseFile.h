#pragma once
#include "catalogue/store/FileOps.h"
#include "catalogue/WindowHooks.h"

#include <QByteArray>
#include <QString>

#include <functional>

class CatalogueData;
class ConfigFile;
class PWAD;
class ReportList;

// The open database's file: the catalogue loaded and checked from it, the
// lock and read handle that keep it, and its save in steps (plan the lumps,
// write beside and replace, read from the new file, rescue after a failure).
// It asks nothing of the user; MainCore words the prompts and messages.
class DatabaseFile {
public:
    DatabaseFile(CatalogueData &data, ProgressBar &bar, ProgressView &view);
    DatabaseFile(const DatabaseFile &) = delete;
    DatabaseFile &operator=(const DatabaseFile &) = delete;

    QString CurTFile;   // where embedded objects are read: the open database file itself
    // The keys of the catalogue as opened that a save embeds, each followed
    // by "\n", in key order: with the keys set since (ConfigFile's
    // ForEachChange), every key a save may embed, found without a pass.
    QByteArray OpenedLumpKeys;
    quint64 OpenedLoads = 0;   // CF.Loads() when they were taken
    QString CurFile;           // the open database file; empty when never saved
    FileLock HeldFile;         // keeps CurFile locked while it is open
    ReadHandle DatabaseReader; // the database file embedded objects are read from (CurTFile)

    // Loads the catalogue of Elif into the store and checks it, taking the
    // keys a save embeds; the handle returned reads Elif's objects and is
    // handed to Hold once the rest of the open went well. RvError for a
    // damaged, foreign or unreadable file.
    ReadHandle Load(const QString &Elif);
    // Elif, loaded, becomes the open database file, read through reader.
    void Hold(const QString &Elif, ReadHandle &&reader);

    // Saves the catalogue to Elif, which then is the open database file.
    // On a failure the store is rescued (its objects stay readable) and the
    // error raised again; replaced then tells whether Elif holds the new file.
    void Save(const QString &Elif, bool &replaced);

    // The text of a lyrics or notes reference.
    QString GetLyricsNotes(const QString &src);

    // The steps of a save; SaveStepHook, when set, is called as each starts
    // (the rescue: as it writes its file), and a test throws from it to
    // fail that step.
    enum class SaveStep { PlanObjects, PlanCatalogue, Replace, ReadFromNewFile, Rescue };
    std::function<void(SaveStep)> SaveStepHook;

private:
    struct SaveRun;
    void SavePlanObjects(SaveRun &s);
    void SavePlanCatalogue(SaveRun &s);
    void SaveReplace(SaveRun &s);
    void SaveReadFromNewFile();
    void SaveRescue(SaveRun &s);
    void reached(SaveStep step);

    CatalogueData &m_data;
    ConfigFile &CF;
    ::PWAD &PWAD;
    ReportList &lvArtist;
    ProgressBar &PB;
    ProgressView &m_view;
};
