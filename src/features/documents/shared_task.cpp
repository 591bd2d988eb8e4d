/*
 * Fills a SharedTask from one JSON object, key by key; dueIso is kept as text and is not parsed as
 * a date here.
 */
#include "features/documents/shared_task.h"

#include "core/util/json_read.h"

namespace quorvel {

SharedTask SharedTask::fromJson(const QJsonObject& j)
{
    return {
        .kind = json::text(j, {"kind"}),
        .title = json::text(j, {"title"}),
        .subtitle = json::text(j, {"subtitle"}),
        .status = json::text(j, {"status"}),
        .dueIso = json::text(j, {"dueIso"}),
        .meetingId = json::text(j, {"meetingId"}),
    };
}

} // namespace quorvel
