// The library's automation side: the dispatch interface of `Velloy` (its
// members in slot order, called by name with variant arguments), and the
// entry points that register the class and create its objects.
#include "platform/Automation.h"
#include "utility/Velloy.h"

#include <QDateTime>
#include <QFileInfo>
#include <QWidget>

#include <dlfcn.h>

#include <functional>

namespace velloy {

namespace {

// Matched case-insensitively when objects are created, and used as the source of most errors.
const char *const kProgId = "VelloyOCX.Velloy";
// Also accepted in place of the prog id when an object is created.
const char *const kClassId = "{C1216CAB-3154-42FC-B749-945AAD35735C}";
const char *const kTypeLibrary = "VelloyOCX";
const char *const kDescription = "Velloy OCX";

// Marked noreturn so the coercers below can end on it without a return value.
[[noreturn]] void mismatch() { throw Failure{TypeMismatch, QStringLiteral("Type mismatch")}; }

// Argument coercion, as automation does it for a typed parameter.
QString asString(const QVariant &v)
{
    // A missing argument becomes an empty string, which the file members then reject, for example
    // with FileNotFound.
    if (!v.isValid())
        return QString();
    // Checked before the generic conversion so that true gives "True" rather than Qt's lowercase
    // "true".
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.canConvert<QString>())
        return v.toString();
    mismatch();
}

bool asBool(const QVariant &v)
{
    // A missing argument counts as false.
    if (!v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        // Any nonzero number is true, so 0.5 and -1 both give true.
        return v.toDouble() != 0;
    case QMetaType::QString: {
        // Text is trimmed and then read as True or False in any letter case, or else as a number:
        // " 2 " gives true and "0" false, while "yes" falls through to a type mismatch.
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok)
            return d != 0;
        break;
    }
    default:
        break;
    }
    mismatch();
}

QWidget *asWindow(const QVariant &v)
{
    // A missing argument gives a null window, which needWindow turns into ObjectNotSet.
    if (!v.isValid())
        return nullptr;
    if (v.canConvert<QWidget *>())
        return qvariant_cast<QWidget *>(v);
    // A QObject variant that holds a widget is accepted too; a null object gives a null window,
    // while an object that is not a widget is a type mismatch.
    if (v.canConvert<QObject *>()) {
        QObject *o = qvariant_cast<QObject *>(v);
        if (!o)
            return nullptr;
        if (auto *w = qobject_cast<QWidget *>(o))
            return w;
    }
    mismatch();
}

// One dispatch slot: argc is the exact argument count invoke demands, and call gets the argument
// list by reference so members that take text by reference can write it back.
struct Member {
    const char *name;
    int argc;
    std::function<QVariant(const Velloy &, QVariantList &)> call;
};

// The members in the order of the interface's slots; the dispatch number is
// the slot number.
const std::vector<Member> &members()
{
    // Built once, on the first call; the slot order here fixes every member's dispatch number.
    static const std::vector<Member> table = {
        {"FExists", 1, [](const Velloy &v, QVariantList &a) { return v.FExists(asString(a[0])); }},
        {"DExists", 1, [](const Velloy &v, QVariantList &a) { return v.DExists(asString(a[0])); }},
        {"DirExists", 1, [](const Velloy &v, QVariantList &a) { return v.DirExists(asString(a[0])); }},
        {"ColConv", 1, [](const Velloy &v, QVariantList &a) { return v.ColConv(asString(a[0])); }},
        {"ShortFileLocation", 1,
         [](const Velloy &v, QVariantList &a) { return v.ShortFileLocation(asString(a[0])); }},
        {"ShortFile", 1, [](const Velloy &v, QVariantList &a) { return v.ShortFile(asString(a[0])); }},
        {"ShortPath", 1, [](const Velloy &v, QVariantList &a) { return v.ShortPath(asString(a[0])); }},
        {"Tamsor", 1, [](const Velloy &v, QVariantList &a) { return v.Tamsor(asString(a[0])); }},
        {"RemoveINIKey", 3,
         [](const Velloy &v, QVariantList &a) {
             return v.RemoveINIKey(asString(a[0]), asString(a[1]), asString(a[2]));
         }},
        {"FileCreated", 1, [](const Velloy &v, QVariantList &a) { return v.FileCreated(asString(a[0])); }},
        {"FileAccessed", 1, [](const Velloy &v, QVariantList &a) { return v.FileAccessed(asString(a[0])); }},
        {"FileModified", 1, [](const Velloy &v, QVariantList &a) { return v.FileModified(asString(a[0])); }},
        {"ShortFolder", 1, [](const Velloy &v, QVariantList &a) { return v.ShortFolder(asString(a[0])); }},
        {"FolderCreated", 1, [](const Velloy &v, QVariantList &a) { return v.FolderCreated(asString(a[0])); }},
        {"GetSmallIcon", 1, [](const Velloy &v, QVariantList &a) { return v.GetSmallIcon(asString(a[0])); }},
        {"GetBigIcon", 1, [](const Velloy &v, QVariantList &a) { return v.GetBigIcon(asString(a[0])); }},
        {"TopMost", 2,
         [](const Velloy &v, QVariantList &a) { return v.TopMost(asWindow(a[0]), asBool(a[1])); }},
        {"ShellAndWait", 2,
         [](const Velloy &v, QVariantList &a) {
             // ShellAndWait returns nothing, so the call answers with an invalid QVariant.
             v.ShellAndWait(asWindow(a[0]), asString(a[1]));   // program_name by value
             return QVariant();
         }},
        {"PT2HTML", 2,
         [](const Velloy &v, QVariantList &a) {
             QString pt = asString(a[0]);
             const QString r = v.PT2HTML(pt, asBool(a[1]));
             // The converted text replaces the first argument, so the caller sees the by-reference
             // change as well as the result.
             a[0] = pt;
             return QVariant(r);
         }},
        {"HTML2PT", 1,
         [](const Velloy &v, QVariantList &a) {
             QString html = asString(a[0]);
             const QString r = v.HTML2PT(html);
             // As with PT2HTML, the converted text is written back into the argument.
             a[0] = html;
             return QVariant(r);
         }},
        {"Env2Str", 1, [](const Velloy &v, QVariantList &a) { return QVariant(v.Env2Str(asString(a[0]))); }},
    };
    return table;
}

