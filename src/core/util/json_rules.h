#pragma once

#include "core/util/json_read_options.h"

#include <QDateTime>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cmath>

// The rules by which the json:: readers turn one value into text, a flag, a number or a date, written
// once for any value that reads like a QJsonValue: the values of a decoded tree, and those of records
// scanned straight from an answer's text (json_scan.h). Both must give the same records.
namespace quorvel::json {
class ScannedValue;
} // namespace quorvel::json

namespace quorvel::json::rules {

// A real number truncated toward zero, held to the range of qint64.
qint64 truncated(double d);
// An ISO-8601 date and time as `date` reads it; converted to local time when `local`.
QDateTime dateOfText(QStringView text, bool local);
// The compact JSON of a list or an object. A scanned one declines its scan (json_scan.h).
QString compactText(const QJsonValue& v);
QString compactText(const ScannedValue& v);

template <class V> QString text(const V& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.2e18)
            return QString::number(v.toInteger());
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
        return compactText(v);
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

template <class V> bool readsAsFlag(const V& v, FlagText rule)
{
    switch (rule) {
    case FlagText::JsonTrueOnly:
        return v.isBool();
    case FlagText::AlsoTextTrue:
        return v.isBool() || v.isString() || v.isDouble();
    case FlagText::TextIgnoringCase:
        return v.isBool() || v.isString();
    }
    return false;
}

template <class V> bool flag(const V& v, FlagText rule)
{
    if (v.isBool())
        return v.toBool();
    if (!readsAsFlag(v, rule))
        return false;
    if (v.isString()) {
        const Qt::CaseSensitivity cs =
            rule == FlagText::TextIgnoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return v.toString().compare(QLatin1StringView("true"), cs) == 0;
    }
    return v.toDouble() == 1.0;
}

// Of several values, the first whose kind the rule reads decides; false when none is.
template <class V, class Lookup> bool firstFlag(Lookup member, Keys keys, FlagText rule)
{
    for (const char* key : keys) {
        const V v = member(key);
        if (readsAsFlag(v, rule))
            return flag(v, rule);
    }
    return false;
}

template <class V> qint64 integer(const V& v, NumberText rule)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers keep every digit; only fractions go through the double.
        return std::trunc(d) == d ? v.toInteger(truncated(d)) : truncated(d);
    }
    if (rule == NumberText::Ignored)
        return 0;
    bool ok = false;
    const qint64 parsed = text(v).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

template <class V> QDateTime date(const V& v, bool local)
{
    if (!v.isString() && !v.isDouble() && !v.isBool())
        return {};
    const QString s = v.isString() ? v.toString() : text(v);
    return dateOfText(QStringView(s).trimmed(), local);
}

template <class V> QStringList textList(const V& list)
{
    QStringList out;
    if (!list.isArray())
        return out;
    const auto elements = list.toArray();
    out.reserve(elements.size());
    for (const auto& e : elements)
        out.append(text(e));
    return out;
}

} // namespace quorvel::json::rules
