#pragma once
#include <QString>
#include <QVariant>

class QWidget;

namespace velloy {

// An error a member passes to its caller.
struct Failure {
    int number;
    QString description;
};

// The error numbers the members raise.
enum ErrorNumber {
    InvalidProcedureCall = 5,
    TypeMismatch = 13,
    FileNotFound = 53,
    PathNotFound = 76,
    ObjectNotSet = 91,
    WrongArgumentCount = 450,
    StartTaskFailed = -2147221204,   // 0x8004012C: the automation error base + 300
};

// The library's one class: file, folder, drive, date, icon, colour,
// text-conversion, window and process services. It keeps no state; every
// call stands alone. Failures are thrown as Failure.
class Velloy {
public:
    QVariant FExists(const QString &OrigFile) const;
    QVariant DExists(const QString &OrigFile) const;
    QVariant DirExists(const QString &OrigFile) const;
    QVariant ColConv(const QString &Colour) const;
    QVariant ShortFileLocation(const QString &OrigFile) const;
    QVariant ShortFile(const QString &OrigFile) const;
    QVariant ShortPath(const QString &OrigPath) const;
    QVariant Tamsor(const QString &Desc) const;
    QVariant RemoveINIKey(const QString &SectionName, const QString &Keyname, const QString &INIFile) const;
    QVariant FileCreated(const QString &File) const;
    QVariant FileAccessed(const QString &File) const;
    QVariant FileModified(const QString &File) const;
    QVariant ShortFolder(const QString &OrigFolder) const;
    QVariant FolderCreated(const QString &Folder) const;
    QVariant GetSmallIcon(const QString &FileName) const;
    QVariant GetBigIcon(const QString &FileName) const;
    QVariant TopMost(QWidget *frm, bool TopTF) const;
    void ShellAndWait(QWidget *frm, QString program_name) const;
    QString PT2HTML(QString &PT, bool CreateBRs) const;
    QString HTML2PT(QString &HTML) const;
    QString Env2Str(const QString &EStr) const;
};

} // namespace velloy
