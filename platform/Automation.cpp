/*
 * Creates late-bound objects by ProgID from libraries loaded at run time and calls their members
 * by name. Object::create looks the class up in the registry file, tries the registered library,
 * then a library named after the ProgID beside the program, and throws with the collected reasons
 * when both fail. call maps a member name to its dispatch number and turns any failure into an
 * RvError. VelloyControl holds one such object and keeps the creation error when there is none.
 */
#include "platform/Automation.h"
#include "platform/Errors.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

namespace automation {

namespace {

// A loaded library's creation entry point, or the reason there is none.
// Libraries stay loaded for the rest of the run (the QLibrary handle going
// does not unload them): objects made from them may outlive any one caller.
CreateFn loadCreate(const QString &path, QString &why)
{
    if (path.isEmpty()) {
        why = QStringLiteral("no library is named");
        return nullptr;
    }
    QLibrary lib(path);
    if (!lib.load()) {
        why = lib.errorString();
        return nullptr;
    }
    auto fn = reinterpret_cast<CreateFn>(lib.resolve(kCreateEntry));
    if (!fn) {
        why = QStringLiteral("the library %1 serves no automation classes").arg(lib.fileName());
        // A library without the create entry point is unloaded again; one that has it stays
        // loaded.
        lib.unload();
    }
    return fn;
}

[[noreturn]] void cannotCreate(const QString &progId, const QString &why)
{
    throw RvError(CannotCreateObject,
                  QStringLiteral("Cannot create object '%1': %2").arg(progId, why));
}

void runEntry(const QString &libraryPath, const char *entry)
{
    QLibrary lib(libraryPath);
    if (!lib.load())
        throw RvError(CannotCreateObject, lib.errorString());
    auto fn = reinterpret_cast<RegisterFn>(lib.resolve(entry));
    if (!fn)
        throw RvError(CannotCreateObject,
                      QStringLiteral("The library %1 has no entry point %2")
                          .arg(libraryPath, QString::fromLatin1(entry)));
    const int rc = fn();
    // A nonzero answer from the entry point becomes the error number itself.
    if (rc != 0)
        throw RvError(rc, QStringLiteral("The library %1 could not update the class registry").arg(libraryPath));
}

} // namespace

Object::Object(Dispatch *d, QString progId, QString library)
    : m_dispatch(d), m_progId(std::move(progId)), m_library(std::move(library))
{
}

Object::~Object() { delete m_dispatch; }

std::unique_ptr<Object> Object::create(const QString &progId)
{
    const auto reg = findRegistration(progId);
    // A registered class is requested under the registry's spelling of the ProgID, an unregistered
    // one under the caller's spelling.
    const QByteArray name = (reg ? reg->progId : progId).toUtf8();
    QString why;
    QStringList tried;

    auto attempt = [&](const QString &path) -> std::unique_ptr<Object> {
        QString reason;
        CreateFn fn = loadCreate(path, reason);
        if (fn) {
            if (Dispatch *d = fn(name.constData()))
                return std::unique_ptr<Object>(new Object(d, QString::fromUtf8(name), path));
            // A library that loads but returns no object for this name also counts as a failed
            // attempt.
            reason = QStringLiteral("the library %1 does not serve this class").arg(path);
        }
        tried << reason;
        return nullptr;
    };

    if (reg) {
        if (auto o = attempt(reg->library))
            return o;
    }
    // The library beside the program: named after the ProgID's first part in
    // lower case ("VelloyOCX.Velloy" -> velloyocx); QLibrary adds the
    // platform's prefix and suffix.
    const QString base = progId.section(u'.', 0, 0).toLower();
    // applicationDirPath needs an application object, so without one this attempt is skipped.
    if (!base.isEmpty() && QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(base);
        if (auto o = attempt(beside))
            return o;
    }
    // For an unregistered class, the reasons collected in tried are not shown.
    if (!reg)
        why = QStringLiteral("the class is not registered and no library serving it was found beside the program");
    else
        why = tried.join(QStringLiteral("; "));
    cannotCreate(progId, why);
}

QVariant Object::call(const QString &member, QVariantList &args)
{
    const int id = m_dispatch->memberId(member);
    // A negative member id becomes error NoSuchMember (438).
    if (id < 0)
        throw RvError(NoSuchMember, QStringLiteral("Object doesn't support this property or method"));
    QVariant result;
    Exception error;
    if (!m_dispatch->invoke(id, args, result, error))
        throw RvError(error.number, error.description);
    return result;
}

QVariant Object::callValues(const QString &member, QVariantList args)
{
    // args is a copy here, so whatever the member writes back is dropped.
    return call(member, args);
}

void registerServer(const QString &libraryPath) { runEntry(libraryPath, kRegisterEntry); }
void unregisterServer(const QString &libraryPath) { runEntry(libraryPath, kUnregisterEntry); }

} // namespace automation

// ---------------------------------------------------------------------------

VelloyControl::VelloyControl()
{
    try {
        m_object = automation::Object::create(QString::fromLatin1(ProgID));
    } catch (const RvError &e) {
        // On failure m_object stays null, and each wrapper below checks it.
        m_error = e.description();
    }
}

VelloyControl::~VelloyControl() = default;

void VelloyControl::reportUnavailable()
{
    if (m_object || m_reported)
        return;
    m_reported = true;
    services::prompts().message(
        QStringLiteral("The utility library could not be loaded, so Ravelune carries on without it "
                       "(no folder tests, no HTML text conversion, no top-most splash window).\n\n")
            + m_error,
        QStringLiteral("Ravelune"), MsgIcon::Exclamation);
}

void VelloyControl::TopMost(QWidget *frm, bool topTF)
{
    if (!m_object)
        return;
    QVariantList args{QVariant::fromValue(frm), QVariant(topTF)};
    m_object->call(QStringLiteral("TopMost"), args);
}

bool VelloyControl::DirExists(const QString &folder)
{
    if (!m_object)
        throw RvError(automation::CannotCreateObject, m_error);
    QVariantList args{QVariant(folder)};
    return m_object->call(QStringLiteral("DirExists"), args).toBool();
}

QString VelloyControl::PT2HTML(QString &text, bool createBRs)
{
    if (!m_object)
        throw RvError(automation::CannotCreateObject, m_error);
    QVariantList args{QVariant(text), QVariant(createBRs)};
    const QVariant r = m_object->call(QStringLiteral("PT2HTML"), args);
    // The member's write-back to its first argument is copied into the caller's text.
    text = args.value(0).toString();
    return r.toString();
}
