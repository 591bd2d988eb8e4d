#pragma once

#include "features/calling/call_log_entry.h"

#include <QDateTime>
#include <QString>
#include <optional>

#include <QCoroTask>
#include <QList>

#include <memory>

namespace quorvel {

class HttpClient;
struct HostCall;

// How the call history writes lengths and times.
namespace call_times {

// "45s", "2m 5s"; the numbers unpadded. Meant for lengths above zero.
QString duration(qint64 seconds);
// How long ago `time` was, seen at `now` (both local): "Just now", "{0}m", "09:05" earlier today,
// "Yesterday" on the previous local date, else "5/3" (day/month). A time in the future reads as its
// date and time, so an upcoming start is not "Just now".
QString when(const QDateTime& time, const QDateTime& now, bool futureAsDate = false);
// The time a guest call row shows: the planned start of a scheduled call, else its start or creation;
// empty when there is none that parses.
QString hostWhen(const HostCall& call, const QDateTime& now);

} // namespace call_times

// The member's recent calls, "/api/call/history" (80 at most). Anything but a 200 with an object gives
// none; a failure is reported without a word to the user and gives none too.
QCoro::Task<QList<CallLogEntry>> fetchCallHistory(std::shared_ptr<HttpClient> client, QDateTime now);

inline constexpr int kCallHistoryTake = 80;

} // namespace quorvel
