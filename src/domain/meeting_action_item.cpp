/*
 * Builds a meeting's action item from one JSON object, with no error path: a number that is
 * missing or sent as text becomes an empty optional, and an id that does not pass becomes empty
 * text.
 */
#include "domain/meeting_action_item.h"

#include "domain/action_status.h"

#include "core/util/json_read.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Only a JSON number counts ("7" as text does not); a real number is cut toward zero.
std::optional<int> wholeNumber(const QJsonObject& j, const char* key)
{
    const QJsonValue v = j.value(QLatin1StringView(key));
    if (!v.isDouble())
        return std::nullopt;
    // So 2.9 gives 2 and -2.9 gives -2, while a sent 0 stays distinct from no value.
    return int(std::trunc(v.toDouble()));
}

// Gives empty text for an id that hasGuid rejects, so a reader has one case to test.
QString guid(const QJsonObject& j, const char* key)
{
    const QString id = json::text(j, {key});
    return hasGuid(id) ? id : QString();
}

} // namespace

MeetingActionItem MeetingActionItem::fromJson(const QJsonObject& j)
{
    // Read first because the default depends on it.
    const QString status = json::text(j, {"status"});
    return {
        .id = guid(j, "id"),
        .text = json::text(j, {"text"}),
        .assignedToName = json::text(j, {"assignedToName"}),
        .assignedToEmail = json::text(j, {"assignedToEmail"}),
        .dueDate = json::localDate(j, {"dueDate"}),
        .reminderDaysBefore = wholeNumber(j, "reminderDaysBefore"),
        .status = status.isEmpty() ? u"Open"_s : status,
        .progressNotes = json::text(j, {"progressNotes"}),
        .sourceAnnotationId = guid(j, "sourceAnnotationId"),
        .sourcePageNo = wholeNumber(j, "sourcePageNo"),
    };
}

} // namespace quorvel
