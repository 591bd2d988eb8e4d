/*
 * Builds one CallLogEntry from a JSON object, with `now` standing in for a start time that is not
 * valid.
 */
#include "features/calling/call_log_entry.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

CallLogEntry CallLogEntry::fromJson(const QJsonObject& j, const QDateTime& now)
{
    const QDateTime started = json::localDate(j, {"startedUtc"});
    std::optional<qint64> duration;
    const QJsonValue seconds = j.value("durationSeconds"_L1);
    // An absent or null value leaves the length unset, which stays distinct from 0 seconds. So
    // does text that is no whole number, such as "12.5".
    if (!seconds.isUndefined() && !seconds.isNull()) {
        bool ok = false;
        const qint64 read = json::text(seconds).toLongLong(&ok);
        if (ok)
            duration = read;
    }
    return {
        .threadId = json::text(j, {"threadId"}),
        .callerName = json::text(j, {"callerName"}),
        .video = json::flag(j, {"video"}),
        .outgoing = json::flag(j, {"outgoing"}),
        .missed = json::flag(j, {"missed"}),
        .startedUtc = started.isValid() ? started : now,
        .durationSeconds = duration,
    };
}

} // namespace quorvel
