/*
 * Turns decoded Qt JSON values into plain C++ values without failing: a missing or mistyped entry
 * comes back as empty text, 0, false, a fallback or a null date. Readers that take keys look them
 * up through `member`, which remembers positions per thread, and most then hand the value to the
 * templates in json_rules.h. Date text is split by `parseIso` and given a zone by
 * `rules::dateOfText`; the ISO writers go the other way. The shared state is the per-thread
 * position table and one cached time zone, so readers need no setup or call order.
 */
#include "core/util/json_read.h"

#include "core/util/json_rules.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel::json {

namespace rules {

qint64 truncated(double d)
{
    if (std::isnan(d))
        return 0;
    // The bound is 2^63, one above the largest qint64, which a double cannot hold exactly. Casting
    // a double outside the range is undefined behaviour, so both ends, infinities included, are
    // clamped before the cast.
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(d));
}

QString compactText(const QJsonValue& v)
{
    const QJsonDocument document = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace rules

namespace {

// Where a key was last found, remembered per key text (by the address of the literal) and object size.
// The records of one list carry the same keys, and an object keeps its keys sorted, so the remembered
// position nearly always holds the key again: checking that one entry is several times cheaper than
// searching the object, which is what reading thousands of records spends most of its time on.
struct KeyPlace {
    const char* key = nullptr;
    // No object has size -1, so an unused slot never matches.
    qsizetype objectSize = -1;
    qsizetype index = 0;
};

constexpr std::size_t kKeyPlaces = 512;

KeyPlace& placeFor(const char* key)
{
    // One table per thread means lookups need no lock.
    thread_local std::array<KeyPlace, kKeyPlaces> places;
    const auto address = reinterpret_cast<std::uintptr_t>(key);
    // Folding higher address bits in spreads neighbouring literals over the slots. Two keys that
    // share a slot overwrite each other, which costs a new search but never a wrong value.
    return places[(address ^ (address >> 9)) % kKeyPlaces];
}

// The value under `key` (undefined when the object lacks it).
QJsonValue member(const QJsonObject& j, const char* key)
{
    const QLatin1StringView name(key);
    const qsizetype size = j.size();
    KeyPlace& place = placeFor(key);
    // The equal size is what keeps the remembered index inside this object, so the iterator may be
    // read. It does not prove that the key is there, hence the name check that follows.
    if (place.key == key && place.objectSize == size) {
        const QJsonObject::const_iterator remembered = j.constBegin() + place.index;
        if (remembered.key() == name)
            return remembered.value();
    }
    const QJsonObject::const_iterator found = j.constFind(name);
    if (found == j.constEnd())
        return QJsonValue(QJsonValue::Undefined);
    // Only a hit is remembered; a key the object lacks is searched for again next time.
    place = {key, size, found - j.constBegin()};
    return found.value();
}

} // namespace

QJsonValue value(const QJsonObject& j, Keys keys)
{
    for (const char* key : keys) {
        QJsonValue v = member(j, key);
        // Only absence and null move on to the next key. With keys a and b, {"a":null,"b":3} gives
        // 3, but {"a":"","b":"x"} gives the empty text.
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString text(const QJsonValue& v)
{
    return rules::text(v);
}

QString text(const QJsonObject& j, Keys keys)
{
    return text(value(j, keys));
}

QJsonValue parsedText(const QString& text)
{
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error{};
    // Wrapped in a list so that a bare value ("3", "\"x\"") is JSON as well as an object or a list.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    // The size check rejects what only the added brackets made valid: "1,2" becomes a list of two
    // and blanks become an empty list.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().first();
}

QString firstNonEmptyText(const QJsonObject& j, Keys keys)
{
    for (const char* key : keys) {
        QString t = text(member(j, key));
        if (!t.isEmpty())
            return t;
    }
    return {};
}

QStringList textList(const QJsonValue& v)
{
    return rules::textList(v);
}

QStringList textList(const QJsonObject& j, Keys keys)
{
    return textList(value(j, keys));
}

bool flag(const QJsonValue& v, FlagText rule)
{
    return rules::flag(v, rule);
}

bool flag(const QJsonObject& j, Keys keys, FlagText rule)
{
    // Looks keys up with `member` rather than `value`, so a value of the wrong kind is passed over
    // too: under JsonTrueOnly, {"a":"x","b":true} gives true, while {"a":false,"b":true} stops at
    // a.
    return rules::firstFlag<QJsonValue>([&j](const char* key) { return member(j, key); }, keys, rule);
}

bool flagOr(const QJsonObject& j, Keys keys, bool fallback)
{
    // Unlike `flag`, the first non-null key settles it: {"a":"yes","b":true} gives the fallback.
    const QJsonValue v = value(j, keys);
    return v.isBool() ? v.toBool() : fallback;
}

qint64 integer(const QJsonValue& v, NumberText rule)
{
    return rules::integer(v, rule);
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
    // Qt also parses "inf" and "nan" as doubles; the finite check turns them into 0.
    return ok && std::isfinite(parsed) ? parsed : 0;
}

double number(const QJsonObject& j, Keys keys, NumberText rule)
{
    return number(value(j, keys), rule);
}

std::optional<double> optionalNumber(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble();
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    const double parsed = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

std::optional<double> optionalNumber(const QJsonObject& j, Keys keys)
{
    return optionalNumber(value(j, keys));
}

namespace {

// The device's zone, looked up once: converting through it avoids asking the C library for the local
// zone on every date, which re-reads the zone file each time.
const QTimeZone& systemZone()
{
    // Initialised on first use, and held for the rest of the process.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

// One ISO-8601 date and time as servers write it: "yyyy-MM-dd", optionally "T" or a blank, "HH:mm",
// optionally ":ss" and a fraction of any length, optionally "Z" or an offset "+HH:mm", "+HHmm", "+HH".
struct IsoParts {
    QDate date;
    QTime time;
    // Tells "Z" from no designator at all, since both leave the offset at 0.
    bool hasZone = false;
    int offsetSeconds = 0;
};

// Reads exactly `count` ASCII digits from `at`, checking the length itself; `out` is written only
// on success.
bool digits(QStringView s, qsizetype at, qsizetype count, int* out)
{
    if (at + count > s.size())
        return false;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    *out = value;
    return true;
}

std::optional<IsoParts> parseIso(QStringView s)
{
    int y = 0, mo = 0, d = 0;
    // The length test must come before s[4] and s[7] are indexed.
    if (!digits(s, 0, 4, &y) || s.size() < 10 || s[4] != u'-' || !digits(s, 5, 2, &mo) || s[7] != u'-' ||
        !digits(s, 8, 2, &d))
        return std::nullopt;
    IsoParts parts{QDate(y, mo, d), QTime(0, 0), false, 0};
    if (!parts.date.isValid())
        return std::nullopt;
    qsizetype at = 10;
    if (at < s.size()) {
        if (s[at] != u'T' && s[at] != u't' && s[at] != u' ')
            return std::nullopt;
        int h = 0, mi = 0, sec = 0, ms = 0;
        if (!digits(s, at + 1, 2, &h) || at + 3 >= s.size() || s[at + 3] != u':' ||
            !digits(s, at + 4, 2, &mi))
            return std::nullopt;
        // Skips the separator, two hour digits, the colon and two minute digits.
        at += 6;
        if (at < s.size() && s[at] == u':') {
            if (!digits(s, at + 1, 2, &sec))
                return std::nullopt;
            at += 3;
            if (at < s.size() && (s[at] == u'.' || s[at] == u',')) {
                qsizetype end = at + 1;
                // The first fraction digit is worth 100 ms and the scale falls to 0 after the
                // third, so longer fractions are cut, not rounded: ".5" gives 500 and ".1234"
                // gives 123.
                int scale = 100;
                while (end < s.size() && s[end] >= u'0' && s[end] <= u'9') {
                    ms += (s[end].unicode() - u'0') * scale;
                    scale /= 10;
                    ++end;
                }
                if (end == at + 1)
                    return std::nullopt;
                at = end;
            }
        }
        // QTime does the range check, so hour 24 and second 60 are refused.
        parts.time = QTime(h, mi, sec, ms);
        if (!parts.time.isValid())
            return std::nullopt;
    }
    if (at == s.size())
        return parts;
    if ((s[at] == u'Z' || s[at] == u'z') && at + 1 == s.size()) {
        parts.hasZone = true;
        return parts;
    }
    if (s[at] != u'+' && s[at] != u'-')
        return std::nullopt;
    const int sign = s[at] == u'-' ? -1 : 1;
    int oh = 0, om = 0;
    if (!digits(s, at + 1, 2, &oh))
        return std::nullopt;
    qsizetype rest = at + 3;
    if (rest < s.size() && s[rest] == u':')
        ++rest;
    if (rest < s.size() && !digits(s, rest, 2, &om))
        return std::nullopt;
    // Nothing may follow the offset's minutes.
    if (rest < s.size() && rest + 2 != s.size())
        return std::nullopt;
    if (oh > 23 || om > 59)
        return std::nullopt;
    parts.hasZone = true;
    // "+05:30" gives 19800 and "-0330" gives -12600.
    parts.offsetSeconds = sign * (oh * 3600 + om * 60);
    return parts;
}

} // namespace

QDateTime rules::dateOfText(QStringView text, bool local)
{
    const std::optional<IsoParts> p = parseIso(text);
    if (!p)
        return {};
    // Text without a designator is taken as local time, whatever `local` says.
    if (!p->hasZone)
        return QDateTime(p->date, p->time, systemZone());
    if (!local) {
        return p->offsetSeconds == 0 ? QDateTime(p->date, p->time, Qt::UTC)
                                     : QDateTime(p->date, p->time, Qt::OffsetFromUTC, p->offsetSeconds);
    }
    // Reads the wall clock as if it were UTC, then takes the offset off: 10:00 at +02:00 becomes
    // 08:00 UTC.
    const qint64 utcMs =
        QDateTime(p->date, p->time, Qt::UTC).toMSecsSinceEpoch() - qint64(p->offsetSeconds) * 1000;
    return QDateTime::fromMSecsSinceEpoch(utcMs, systemZone());
}

QDateTime date(const QJsonValue& v)
{
    return rules::date(v, false);
}

QDateTime date(const QJsonObject& j, Keys keys)
{
    return date(value(j, keys));
}

QDateTime localDate(const QJsonValue& v)
{
    return rules::date(v, true);
}

QDateTime localDate(const QJsonObject& j, Keys keys)
{
    return localDate(value(j, keys));
}

QDateTime startOfLocalDay(const QDateTime& t, int daysLater)
{
    // Days are added to the calendar date, not as 24-hour steps, and `startOfDay` finds the first
    // moment that exists if a clock change skips midnight.
    return t.toTimeZone(systemZone()).date().addDays(daysLater).startOfDay(systemZone());
}

QString utcIso(const QDateTime& t)
{
    const QDateTime utc = t.toUTC();
    return utc.toString(utc.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate);
}

QString localIso(const QDateTime& t)
{
    const QDateTime local = t.toTimeZone(systemZone());
    const QString format = local.time().msec() != 0 ? u"yyyy-MM-ddTHH:mm:ss.zzz"_s : u"yyyy-MM-ddTHH:mm:ss"_s;
    return local.toString(format);
}

QString localIsoWithOffset(const QDateTime& t)
{
    const QDateTime local = t.toTimeZone(systemZone());
    const int offset = local.offsetFromUtc();
    // The sign is dropped here and written separately, so -12600 seconds becomes 210 minutes and
    // prints as "-03:30".
    const int minutes = std::abs(offset) / 60;
    return localIso(t) + (offset < 0 ? u'-' : u'+') +
           u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

namespace detail {

void preload(const QJsonObject& o)
{
    // Kept in a volatile: the reads have no other use, and a compiler may drop reads nobody uses.
    volatile int kinds = 0;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        kinds = kinds | (*it).type();
}

} // namespace detail

QJsonValue unwrapList(const QJsonValue& answer, const char* key)
{
    if (answer.isArray())
        return answer;
    if (!answer.isObject())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonObject o = answer.toObject();
    for (const char* wrapper : {key, "data", "items"}) {
        // `key` is null by default, and the search then starts at "data".
        if (wrapper == nullptr)
            continue;
        const QJsonValue inner = member(o, wrapper);
        // A wrapper holding something other than a list is passed over: {"data":{},"items":[1]}
        // gives the list under "items".
        if (inner.isArray())
            return inner;
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace quorvel::json
