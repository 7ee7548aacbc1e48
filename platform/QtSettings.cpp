/*
 * Keeps the settings in the platform's native per-user store through QSettings, under a fixed
 * organisation, application and group; each call opens its own Store, so nothing is held between
 * calls.
 */
#include "platform/QtSettings.h"
#include <QSettings>

namespace {
struct Store {
    QSettings s{QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tamsor Velloy"), QStringLiteral("Ravelune")};
    // Every key read, written or removed below lands inside this group.
    Store() { s.beginGroup(QStringLiteral("Ravelune")); }
};
}

QString QtSettings::get(const QString &key, const QString &defaultValue) const
{
    Store st;
    return st.s.value(key, defaultValue).toString();
}

bool QtSettings::contains(const QString &key) const
{
    Store st;
    return st.s.contains(key);
}

void QtSettings::set(const QString &key, const QString &value)
{
    Store st;
    st.s.setValue(key, value);
}

void QtSettings::remove(const QString &key)
{
    Store st;
    st.s.remove(key);
}
