/*
 * Builds action items from the server's JSON, one object at a time or as the list under "items",
 * and leaves the question of what counts as done to action_status.
 */
#include "domain/action_item.h"

#include "core/util/json_read.h"
#include "core/util/json_text_or.h"
#include "domain/action_status.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// Fallbacks keep a sparse item usable: the meeting title becomes "-", the status "Open", so the
// item counts as not done, and canEdit is true.
ActionItem ActionItem::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .meetingId = json::text(j, {"meetingId"}),
        .meetingTitle = json::textOr(j, "meetingTitle", u"-"_s),
        .title = json::text(j, {"title"}),
        .description = json::text(j, {"description"}),
        .ownerName = json::text(j, {"ownerName"}),
        .ownerEmail = json::text(j, {"ownerEmail"}),
        .priority = json::text(j, {"priority"}),
        .riskLevel = json::text(j, {"riskLevel"}),
        .status = json::textOr(j, "status", u"Open"_s),
        .dueDate = json::localDate(j, {"dueDate"}),
        .canEdit = json::flagOr(j, {"canEdit"}, true),
    };
}

bool ActionItem::isDone() const
{
    return isDoneActionStatus(status);
}

ActionListResult ActionListResult::fromJson(const QJsonObject& j)
{
    // ActionItem::fromJson is passed as the converter, so list entries get the same fallbacks as a
    // single item.
    return {.items = json::objects(j.value(u"items"_s), &ActionItem::fromJson)};
}

} // namespace quorvel
