/*
 * Reads single settings values from JSON and returns the caller's fallback when the value does not
 * fit.
 */
#include "domain/settings_read.h"

#include "core/util/json_read.h"

#include <cmath>

namespace quorvel::settings_read {

bool flag(const QJsonObject& j, const char* key, bool fallback)
{
    return json::flagOr(j, {key}, fallback);
}

qint64 number(const QJsonObject& j, const char* key, qint64 fallback, bool integerText)
{
    const QJsonValue v = j.value(QLatin1StringView(key));
    if (v.isDouble()) {
        // Cuts the fraction without rounding: 2.9 gives 2 and -2.7 gives -2.
        const double d = std::trunc(v.toDouble());
        if (std::isfinite(d))
            return qint64(d);
        return fallback;
    }
    if (integerText && v.isString()) {
        bool ok = false;
        // " 14 " reads as 14, while "14.5" or a number too large for 64 bits leaves `ok` false and
        // gives the fallback.
        const qint64 parsed = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return fallback;
}

QString text(const QJsonObject& j, const char* key, const QString& fallback)
{
    const QJsonValue v = j.value(QLatin1StringView(key));
    if (v.isString() && !v.toString().trimmed().isEmpty())
        return v.toString();
    return fallback;
}

} // namespace quorvel::settings_read
