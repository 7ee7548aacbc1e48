#pragma once
#include "platform/Settings.h"

// The settings store on QSettings: organisation "Tamsor Velloy", group "Ravelune".
class QtSettings : public Settings {
public:
    QString get(const QString &key, const QString &defaultValue = {}) const override;
    bool contains(const QString &key) const override;
    void set(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
};
