#include "core/util/json_read.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel::json {

namespace {

qint64 truncated(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(d));
}

} // namespace

QJsonValue value(const QJsonObject& j, Keys keys)
{
    for (const char* key : keys) {
        const QJsonValue v = j.value(QLatin1StringView(key));
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString text(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.2e18)
            return QString::number(v.toInteger());
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QString text(const QJsonObject& j, Keys keys)
{
    return text(value(j, keys));
}

QString firstNonEmptyText(const QJsonObject& j, Keys keys)
{
    for (const char* key : keys) {
        QString t = text(j.value(QLatin1StringView(key)));
        if (!t.isEmpty())
            return t;
    }
    return {};
}

QStringList textList(const QJsonValue& v)
{
    QStringList out;
    if (!v.isArray())
        return out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue& e : a)
        out.append(text(e));
    return out;
}

QStringList textList(const QJsonObject& j, Keys keys)
{
    return textList(value(j, keys));
}

namespace {

bool readsAsFlag(const QJsonValue& v, FlagText rule)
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

} // namespace

bool flag(const QJsonValue& v, FlagText rule)
{
    if (v.isBool())
        return v.toBool();
    if (!readsAsFlag(v, rule))
        return false;
    if (v.isString()) {
        const Qt::CaseSensitivity cs =
            rule == FlagText::TextIgnoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return v.toString().compare("true"_L1, cs) == 0;
    }
    return v.toDouble() == 1.0;
}

bool flag(const QJsonObject& j, Keys keys, FlagText rule)
{
    for (const char* key : keys) {
        const QJsonValue v = j.value(QLatin1StringView(key));
        if (readsAsFlag(v, rule))
            return flag(v, rule);
    }
    return false;
}

bool flagOr(const QJsonObject& j, Keys keys, bool fallback)
{
    const QJsonValue v = value(j, keys);
    return v.isBool() ? v.toBool() : fallback;
}

qint64 integer(const QJsonValue& v, NumberText rule)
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

qint64 integer(const QJsonObject& j, Keys keys, NumberText rule)
{
    return integer(value(j, keys), rule);
}

double number(const QJsonValue& v, NumberText rule)
{
    if (v.isDouble())
        return v.toDouble();
    if (rule == NumberText::Ignored || !v.isString())
        return 0;
    bool ok = false;
    const double parsed = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

double number(const QJsonObject& j, Keys keys, NumberText rule)
{
    return number(value(j, keys), rule);
}

QDateTime date(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return {};
    QString s = text(v).trimmed();
    // Servers write the date and time apart with either "T" or a blank.
    if (s.size() > 10 && s.at(10) == u' ')
        s[10] = u'T';
    if (s.endsWith(u'z'))
        s[s.size() - 1] = u'Z';
    const QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    return t.isValid() ? t : QDateTime();
}

QDateTime date(const QJsonObject& j, Keys keys)
{
    return date(value(j, keys));
}

QDateTime localDate(const QJsonValue& v)
{
    const QDateTime t = date(v);
    return t.isValid() ? t.toLocalTime() : t;
}

QDateTime localDate(const QJsonObject& j, Keys keys)
{
    return localDate(value(j, keys));
}

QString utcIso(const QDateTime& t)
{
    const QDateTime utc = t.toUTC();
    return utc.toString(utc.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate);
}

QString localIso(const QDateTime& t)
{
    const QDateTime local = t.toLocalTime();
    const QString format = local.time().msec() != 0 ? u"yyyy-MM-ddTHH:mm:ss.zzz"_s : u"yyyy-MM-ddTHH:mm:ss"_s;
    return local.toString(format);
}

QJsonValue unwrapList(const QJsonValue& answer, const char* key)
{
    if (answer.isArray())
        return answer;
    if (!answer.isObject())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonObject o = answer.toObject();
    for (const char* wrapper : {key, "data", "items"}) {
        if (wrapper == nullptr)
            continue;
        const QJsonValue inner = o.value(QLatin1StringView(wrapper));
        if (inner.isArray())
            return inner;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString statusFailure(const QString& action, int status)
{
    return u"%1 (%2)."_s.arg(action).arg(status);
}

std::optional<QString> serverMessage(const QJsonValue& body, Keys keys)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonValue v = value(body.toObject(), keys);
    if (v.isUndefined())
        return std::nullopt;
    return text(v);
}

QString failureText(const QJsonValue& body, int status, const QString& action, Keys keys)
{
    if (body.isObject()) {
        const QJsonObject o = body.toObject();
        for (const char* key : keys) {
            const QString t = text(o.value(QLatin1StringView(key))).trimmed();
            if (!t.isEmpty())
                return t;
        }
    }
    return statusFailure(action, status);
}

} // namespace quorvel::json
