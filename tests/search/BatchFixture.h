#pragma once
// Batch records for the batch commands' tests: a store's batch invariant and
// the keys a command changed.
#include "catalogue/store/ConfigFile.h"
#include "platform/Format.h"

#include <QMap>
#include <QSet>
#include <QString>

// Empty when the batch records hold together: "BID1" .. "BID" & "Batches"
// distinct, each with "BN", "BA" and "BC", "NextBID" above all of them.
inline QString batchInvariantFault(const ConfigFile &cf)
{
    const qint64 n = fmt::parseCount(cf.GetValue(QStringLiteral("Batches")));
    const qint64 next = fmt::parseCount(cf.GetValue(QStringLiteral("NextBID")));
    QSet<QString> seen;
    for (qint64 i = 1; i <= n; ++i) {
        const QString key = QStringLiteral("BID") + QString::number(i);
        if (!cf.Contains(key))
            return key + QStringLiteral(" missing");
        const QString bid = cf.GetValue(key);
        if (seen.contains(bid))
            return QStringLiteral("BID ") + bid + QStringLiteral(" twice");
        seen.insert(bid);
        for (const char *p : {"BN", "BA", "BC"})
            if (!cf.Contains(QLatin1String(p) + bid))
                return QLatin1String(p) + bid + QStringLiteral(" missing");
        if (fmt::parseCount(bid) >= next)
            return QStringLiteral("NextBID not above ") + bid;
    }
    if (cf.Contains(QStringLiteral("BID") + QString::number(n + 1)))
        return QStringLiteral("a BID entry past Batches");
    return {};
}

// The keys whose value differs between two stores; a removed key maps to
// "<gone>".
inline QMap<QString, QString> changedKeys(const QHash<QString, QString> &before, const ConfigFile &after)
{
    QMap<QString, QString> out;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.Contains(it.key()))
            out.insert(it.key(), QStringLiteral("<gone>"));
        else if (after.GetValue(it.key()) != it.value())
            out.insert(it.key(), after.GetValue(it.key()));
    for (auto it = after.map().begin(); it != after.map().end(); ++it)
        if (!before.contains(it.key()))
            out.insert(it.key(), it.value());
    return out;
}
