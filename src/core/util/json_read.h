#pragma once

#include "core/util/json_read_options.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The one way the client reads the server's JSON. Readers never fail on a missing or mistyped value:
// each kind of value has one rule, written here once, and every record reads like a table of keys:
//
//     .sessionTitle = json::text(j, {"sessionTitle"}),
//     .sessionStart = json::localDate(j, {"sessionStart"}),
//
// Where several keys are given they are alternative names, tried in order: the first key that is
// present with a value other than null is read.
namespace quorvel::json {

// The value of the first key that is present and not null; an undefined value when there is none.
QJsonValue value(const QJsonObject& j, Keys keys);

// --- text ----------------------------------------------------------------------------------------------
// Null and undefined give empty text; a number or flag gives its printed form ("3", "2.5", "true");
// an array or object gives its compact JSON.
QString text(const QJsonValue& v);
QString text(const QJsonObject& j, Keys keys);
// The first of the keys whose text is not empty; empty text when none has one. For fields that fall
// back to another key when the first one is blank rather than missing.
QString firstNonEmptyText(const QJsonObject& j, Keys keys);
// Text of each element of a list; anything but a list gives an empty list.
QStringList textList(const QJsonValue& v);
QStringList textList(const QJsonObject& j, Keys keys);

// --- flags ---------------------------------------------------------------------------------------------
bool flag(const QJsonValue& v, FlagText rule = FlagText::JsonTrueOnly);
// Of several keys, the first whose value is of a kind the rule reads decides; false when none is.
bool flag(const QJsonObject& j, Keys keys, FlagText rule = FlagText::JsonTrueOnly);
// The JSON flag when the value is one; `fallback` for anything else (missing, null, text, number).
bool flagOr(const QJsonObject& j, Keys keys, bool fallback);

// --- numbers -------------------------------------------------------------------------------------------
// A JSON number truncated toward zero, else the value's text parsed as a whole decimal number; 0 when
// that fails ("3.0", "x" and null give 0).
qint64 integer(const QJsonValue& v, NumberText rule = NumberText::Parsed);
qint64 integer(const QJsonObject& j, Keys keys, NumberText rule = NumberText::Parsed);
// A JSON number, else the value's text parsed as a decimal number; 0 when that fails.
double number(const QJsonValue& v, NumberText rule = NumberText::Parsed);
double number(const QJsonObject& j, Keys keys, NumberText rule = NumberText::Parsed);
// A real number or none: a JSON number, else the value's text parsed as a decimal number; none when
// the value is missing or null or its text is not a number. For values where "not given" differs from 0.
std::optional<double> optionalNumber(const QJsonValue& v);
std::optional<double> optionalNumber(const QJsonObject& j, Keys keys);

// --- dates ---------------------------------------------------------------------------------------------
// The value's text parsed as ISO-8601 ("2024-05-01", "2024-05-01T10:00:00", "...Z", "...+02:00", with
// any fraction of a second), left in the zone it names (local time when it names none). A null
// QDateTime when the value is missing, null or does not parse.
QDateTime date(const QJsonValue& v);
QDateTime date(const QJsonObject& j, Keys keys);
// As `date`, converted to the device's local time (held in the system's time zone: same instant,
// same wall-clock reading as Qt::LocalTime, without asking the C library for the zone on every use).
QDateTime localDate(const QJsonValue& v);
QDateTime localDate(const QJsonObject& j, Keys keys);
// Midnight that starts the local calendar day of `t`, `daysLater` days on (negative: earlier). Days
// are calendar days: on a day when the clocks change it is 23 or 25 hours long.
QDateTime startOfLocalDay(const QDateTime& t, int daysLater = 0);
// ISO-8601 text of a time in UTC with the "Z" designator, milliseconds when it has any.
QString utcIso(const QDateTime& t);
// ISO-8601 text of a time's local wall-clock reading, without a zone designator.
QString localIso(const QDateTime& t);
// The local wall-clock reading with its offset from UTC ("2026-12-14T15:07:00+03:00"), so a server in
// another zone places it at the right instant.
QString localIsoWithOffset(const QDateTime& t);

// --- JSON held in text --------------------------------------------------------------------------------
// The JSON document that a text value holds; undefined when the text is empty or is not JSON.
QJsonValue parsedText(const QString& text);

// --- lists of records ----------------------------------------------------------------------------------
// A reader is a function of its object, as every table of json:: readers is.
template <class T> using Reader = T (*)(const QJsonObject&);

namespace detail {
// Looks at every entry of the object once, in the order they are stored, before its fields are read
// by name: the entries then come from memory together rather than one wait per field, which is most
// of what reading a long list costs.
void preload(const QJsonObject& o);

template <class T>
void appendObjects(QList<T>& out, const QJsonArray& a, qsizetype from, qsizetype to, Reader<T> read)
{
    for (qsizetype i = from; i < to; ++i) {
        const QJsonValue e = a.at(i);
        if (!e.isObject())
            continue;
        const QJsonObject o = e.toObject();
        preload(o);
        out.append(read(o));
    }
}
} // namespace detail

// One record per object element of a JSON list, in order; other elements are skipped; anything but a
// list gives an empty list.
template <class T> QList<T> objects(const QJsonValue& v, Reader<T> read)
{
    QList<T> out;
    if (!v.isArray())
        return out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    // On the calling thread, like all application logic: records are read where they are used.
    detail::appendObjects(out, a, 0, a.size(), read);
    return out;
}

template <class T> QList<T> objects(const QJsonObject& j, Keys keys, Reader<T> read)
{
    return objects(value(j, keys), read);
}

// The list an answer carries, however the server wraps it: a bare list, the list under `key`, or the
// list under "data" or "items".
QJsonValue unwrapList(const QJsonValue& answer, const char* key = nullptr);

template <class T> QList<T> list(const QJsonValue& answer, const char* key, Reader<T> read)
{
    return objects(unwrapList(answer, key), read);
}

template <class T> QList<T> list(const QJsonValue& answer, Reader<T> read)
{
    return objects(unwrapList(answer), read);
}

} // namespace quorvel::json
