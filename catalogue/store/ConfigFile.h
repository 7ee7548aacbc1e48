#pragma once
#include "catalogue/store/ByteRuns.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// A map from text keys to text values with a whole-store text form. The text
// form is the catalogue lump of a database file and the statistics file, so
// it is fixed: UTF-8, one line per key, key "=" value "\n", lines in byte
// order of the keys (the same store always gives the same bytes). In keys and
// values "\" is written "\\", a line feed "\n" and a carriage return "\r"; in
// keys "=" is written "\=".
//
// The store keeps the text it was loaded from as it is and decodes a value
// only when it is asked for; changes since the load are kept beside it, and
// the text of the whole store copies the unchanged lines from it.
class ConfigFile {
public:
    static inline const QString NotFound = QStringLiteral("[NOT FOUND]");

    // The stored value; "[NOT FOUND]" when the key is absent.
    QString GetValue(const QString &key) const;
    // The stored value, or none when the key is absent: one look-up where
    // Contains and GetValue take two.
    std::optional<QString> Find(const QString &key) const;
    bool Contains(const QString &key) const { return Find(key).has_value(); }
    // The stored value as UTF-8 bytes, read in place when the text holds it
    // unescaped (else made in scratch); key is UTF-8. Valid until the next
    // change of the store or of scratch. For passes that read every value.
    std::optional<QByteArrayView> FindBytes(QByteArrayView key, QByteArray &scratch) const;
    void SetValue(const QString &key, const QString &value);
    void SetValue(const QString &key, qint64 value);
    void DeleteKey(const QString &key);
    void ClearAll();
    // Room for keys the store does not hold yet, taken at once: for a pass
    // about to add them by the thousand. The store itself does not change.
    void Reserve(qsizetype keys);
    int Count() const { return int(m_count); }
    // Called before every change of the store (a value set or removed, the
    // store cleared or loaded): lets a reader that put off reading values
    // read them as they were.
    std::function<void()> BeforeChange;

    // The whole store as text, and back. LoadText replaces the store; text
    // that is not in the store's form raises RvError and leaves the store as
    // it was.
    QByteArray GetText() const;
    void LoadText(const QByteArray &text);
    // About the length of GetText, for reserving room for the whole store.
    qsizetype TextSize() const;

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

    // Every key with its value, in the order of GetText, as UTF-8 bytes that
    // stay valid during the call only. A key and value read from the text
    // are not copied.
    using Visitor = std::function<void(QByteArrayView key, QByteArrayView value)>;
    void ForEach(const Visitor &visit) const;

    // Text as GetValue gives it from a key's or value's UTF-8 bytes as
    // FindBytes and ForEach hand them out (a leading byte order mark kept).
    static QString FromBytes(QByteArrayView utf8);
    // Every key from key first on, in key order, with its value (as ForEach
    // gives them) while visit returns true. False, with nothing visited,
    // where the store cannot walk from there by its text: first is not a key
    // of the text it was loaded from, or keys were added since. For passes
    // that read a run of neighbouring keys.
    using Walker = std::function<bool(QByteArrayView key, QByteArrayView value)>;
    bool WalkFrom(QByteArrayView first, const Walker &visit) const;
    // The same from the first key not below first, whether or not the
    // store holds first itself; false only where keys were added since.
    bool WalkFromBound(QByteArrayView first, const Walker &visit) const;
    // Whether bytes lie in the text the store was loaded from, as the keys
    // and values ForEach and FindBytes hand out in place do: those stay
    // valid until the store is loaded again or cleared, whatever is set.
    bool InText(QByteArrayView bytes) const;
    // The text the store was loaded from, lines as loaded (escapes and all):
    // what changed since is read through ForEachChange, and a line set
    // aside or changed since still stands in it. For a look through every
    // line at once.
    QByteArrayView LoadedText() const { return m_text; }
    // The lines of the loaded text whose keys k lie in from <= k < to, as
    // written ("key=value\n" each, in key order), where they are the store's
    // keys as they stand and need no unescaping: none of them written with
    // an escape, set aside, changed or removed, and no key added since the
    // load. None otherwise (then the keys are read one by one). The bytes
    // stay valid as LoadedText's do. The first call after a change puts the
    // changes in order; calls after it only read, so several threads may
    // make them at once while nothing changes the store.
    std::optional<QByteArrayView> PlainLines(QByteArrayView from, QByteArrayView to) const;

