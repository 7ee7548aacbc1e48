#include "catalogue/store/ConfigFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <vector>

QString ConfigFile::GetValue(const QString &key) const
{
    auto it = m_map.constFind(key);
    return it == m_map.constEnd() ? NotFound : *it;
}

void ConfigFile::SetValue(const QString &key, const QString &value) { m_map.insert(key, value); }
void ConfigFile::SetValue(const QString &key, qint64 value) { m_map.insert(key, QString::number(value)); }
void ConfigFile::DeleteKey(const QString &key) { m_map.remove(key); }
void ConfigFile::ClearAll() { m_map.clear(); }

namespace {

// Appends p[0..n) to out with "\", line feed, carriage return (and "=" in a
// key) escaped; the runs between them are copied whole.
void escapeInto(QByteArray &out, const char *p, qsizetype n, bool isKey)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        const char *esc = nullptr;
        switch (c) {
        case '\\': esc = "\\\\"; break;
        case '\n': esc = "\\n"; break;
        case '\r': esc = "\\r"; break;
        case '=':
            if (isKey)
                esc = "\\=";
            break;
        default: break;
        }
        if (esc) {
            out.append(p + run, i - run);
            out.append(esc, 2);
            run = i + 1;
        }
    }
    out.append(p + run, n - run);
}

[[noreturn]] void damaged(qsizetype line, const char *why)
{
    throw RvError(RvError::BadFileFormat,
                  QStringLiteral("The text of the file is damaged at line %1 (%2)").arg(line).arg(QString::fromLatin1(why)));
}

// Undoes escapeInto for one field; the field must be valid UTF-8. scratch
// is a buffer the caller keeps between fields.
QString unescape(QStringDecoder &dec, QByteArray &scratch, const char *p, qsizetype n, qsizetype line, bool isKey)
{
    if (memchr(p, '\r', size_t(n)))
        damaged(line, "carriage return in a line");
    QByteArrayView bytes(p, n);
    if (memchr(p, '\\', size_t(n))) {
        scratch.clear();
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] != '\\')
                continue;
            scratch.append(p + run, i - run);
            if (++i >= n)
                damaged(line, "broken escape");
            switch (p[i]) {
            case '\\': scratch += '\\'; break;
            case 'n': scratch += '\n'; break;
            case 'r': scratch += '\r'; break;
            case '=':
                if (!isKey)
                    damaged(line, "broken escape");
                scratch += '=';
                break;
            default: damaged(line, "broken escape");
            }
            run = i + 1;
        }
        scratch.append(p + run, n - run);
        bytes = scratch;
    }
    // Most fields are plain ASCII, which needs no decoding.
    const char *b = bytes.data();
    const qsizetype len = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= len; i += 8) {
        quint64 w;
        memcpy(&w, b + i, 8);
        if (w & 0x8080808080808080ULL)
            break;
    }
    while (i < len && uchar(b[i]) < 0x80)
        ++i;
    if (i == len)
        return QString::fromLatin1(b, len);
    QString s = dec.decode(bytes);
    if (dec.hasError())
        damaged(line, "not UTF-8 text");
    return s;
}

} // namespace