class VelloyDispatch final : public automation::Dispatch {
public:
    int memberId(const QString &name) const override
    {
        const auto &t = members();
        // Linear, case-insensitive scan: the number is the slot index plus one, so "fexists" gives
        // 1 and "Env2Str" gives 21.
        for (size_t i = 0; i < t.size(); ++i)
            if (name.compare(QLatin1String(t[i].name), Qt::CaseInsensitive) == 0)
                return int(i) + 1;
        // Unknown names give -1, which invoke rejects as an unsupported member.
        return -1;
    }

    bool invoke(int id, QVariantList &args, QVariant &result, automation::Exception &error) override
    {
        // Cleared first, so every failing path leaves an invalid result.
        result = QVariant();
        const auto &t = members();
        // Catches -1 from memberId and any number past the last slot; this error carries no
        // source.
        if (id < 1 || id > int(t.size())) {
            error = {438, QStringLiteral("Object doesn't support this property or method"), {}};
            return false;
        }
        const Member &m = t[size_t(id) - 1];
        // No argument is optional: RemoveINIKey called with two arguments fails here with
        // WrongArgumentCount.
        if (args.size() != m.argc) {
            error = {WrongArgumentCount, QStringLiteral("Wrong number of arguments or invalid property assignment"),
                     QString::fromLatin1(kProgId)};
            return false;
        }
        try {
            // Each call uses a fresh Velloy, since the class keeps no state.
            result = m.call(Velloy(), args);
            return true;
        } catch (const Failure &f) {
            // The start failure of ShellAndWait carries no source.
            error = {f.number, f.description,
                     f.number == StartTaskFailed ? QString() : QString::fromLatin1(kProgId)};
        } catch (const std::exception &e) {
            // Any other standard exception becomes InvalidProcedureCall, with its message read in
            // the local 8-bit encoding.
            error = {InvalidProcedureCall, QString::fromLocal8Bit(e.what()), QString::fromLatin1(kProgId)};
        }
        return false;
    }
};

// The path of this library, as the registry records it.
QString libraryPath()
{
    Dl_info info{};
    // Asking dladdr about a function of this library gives the file of the shared object that
    // holds it; on failure the path is empty.
    if (dladdr(reinterpret_cast<const void *>(&libraryPath), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace

} // namespace velloy

extern "C" {

// Returns 0 when the registration was written and 1 otherwise, including when the library's own
// path cannot be found.
__attribute__((visibility("default"))) int rvAutomationRegister()
{
    automation::ClassRegistration c;
    c.progId = QString::fromLatin1(velloy::kProgId);
    c.classId = QString::fromLatin1(velloy::kClassId);
    c.typeLibrary = QString::fromLatin1(velloy::kTypeLibrary);
    c.description = QString::fromLatin1(velloy::kDescription);
    c.control = true;
    c.library = velloy::libraryPath();
    if (c.library.isEmpty())
        return 1;
    return automation::writeRegistration(c) ? 0 : 1;
}

__attribute__((visibility("default"))) int rvAutomationUnregister()
{
    // Removal is keyed by the prog id alone; 0 means success and 1 failure.
    return automation::removeRegistration(QString::fromLatin1(velloy::kProgId)) ? 0 : 1;
}

__attribute__((visibility("default"))) automation::Dispatch *rvAutomationCreate(const char *progId)
{
    if (!progId)
        return nullptr;
    // Either the prog id or the class id is accepted, in any letter case; a null pointer or any
    // other name gives nullptr.
    const QString want = QString::fromUtf8(progId);
    if (want.compare(QLatin1String(velloy::kProgId), Qt::CaseInsensitive) != 0
        && want.compare(QLatin1String(velloy::kClassId), Qt::CaseInsensitive) != 0)
        return nullptr;
    // A new dispatch object for every request; this function keeps no pointer to it.
    return new velloy::VelloyDispatch;
}

} // extern "C"
