#pragma once
// Late-bound automation objects: a class registry in a per-user file, object
// creation by ProgID from a library loaded at run time, and calls by member
// name with variant arguments.
//
// The first half of this header (the dispatch interface, the registry file
// and the names of a library's entry points) is shared with the libraries
// that serve automation classes; it is header-only so that such a library
// needs nothing of the program. The second half is the program's side.

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

class QWidget;
class QLibrary;

namespace automation {

// ---------------------------------------------------------------------------
// Shared with the class libraries
// ---------------------------------------------------------------------------

// Automation values travel as QVariants:
//   empty           an invalid QVariant
//   Boolean         bool
//   16-bit integer  qint16 (short)
//   32-bit integer  qint32 (int)
//   date            QDateTime (local time)
//   string          QString
//   picture         QPixmap
//   window          QWidget* (QVariant::fromValue<QWidget *>(w))

// The error an automation call reports: a number and a description, as the
// caller's error handling shows them.
struct Exception {
    int number = 0;
    QString description;
    QString source;
};

// An object's dispatch interface. Arguments are passed by reference: a
// member may write a changed value back into args.
class Dispatch {
public:
    virtual ~Dispatch() = default;
    // The member's dispatch number, or -1 when the object has none of that
    // name. Letter case is ignored.
    virtual int memberId(const QString &name) const = 0;
    // Calls a member. On failure answers false with error filled in; the
    // result is then left empty.
    virtual bool invoke(int memberId, QVariantList &args, QVariant &result, Exception &error) = 0;
};

// What the registry holds for one class.
struct ClassRegistration {
    QString progId;        // e.g. "VelloyOCX.Velloy"
    QString classId;       // the class identifier, "{...}"
    QString typeLibrary;   // the type library's name
    QString description;   // the type library's description
    bool control = false;  // the class can be sited on a window
    QString library;       // absolute path of the library that serves it
};

// The entry points every class library exports (extern "C"):
//   int  rvAutomationRegister(void);      0 on success
//   int  rvAutomationUnregister(void);    0 on success
//   automation::Dispatch *rvAutomationCreate(const char *progIdUtf8);
//        a new object, owned by the caller, or nullptr for an unknown ProgID
using RegisterFn = int (*)();
using CreateFn = Dispatch *(*)(const char *);
inline constexpr const char *kRegisterEntry = "rvAutomationRegister";
inline constexpr const char *kUnregisterEntry = "rvAutomationUnregister";
inline constexpr const char *kCreateEntry = "rvAutomationCreate";

// The per-user class registry file.
inline QString registryFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Tamsor Velloy/automation-classes.ini"));
}

namespace detail {
// The registry's own spelling of a ProgID, found with letter case ignored.
inline QString registeredGroup(QSettings &reg, const QString &progId)
{
    const QStringList groups = reg.childGroups();
    for (const QString &g : groups)
        if (g.compare(progId, Qt::CaseInsensitive) == 0)
            return g;
    return {};
}
} // namespace detail

// Writes (or replaces) a class registration. False when the file cannot be
// written.
inline bool writeRegistration(const ClassRegistration &c)
{
    QSettings reg(registryFile(), QSettings::IniFormat);
    const QString old = detail::registeredGroup(reg, c.progId);
    if (!old.isEmpty())
        reg.remove(old);
    reg.beginGroup(c.progId);
    reg.setValue(QStringLiteral("CLSID"), c.classId);
    reg.setValue(QStringLiteral("TypeLib"), c.typeLibrary);
    reg.setValue(QStringLiteral("Description"), c.description);
    reg.setValue(QStringLiteral("Control"), c.control);
    reg.setValue(QStringLiteral("Library"), c.library);
    reg.endGroup();
    reg.sync();
    return reg.status() == QSettings::NoError;
}

