/*
 * Keeps settings in a public QMap that tests fill or inspect directly; nothing reaches the native
 * store.
 */
#pragma once
#include "platform/Settings.h"
#include <QMap>

// An in-memory settings store for tests.
class ScriptedSettings : public Settings {
public:
    QString get(const QString &key, const QString &defaultValue = {}) const override
    {
        auto it = values.constFind(key);
        // A missing key gives the caller's default, but a key set to empty gives empty.
        return it == values.constEnd() ? defaultValue : *it;
    }
    bool contains(const QString &key) const override { return values.contains(key); }
    void set(const QString &key, const QString &value) override { values[key] = value; }
    void remove(const QString &key) override { values.remove(key); }

    QMap<QString, QString> values;
};