    // Keys set aside: every key starting with prefix whose line take picks
    // stays in the text as it was loaded but reads as absent to every
    // reader (a record its owner keeps elsewhere while the store is in use,
    // at no cost per key). Lines changed since the load are not offered.
    using Picker = std::function<bool(QByteArrayView key, QByteArrayView value)>;
    void SetAside(QByteArrayView prefix, const Picker &take);
    // The text of the store with the keys of extra set as well, as if by
    // SetValue (the last of equal keys wins), the store itself unchanged.
    // A key set aside that extra gives its loaded value again is copied
    // from the text. Keys of extra that the store holds are added to held.
    using Pairs = std::vector<std::pair<QString, QString>>;
    QByteArray GetTextWith(const Pairs &extra, QStringList *held = nullptr) const;
    // The same, with every key set aside (and not set since) first offered
    // to aside with its loaded value, in key order: it keeps the line as
    // loaded, gives it another value, or leaves it out as before; extra is
    // asked for once they were all offered. Cheaper than extra alone for
    // keys that mostly keep their values.
    struct Answer {
        enum Kind { Keep, Replace, Leave } kind = Leave;
        QString value;   // Replace
    };
    using AsideAnswer = std::function<Answer(QByteArrayView key, QByteArrayView loaded)>;
    QByteArray GetTextWith(const AsideAnswer &aside, const std::function<Pairs()> &extra, QStringList *held = nullptr) const;
    // The same text as runs: the unchanged lines are the store's own bytes, shared.
    ByteRuns GetTextRunsWith(const AsideAnswer &aside, const std::function<Pairs()> &extra, QStringList *held = nullptr) const;
    // Every key set or added since the load (values as ForEach gives them),
    // in no fixed order: with the keys of the loaded text that a pass at
    // the load picked, the keys that can hold a value that pass would pick.
    void ForEachChange(const Visitor &visit) const;
    // How many times a text was loaded: a pass at a load speaks for the
    // store only while this stays as it was then.
    quint64 Loads() const { return m_loads; }

    // The whole store decoded into one hash: a copy of every key and value,
    // made when asked for and kept until the next change (for comparing
    // stores).
    const QHash<QString, QString> &map() const;

private:
    struct Change {
        QString value;
        bool removed = false;
    };
    struct Edit; // what the text form does at a line of m_text
    static constexpr quint32 Empty = 0xFFFFFFFFu;

    // The escaped form of key into k, and the start of its line in m_text
    // (-1 when m_text does not hold it).
    qsizetype locate(const QString &key, QVarLengthArray<char, 256> &k) const;
    // fromMark: as blockOf's, and receives the key's block.
    qsizetype lineOf(QByteArrayView escapedKey, qsizetype *fromMark = nullptr) const;
    // The line feed that ends the line holding offset from.
    qsizetype lineEnd(qsizetype from) const;
    // fromMark: as lineOf's.
    qsizetype lowerBound(QByteArrayView escapedKey, qsizetype *fromMark = nullptr) const;
    // WalkFrom's walk from the line at offset s on.
    void walkText(qsizetype s, const Walker &visit) const;
    // The mark of the block that holds escapedKey's place: the last whose
    // key is not above it; -1 when the key comes before every line.
    // fromMark: a mark near the key, where the search starts when it is not
    // above the key (a neighbour's block); -1 for none.
    qsizetype blockOf(QByteArrayView escapedKey, qsizetype fromMark = -1) const;
    qsizetype blockEnd(qsizetype mark) const;
    bool isAside(quint32 line) const;
    // The text form's edits of m_text in offset order: changed and
    // set-aside lines and added keys, then those of extra.
    // aside's answers and the pairs extraMade makes are kept in answers and
    // made while the edits are used.
    std::vector<Edit> edits(const Pairs *extra, QStringList *held, std::vector<QByteArray> &extraKeys,
                            const AsideAnswer *aside = nullptr, std::deque<QString> *answers = nullptr,
                            const std::function<Pairs()> *extraMade = nullptr, Pairs *made = nullptr) const;
    void indexText(const QByteArray &text, bool canonical);
    void changed()
    {
        if (BeforeChange)
            BeforeChange();
        m_snapshot.reset();
        m_changedOrder.reset();
    }

