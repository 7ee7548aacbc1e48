/*
 * Keeps a map of text keys to text values and turns it to and from UTF-8 text with one "key=value"
 * line per entry, sorted by key bytes, with backslash escapes for backslash, line ends and, in
 * keys only, "=". LoadText builds a fresh map and swaps it in only after every line has parsed, so
 * a BadFileFormat error names the line at fault and leaves the old content in place. SaveToFile
 * and LoadFromFile wrap the text form in file I/O. The list helpers treat a count key plus keys
 * made of a prefix and the numbers 1 to that count as one list.
 */
#include "catalogue/ConfigFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <QStringDecoder>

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

void escapeInto(QByteArray &out, const QByteArray &utf8, bool isKey)
{
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        // "=" is escaped only in keys: the loader splits at the first unescaped "=", so every "="
        // after it already belongs to the value.
        case '=':
            if (isKey) {
                out += "\\=";
                break;
            }
            [[fallthrough]];
        default: out += c;
        }
    }
}

[[noreturn]] void damaged(qsizetype line, const char *why)
{
    throw RvError(RvError::BadFileFormat,
                  QStringLiteral("Bad file format (line %1: %2)").arg(line).arg(QString::fromLatin1(why)));
}

// Undoes escapeInto for one field; the field must be valid UTF-8.
QString unescape(const char *p, qsizetype n, qsizetype line, bool isKey)
{
    QByteArray raw;
    raw.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\r')
            damaged(line, "carriage return in a line");
        if (c != '\\') {
            raw += c;
            continue;
        }
        // A backslash that ends its field, as in "a\", has nothing to escape and is refused.
        if (++i >= n)
            damaged(line, "broken escape");
        switch (p[i]) {
        case '\\': raw += '\\'; break;
        case 'n': raw += '\n'; break;
        case 'r': raw += '\r'; break;
        case '=':
            if (!isKey)
                damaged(line, "broken escape");
            raw += '=';
            break;
        default: damaged(line, "broken escape");
        }
    }
    // The decoder is stateless and flags invalid bytes, so non-UTF-8 text is refused rather than
    // turned into replacement characters.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(raw);
    if (dec.hasError())
        damaged(line, "not UTF-8 text");
    return s;
}

} // namespace

QByteArray ConfigFile::GetText() const
{
    std::vector<std::pair<QByteArray, const QString *>> keys;
    keys.reserve(m_map.size());
    qsizetype total = 0;
    for (auto it = m_map.constBegin(); it != m_map.constEnd(); ++it) {
        keys.emplace_back(it.key().toUtf8(), &it.value());
        // The value's size counts UTF-16 units, not bytes, so total is only a reserve hint; the 2
        // covers the "=" and the line end.
        total += keys.back().first.size() + it.value().size() + 2;
    }
    // Sorting by UTF-8 bytes gives the same text for the same map, whatever order QHash iterates
    // in.
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray out;
    // The extra eighth leaves room for escapes and multi-byte UTF-8.
    out.reserve(total + total / 8);
    for (const auto &[k, v] : keys) {
        escapeInto(out, k, true);
        out += '=';
        escapeInto(out, v->toUtf8(), false);
        out += '\n';
    }
    return out;
}

void ConfigFile::LoadText(const QByteArray &text)
{
    QHash<QString, QString> map;
    const char *p = text.constData();
    const qsizetype n = text.size();
    if (n > 0 && p[n - 1] != '\n')
        damaged(1 + text.count('\n'), "missing line end");
    qsizetype line = 0;
    for (qsizetype start = 0; start < n;) {
        ++line;
        // The last byte is known to be '\n', so memchr always finds one.
        const char *nl = static_cast<const char *>(memchr(p + start, '\n', size_t(n - start)));
        const qsizetype end = nl - p;
        // The separator is the first "=" not escaped by a backslash.
        qsizetype eq = -1;
        for (qsizetype i = start; i < end; ++i) {
            // Skipping the escaped character means "a\=b=c" splits at its second "=", giving key
            // "a=b" and value "c".
            if (p[i] == '\\')
                ++i;
            else if (p[i] == '=') {
                eq = i;
                break;
            }
        }
        if (eq < 0)
            damaged(line, "no \"=\"");
        QString key = unescape(p + start, eq - start, line, true);
        QString value = unescape(p + eq + 1, end - eq - 1, line, false);
        if (map.contains(key))
            damaged(line, "key given twice");
        map.insert(std::move(key), std::move(value));
        start = end + 1;
    }
    // Assigned only here, so any throw above leaves the previous map untouched.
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
    LoadText(f.readAll());
}

void ConfigFile::Increment(const QString &countKey)
{
    SetValue(countKey, fmt::parseCount(GetValue(countKey)) + 1);
}

void ConfigFile::Decrement(const QString &countKey)
{
    SetValue(countKey, fmt::parseCount(GetValue(countKey)) - 1);
}

void ConfigFile::SetAt(const QString &countKey, const QString &prefix, const QString &value)
{
    // The list's count value becomes the number in the key: with count "3" and prefix "T", the key
    // set is "T3".
    SetValue(prefix + GetValue(countKey), value);
}

void ConfigFile::RemoveListItem(const QString &countKey, const QString &prefix, qint64 index)
{
    const qint64 m = fmt::parseCount(GetValue(countKey));
    // Each item from index up to the count takes its successor's value. With count 3 and index 2,
    // T2 gets T3's value and T3 gets T4's, then T4 is deleted. The count key is not changed here.
    for (qint64 i = index; i <= m; ++i)
        SetValue(prefix + QString::number(i), GetValue(prefix + QString::number(i + 1)));
    DeleteKey(prefix + QString::number(m + 1));
}

void ConfigFile::SwapWithPrevious(const QString &prefix, qint64 index)
{
    // An absent key takes part through GetValue, so its NotFound value moves into the other key.
    const QString a = prefix + QString::number(index), b = prefix + QString::number(index - 1);
    const QString va = GetValue(a);
    SetValue(a, GetValue(b));
    SetValue(b, va);
}

void ConfigFile::SwapWithNext(const QString &prefix, qint64 index)
{
    // Swapping with the next item is the same as swapping item index+1 with its previous one,
    // index.
    SwapWithPrevious(prefix, index + 1);
}
