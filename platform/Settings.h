#pragma once
#include <QString>

// The per-user settings store: text values by key in section "Ravelune" of
// application "Tamsor Velloy".
class Settings {
public:
    virtual ~Settings() = default;
    virtual QString get(const QString &key, const QString &defaultValue = {}) const = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual void set(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};
