#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

// An in-memory map from text keys to text values with a whole-store text
// form. The text form is the catalogue lump of a database file and the
// statistics file, so it is fixed: UTF-8, one line per key, key "=" value
// "\n", lines in byte order of the keys (the same store always gives the same
// bytes). In keys and values "\" is written "\\", a line feed "\n" and a
// carriage return "\r"; in keys "=" is written "\=".
class ConfigFile {
public:
    static inline const QString NotFound = QStringLiteral("[NOT FOUND]");

    // The stored value; "[NOT FOUND]" when the key is absent.
    QString GetValue(const QString &key) const;
    bool Contains(const QString &key) const { return m_map.contains(key); }
    void SetValue(const QString &key, const QString &value);
    void SetValue(const QString &key, qint64 value);
    void DeleteKey(const QString &key);
    void ClearAll();
    int Count() const { return int(m_map.size()); }
    // Room for this many keys in all, so that a long run of new keys (a
    // folder scan) does not grow the store step by step.
    void Reserve(qsizetype keys)
    {
        if (keys > m_map.capacity())
            m_map.reserve(keys);
    }

    // The whole store as text, and back. LoadText replaces the store; text
    // that is not in the store's form raises RvError and leaves the store as
    // it was.
    QByteArray GetText() const;
    void LoadText(const QByteArray &text);

    void SaveToFile(const QString &path) const;
    void LoadFromFile(const QString &path);

    // The numeric value of the key (thousands separators allowed) plus or minus 1.
    void Increment(const QString &countKey);
    void Decrement(const QString &countKey);
    // SetValue(prefix & GetValue(countKey), value).
    void SetAt(const QString &countKey, const QString &prefix, const QString &value);
    // countKey already holds the new length m: prefix & index .. prefix & m
    // take the values of prefix & (index + 1) .. prefix & (m + 1), and
    // prefix & (m + 1) is removed.
    void RemoveListItem(const QString &countKey, const QString &prefix, qint64 index);
    void SwapWithPrevious(const QString &prefix, qint64 index);
    void SwapWithNext(const QString &prefix, qint64 index);

    const QHash<QString, QString> &map() const { return m_map; }

private:
    QHash<QString, QString> m_map;
};
