/*
 * Fetches the call log from the server and, separately, turns times and durations into short
 * texts. An exception during the fetch is reported and leaves an empty list, so callers cannot
 * tell a failure from no calls. hostWhen picks the time of a call and leaves the wording to when,
 * whose checks run from the most recent to the oldest and depend on that order.
 */
#include "features/calling/call_history.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_types.h"
#include "core/util/json_read.h"
#include "features/guest/host_call.h"

#include <QJsonArray>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

QCoro::Task<QList<CallLogEntry>> fetchCallHistory(std::shared_ptr<HttpClient> client, QDateTime now)
{
    QList<CallLogEntry> entries;
    try {
        const QueryParameters query{{u"take"_s, QString::number(kCallHistoryTake)}};
        const HttpResponse answer = co_await client->get(u"/api/call/history"_s, query);
        if (answer.status != 200 || !answer.data.isObject())
            co_return entries;
        const QJsonObject body = answer.data.toObject();
        QJsonValue calls = body.value("calls"_L1);
        // Only a missing key leads to the other spelling; an explicit null means no calls.
        if (calls.isUndefined())
            calls = body.value("Calls"_L1);
        if (calls.isUndefined() || calls.isNull())
            co_return entries;
        if (!calls.isArray())
            throw std::runtime_error("call history: \"calls\" is not a list");
        for (const QJsonValue& item : calls.toArray()) {
            if (item.isObject())
                entries << CallLogEntry::fromJson(item.toObject(), now);
        }
    } catch (...) {
        reportSilently(std::current_exception());
        // Entries read before the failure are dropped, so a list is never returned half read.
        entries.clear();
    }
    co_return entries;
}

} // namespace quorvel

namespace quorvel::call_times {

// 45 gives "45s" and 125 gives "2m 5s"; hours are not split off, so 3600 gives "60m 0s".
QString duration(qint64 seconds)
{
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    if (minutes == 0)
        return u"%1s"_s.arg(rest);
    return u"%1m %2s"_s.arg(minutes).arg(rest);
}

QString when(const QDateTime& time, const QDateTime& now, bool futureAsDate)
{
    const qint64 seconds = time.secsTo(now);
    if (seconds < 0 && futureAsDate)
        return QLocale(QLocale::English).toString(time, u"d/M HH:mm"_s);
    // Without futureAsDate a future time also ends here, its difference being negative.
    if (seconds < 60)
        return L10n::t(u"Just now"_s);
    if (seconds < 60 * 60)
        return L10n::f(u"{0}m"_s, {QString::number(seconds / 60)});
    const QDate day = time.date();
    // Within 24 hours an equal day of the month can only be the same date. 22:00 seen at 08:00
    // next morning fails this and becomes "Yesterday".
    if (seconds < 24 * 60 * 60 && day.day() == now.date().day())
        return time.toString(u"HH:mm"_s);
    // Only the previous local date: a call two calendar days ago is not "Yesterday", however few hours
    // separate it from now.
    if (seconds < 2 * 24 * 60 * 60 && day == now.date().addDays(-1))
        return L10n::t(u"Yesterday"_s);
    return u"%1/%2"_s.arg(day.day()).arg(day.month());
}

QString hostWhen(const HostCall& call, const QDateTime& now)
{
    std::optional<QString> text;
    // A scheduled call without a start time gives an empty text; the other times are not tried for
    // it.
    if (call.isScheduled)
        text = call.scheduledStartUtc;
    else
        text = call.startedUtc ? call.startedUtc : call.createdOnUtc;
    if (!text)
        return {};
    const QDateTime time = json::localDate(QJsonValue(*text));
    if (!time.isValid())
        return {};
    return when(time, now, true);
}

} // namespace quorvel::call_times