    // The text as loaded (lines in key order), and every kBlock-th line of
    // it with the first bytes of its key: a key is found by a binary search
    // of the marks (mostly within the cache) and a short read of one block.
    static constexpr qsizetype kBlock = 32, kPrefix = 24;
    struct Mark {
        char prefix[kPrefix];   // the escaped key's first bytes, zero-padded
        quint32 keyLength;      // the escaped key's whole length
        quint32 start;          // the line's offset in m_text
    };
    QByteArray m_text;
    std::vector<Mark> m_marks;
    // plainUpTo: where the key's first escape stands (its length if none);
    // head: its first eight bytes (zero-padded) as leading8 reads them.
    int compareMark(QByteArrayView escapedKey, qsizetype plainUpTo, quint64 head, const Mark &m) const;
    // Starts of the lines of m_text set aside, rising.
    std::vector<quint32> m_aside;
    // Lines of m_text with another value since, or removed, by line start.
    QHash<quint32, Change> m_changed;
    // The keys of m_changed in order, made when a range asks and kept
    // until the next change.
    mutable std::optional<std::vector<quint32>> m_changedOrder;
    // Keys m_text does not hold, by their escaped form. A scan adds them by
    // the hundred thousand: they are hashed as they come and put in key
    // order only when a walk of the whole store needs it.
    class AddedKeys {
    public:
        struct Entry {
            quint32 keyChunk = 0, keyOffset = 0, keyLength = 0;   // in the key bytes
            bool live = true;   // false: removed, kept to be set again
            QString value;
            size_t hash = 0;
        };
        const Entry *find(QByteArrayView key) const;
        Entry *find(QByteArrayView key) { return const_cast<Entry *>(std::as_const(*this).find(key)); }
        // True when the key was not in the store.
        bool set(QByteArrayView key, const QString &value);
        // The same with the key's hash as prefetch gave it.
        bool set(QByteArrayView key, const QString &value, size_t hash);
        // The key's hash, its slot of the index asked for from memory ahead.
        size_t prefetch(QByteArrayView key) const;
        // Room for more entries than there are, index and all.
        void reserve(size_t more);
        bool remove(QByteArrayView key);
        void clear();
        qsizetype size() const { return m_live; }
        bool isEmpty() const { return m_live == 0; }
        // Every entry ever made (removed ones too) by its number.
        size_t count() const { return m_count; }
        const Entry &at(size_t i) const { return m_entries[i / kChunk][i % kChunk]; }
        // The key as written in the text.
        QByteArrayView key(const Entry &e) const
        {
            return QByteArrayView(m_keys[e.keyChunk].constData() + e.keyOffset, e.keyLength);
        }
        // The live entries (their numbers) in key order, kept until a key
        // comes or goes.
        const std::vector<quint32> &inOrder() const;

    private:
        // Puts entry (by its number) with its hash into the first free slot
        // of index from the hash's own on.
        static void enter(std::vector<quint64> &index, size_t hash, size_t entry);
        // The slot of index holding key, or the free slot where it would go.
        size_t slotOf(QByteArrayView key, size_t hash) const;
        // Entries and key bytes in chunks that never move once made: growing
        // copies nothing, and each key costs no allocation of its own.
        static constexpr size_t kChunk = 4096, kKeyChunk = 65536;
        std::vector<std::vector<Entry>> m_entries;
        std::vector<QByteArray> m_keys;
        size_t m_count = 0;
        // Per slot (a power of two of them): entry number + 1 in the low 32
        // bits, the high half of the key's hash in the high 32; 0 when empty.
        std::vector<quint64> m_index;
        qsizetype m_live = 0;
        mutable std::vector<quint32> m_order;
        mutable bool m_ordered = true;
    };
    AddedKeys m_added;
    qsizetype m_count = 0;
    quint64 m_loads = 0;
    // The block of the last key set: keys set one after another in their
    // order (a track's fields) are found from there in a few steps.
    qsizetype m_setMark = -1;
    mutable std::optional<QHash<QString, QString>> m_snapshot;

};
