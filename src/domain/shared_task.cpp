/*
 * Reads a shared task from JSON and keeps its due date as text, which due() parses anew at each
 * call.
 */
#include "domain/shared_task.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QDateTime SharedTask::due() const
{
    // Wrapped as a JSON value to use the date reader on text already taken out.
    return json::localDate(QJsonValue(dueIso));
}

bool SharedTask::isSignature() const
{
    return kind == u"signature"_s;
}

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