QByteArray ConfigFile::GetText() const
{
    // The keys' UTF-8 bytes go into one buffer; each entry carries its first
    // 16 bytes as two big-endian numbers, so most comparisons of the sort
    // touch the entries only.
    struct Entry {
        quint64 p0, p1;
        qsizetype off, len;
        const QString *value;
    };
    QStringEncoder enc(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype keyChars = 0, valueChars = 0;
    for (auto it = m_map.constBegin(); it != m_map.constEnd(); ++it) {
        keyChars += it.key().size();
        valueChars += it.value().size();
    }
    QByteArray arena;
    arena.resize(enc.requiredSpace(keyChars) + 16);
    std::vector<Entry> entries;
    entries.reserve(size_t(m_map.size()));
    char *const base = arena.data();
    qsizetype used = 0;
    for (auto it = m_map.constBegin(); it != m_map.constEnd(); ++it) {
        char *end = enc.appendToBuffer(base + used, it.key());
        const qsizetype len = end - (base + used);
        uchar prefix[16] = {};
        memcpy(prefix, base + used, size_t(std::min<qsizetype>(len, 16)));
        entries.push_back({qFromBigEndian<quint64>(prefix), qFromBigEndian<quint64>(prefix + 8), used, len, &it.value()});
        used += len;
    }
    std::sort(entries.begin(), entries.end(), [base](const Entry &a, const Entry &b) {
        if (a.p0 != b.p0)
            return a.p0 < b.p0;
        if (a.p1 != b.p1)
            return a.p1 < b.p1;
        const int c = memcmp(base + a.off, base + b.off, size_t(std::min(a.len, b.len)));
        return c != 0 ? c < 0 : a.len < b.len;
    });
    QByteArray out;
    out.reserve(used + valueChars + valueChars / 8 + 2 * qsizetype(entries.size()));
    QByteArray value;
    for (const Entry &e : entries) {
        escapeInto(out, base + e.off, e.len, true);
        out += '=';
        value.resize(enc.requiredSpace(e.value->size()));
        const char *end = enc.appendToBuffer(value.data(), *e.value);
        escapeInto(out, value.constData(), end - value.constData(), false);
        out += '\n';
    }
    return out;
}

void ConfigFile::LoadText(const QByteArray &text)
{
    const char *p = text.constData();
    const qsizetype n = text.size();
    if (n > 0 && p[n - 1] != '\n')
        damaged(1 + text.count('\n'), "missing line end");
    QHash<QString, QString> map;
    map.reserve(text.count('\n'));
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QByteArray scratch;
    qsizetype line = 0;
    for (qsizetype start = 0; start < n;) {
        ++line;
        const char *nl = static_cast<const char *>(memchr(p + start, '\n', size_t(n - start)));
        const qsizetype end = nl - p;
        // The separator is the first "=" not escaped by a backslash.
        qsizetype eq = -1;
        for (qsizetype i = start; i < end; ++i) {
            if (p[i] == '\\')
                ++i;
            else if (p[i] == '=') {
                eq = i;
                break;
            }
        }
        if (eq < 0)
            damaged(line, "no \"=\"");
        QString key = unescape(dec, scratch, p + start, eq - start, line, true);
        QString value = unescape(dec, scratch, p + eq + 1, end - eq - 1, line, false);
        const qsizetype before = map.size();
        map.insert(std::move(key), std::move(value));
        if (map.size() == before)
            damaged(line, "key given twice");
        start = end + 1;
    }
    m_map = std::move(map);
}

void ConfigFile::SaveToFile(const QString &path) const
{
    // Written beside the file and put in its place only when complete, so a
    // failed write (a full disk) never leaves half a file behind.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw RvError(f.error() == QFileDevice::PermissionsError ? RvError::PermissionDenied : RvError::PathFileAccess,
                      QStringLiteral("Cannot write the file '%1': %2").arg(path, f.errorString()));
    const QByteArray t = GetText();
    if (f.write(t) != t.size() || !f.commit())
        throw RvError(RvError::DeviceIO, QStringLiteral("Cannot write the file '%1': %2").arg(path, f.errorString()));
}

void ConfigFile::LoadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw RvError(RvError::FileNotFound, QStringLiteral("File not found: '%1'").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw RvError(RvError::PermissionDenied, QStringLiteral("Cannot read the file '%1': %2").arg(path, f.errorString()));
    const QByteArray text = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw RvError(RvError::DeviceIO, QStringLiteral("Cannot read the file '%1': %2").arg(path, f.errorString()));
    LoadText(text);
}

void ConfigFile::Increment(const QString &countKey)
{
    SetValue(countKey, fmt::plusOne(fmt::parseCount(GetValue(countKey))));
}

void ConfigFile::Decrement(const QString &countKey)
{
    SetValue(countKey, fmt::minusOne(fmt::parseCount(GetValue(countKey))));
}

void ConfigFile::SetAt(const QString &countKey, const QString &prefix, const QString &value)
{
    SetValue(prefix + GetValue(countKey), value);
}

void ConfigFile::RemoveListItem(const QString &countKey, const QString &prefix, qint64 index)
{
    const qint64 m = fmt::parseCount(GetValue(countKey));
    for (qint64 i = index; i <= m; ++i)
        SetValue(prefix + QString::number(i), GetValue(prefix + QString::number(i + 1)));
    DeleteKey(prefix + QString::number(m + 1));
}

void ConfigFile::SwapWithPrevious(const QString &prefix, qint64 index)
{
    const QString a = prefix + QString::number(index), b = prefix + QString::number(index - 1);
    const QString va = GetValue(a);
    SetValue(a, GetValue(b));
    SetValue(b, va);
}

void ConfigFile::SwapWithNext(const QString &prefix, qint64 index)
{
    SwapWithPrevious(prefix, index + 1);
}
