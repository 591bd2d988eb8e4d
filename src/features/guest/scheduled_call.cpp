/*
 * Turns the server's JSON for a planned guest call into a ScheduledCall, tolerating missing and
 * loosely typed values. fromJson reads the fields, sends the start through _utc and the whole
 * numbers through _int, and derives the started, live and ended states from both the flags and the
 * times sent. _utc matches the text against one pattern, checks the parts and converts to UTC;
 * localStart turns the stored start back into local time.
 */
#include "features/guest/scheduled_call.h"

#include "core/util/json_read.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Date, optional time with an optional fraction, optional zone; each part in the extended or the basic
// form.
const QRegularExpression& isoPattern()
{
    // The year takes four to six digits and backtracks in the basic form: "20250304" first tries
    // 202503 as the year, then settles on 2025, 03, 04.
    static const QRegularExpression pattern(
        uR"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?)"
        uR"(\s*(?:([Zz])|([+-])(\d\d)(?::?(\d\d))?)?$)"_s);
    return pattern;
}

} // namespace

std::optional<QDateTime> ScheduledCall::_utc(const QJsonValue& value)
{
    const QString text = json::text(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    // Padded and cut to three digits: ".5" gives "500", so 500 ms, and ".1239" gives 123 ms, cut
    // and not rounded.
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        ms = (fraction + u"00"_s).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime at;
    if (!m.captured(8).isEmpty()) {
        at = QDateTime(day, time, QTimeZone::utc());
    } else if (!m.captured(9).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "+03:00" gives 10800 seconds, so 09:00 with that offset becomes 06:00 in UTC.
        const int sign = m.captured(9) == u"-"_s ? -1 : 1;
        at = QDateTime(day, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
    } else {
        at = QDateTime(day, time, QTimeZone::systemTimeZone());
    }
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

int ScheduledCall::_int(const QJsonValue& value, int fallback)
{
    if (value.isDouble()) {
        const double whole = std::trunc(value.toDouble());
        // The range is checked before the cast, because converting a double outside int's range is
        // undefined; NaN fails both comparisons and needs its own test. 45.9 gives 45.
        if (std::isnan(whole) || whole > std::numeric_limits<int>::max() ||
            whole < std::numeric_limits<int>::min())
            return fallback;
        return int(whole);
    }
    bool ok = false;
    const int parsed = json::text(value).trimmed().toInt(&ok, 10);
    return ok ? parsed : fallback;
}

std::optional<QDateTime> ScheduledCall::localStart() const
{
    if (!scheduledStartUtc)
        return std::nullopt;
    return scheduledStartUtc->toLocalTime();
}

ScheduledCall ScheduledCall::fromJson(const QJsonObject& j)
{
    // A time counts as much as its flag: startedUtc without endedUtc makes the call started and
    // live, even with no flag sent.
    const bool started = json::flag(j, {"isStarted"}) || !json::value(j, {"startedUtc"}).isUndefined();
    const bool ended = json::flag(j, {"isEnded"}) || !json::value(j, {"endedUtc"}).isUndefined();
    const QJsonValue zone = json::value(j, {"timeZoneId"});
    return {
        .inviteId = json::text(j, {"inviteId"}),
        .title = json::text(j, {"title"}),
        .pin = json::text(j, {"pin"}),
        .joinUrl = json::text(j, {"joinUrl"}),
        .lobbyEnabled = json::flag(j, {"lobbyEnabled"}),
        .scheduledStartUtc = _utc(json::value(j, {"scheduledStartUtc"})),
        .durationMinutes = _int(json::value(j, {"durationMinutes"}), 60),
        .timeZoneId = zone.isUndefined() ? u"UTC"_s : json::text(zone),
        .isStarted = started,
        .isLive = json::flag(j, {"isLive"}) || (started && !ended),
        .isEnded = ended,
        .recipientCount = _int(json::value(j, {"recipientCount"}), 0),
        .agenda = json::text(j, {"agenda"}),
    };
}

} // namespace quorvel