// Removes a class registration (letter case of the ProgID ignored). False
// when the file cannot be written; a class that is not registered is fine.
inline bool removeRegistration(const QString &progId)
{
    QSettings reg(registryFile(), QSettings::IniFormat);
    const QString g = detail::registeredGroup(reg, progId);
    if (!g.isEmpty())
        reg.remove(g);
    reg.sync();
    return reg.status() == QSettings::NoError;
}

// The registration of a class, letter case of the ProgID ignored.
inline std::optional<ClassRegistration> findRegistration(const QString &progId)
{
    QSettings reg(registryFile(), QSettings::IniFormat);
    const QString g = detail::registeredGroup(reg, progId);
    if (g.isEmpty())
        return std::nullopt;
    reg.beginGroup(g);
    ClassRegistration c;
    c.progId = g;
    c.classId = reg.value(QStringLiteral("CLSID")).toString();
    c.typeLibrary = reg.value(QStringLiteral("TypeLib")).toString();
    c.description = reg.value(QStringLiteral("Description")).toString();
    c.control = reg.value(QStringLiteral("Control")).toBool();
    c.library = reg.value(QStringLiteral("Library")).toString();
    return c;
}

// ---------------------------------------------------------------------------
// The program's side
// ---------------------------------------------------------------------------

// Error numbers of the automation layer.
enum ErrorNumber {
    CannotCreateObject = 429,
    NoSuchMember = 438,
    ObjectNotSet = 91,
};

// A late-bound object reference. Every failure is thrown as an RvError with
// the number and description the object reported.
class Object {
public:
    ~Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    // Creates an object of a registered class, letter case of the ProgID
    // ignored. The registered library is loaded at run time; when the class
    // is not registered, or its library is gone, the library named after the
    // ProgID's first part beside the program is tried (so a fresh build runs
    // before anything is registered). Throws RvError CannotCreateObject with
    // the reason when neither works.
    static std::unique_ptr<Object> create(const QString &progId);

    // Calls a member by name. args are by reference: what the member writes
    // back is in args afterwards.
    QVariant call(const QString &member, QVariantList &args);
    // The same with arguments whose changed values are not wanted.
    QVariant callValues(const QString &member, QVariantList args = {});

    const QString &progId() const { return m_progId; }
    // The library the object came from.
    const QString &libraryPath() const { return m_library; }

private:
    Object(Dispatch *d, QString progId, QString library);
    Dispatch *m_dispatch;
    QString m_progId;
    QString m_library;
};

// Runs a class library's registration entry point (or its unregistration),
// as the installer does. Throws RvError when the library cannot be loaded or
// reports failure.
void registerServer(const QString &libraryPath);
void unregisterServer(const QString &libraryPath);

} // namespace automation

// The main window's one instance of the utility library's class, sited as the
// control `Velloy`: created with the window, destroyed with it. When the
// library cannot be had the window carries on without it: `TopMost` then does
// nothing, and the calls whose answers matter throw the creation error.
class VelloyControl {
public:
    static constexpr const char *ProgID = "VelloyOCX.Velloy";

    VelloyControl();
    ~VelloyControl();
    VelloyControl(const VelloyControl &) = delete;
    VelloyControl &operator=(const VelloyControl &) = delete;

    bool available() const { return bool(m_object); }
    // Why the library is not there ("" when it is).
    const QString &error() const { return m_error; }
    // Shows the creation error, the first time only; nothing when the
    // library is there.
    void reportUnavailable();

    // Puts the window into the top-most layer or out of it.
    void TopMost(QWidget *frm, bool topTF);
    // True when the folder exists.
    bool DirExists(const QString &folder);
    // Plain text to HTML text; text is changed in place, and returned.
    QString PT2HTML(QString &text, bool createBRs);

    // The object itself, for any other member (null when unavailable).
    automation::Object *object() const { return m_object.get(); }

private:
    std::unique_ptr<automation::Object> m_object;
    QString m_error;
    bool m_reported = false;
};
