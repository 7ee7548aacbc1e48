#include "catalogue/store/StoreCheck.h"
#include "catalogue/store/ConfigFile.h"
#include "catalogue/store/ObjectRef.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace storecheck {

namespace {

// A user is told what is damaged, in words, never shown a store key.
[[noreturn]] void damaged(const QString &what)
{
    throw RvError(RvError::BadFileFormat, QStringLiteral("The database file is damaged: ") + what);
}

// A count of the catalogue: from 0 to the number of keys in the store.
qint64 checkedCount(const ConfigFile &CF, const QString &key, const QString &what)
{
    const qint64 n = fmt::parseCount(CF.GetValue(key));
    if (n < 0 || n > CF.Count())
        damaged(what + QStringLiteral(" cannot be read"));
    return n;
}

bool isIdCounter(const QString &key)
{
    return key == QLatin1String("NextAID") || key == QLatin1String("NextBID") || key.startsWith(QLatin1String("NextTID"));
}

} // namespace

// What the object of a reference key is, in the words of a message.
QString objectWhat(const QString &key)
{
    if (key.startsWith(QLatin1String("Picture")))
        return QStringLiteral("the picture of an artist");
    qsizetype i = 0;
    while (i < key.size() && key[i] >= u'0' && key[i] <= u'9')
        ++i;
    const QStringView rest = QStringView(key).mid(i);
    const std::pair<const char *, const char *> words[] = {{"Filename", "the music of a track"},
                                                           {"Picture", "the picture of a track"},
                                                           {"Lyrics", "the lyrics of a track"},
                                                           {"Notes", "the notes of a track"}};
    for (const auto &[word, what] : words)
        if (rest.startsWith(QLatin1String(word)))
            return QString::fromLatin1(what);
    return QStringLiteral("a stored file");
}

bool isReferenceKey(const QString &key)
{
    static const QString words[] = {QStringLiteral("Filename"), QStringLiteral("Picture"), QStringLiteral("Lyrics"),
                                    QStringLiteral("Notes")};
    if (key.startsWith(QLatin1String("Picture")))
        return fmt::isDigits(QStringView(key).mid(7));
    qsizetype i = 0;
    while (i < key.size() && key[i] >= u'0' && key[i] <= u'9')
        ++i;
    if (i == 0)
        return false;
    for (const QString &w : words)
        if (QStringView(key).mid(i).startsWith(w))
            return fmt::isDigits(QStringView(key).mid(i + w.size()));
    return false;
}

void checkCatalogue(const ConfigFile &CF, quint64 fileSize, const std::function<bool(const QString &)> &ourTempFile)
{
    for (auto it = CF.map().constBegin(); it != CF.map().constEnd(); ++it) {
        const QString &key = it.key();
        const QString &value = it.value();
        if (isIdCounter(key)) {
            bool ok = false;
            value.toLongLong(&ok);
            if (!fmt::isDigits(value) || !ok)
                damaged(QStringLiteral("its record numbers cannot be read"));
            continue;
        }
        if (!(value.startsWith(u'F') || value.startsWith(u'E')) || !isReferenceKey(key))
            continue;
        const ObjectRef r = ObjectRef::parse(value);
        if (r.kind == ObjectRef::Embedded) {
            if (r.offset > fileSize || r.length > fileSize - r.offset)
                damaged(objectWhat(key) + QStringLiteral(" lies outside the file"));
        } else if (r.kind == ObjectRef::Pending) {
            // A copy waiting to be embedded is ours alone: a stored file
            // naming any other file would have it copied in at the next save.
            if (!ourTempFile(r.path))
                damaged(objectWhat(key) + QStringLiteral(" names a file that is not the program's own"));
        } else {
            damaged(objectWhat(key) + QStringLiteral(" cannot be read"));
        }
    }

    const qint64 artists = checkedCount(CF, QStringLiteral("Artists"), QStringLiteral("its list of artists"));
    qint64 tracks = 0;
    for (qint64 i = 1; i <= artists; ++i) {
        const QString aid = CF.GetValue(QStringLiteral("AID") + QString::number(i));
        tracks += checkedCount(CF, QStringLiteral("Tracks") + aid, QStringLiteral("the track list of an artist"));
        if (tracks > CF.Count())
            damaged(QStringLiteral("its artists' track lists cannot be read"));
    }
    checkedCount(CF, QStringLiteral("Batches"), QStringLiteral("its list of batches"));
}

} // namespace storecheck
