/*
 * Builds notification records from JSON, with the list reader handing the entries under "items" to
 * the single-item reader.
 */
#include "features/notifications/notification_item.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// Only a JSON true under either spelling marks the item read; a missing flag, the number 1 or the
// string "true" leaves it unread.
NotificationItem NotificationItem::fromJson(const QJsonObject& j)
{
    NotificationItem item;
    item.notificationId = json::text(j, {"notificationId"});
    item.meetingTitle = json::text(j, {"meetingTitle"});
    item.titleEn = json::text(j, {"titleEn"});
    item.messageEn = json::text(j, {"messageEn"});
    // Assigned only when defined, so the struct's default "Info" survives a missing severity.
    const QJsonValue severity = json::value(j, {"severity"});
    if (!severity.isUndefined())
        item.severity = json::text(severity);
    item.createdOn = json::localDate(j, {"createdOn"});
    item.navigationTarget = json::text(j, {"navigationTarget"});
    // Older servers spell the flag in PascalCase.
    item.isRead = j.value(u"isRead"_s) == QJsonValue(true) || j.value(u"IsRead"_s) == QJsonValue(true);
    return item;
}

NotificationsResponse NotificationsResponse::fromJson(const QJsonObject& j)
{
    return {.items = json::objects(j.value(u"items"_s),
                                   json::Reader<NotificationItem>(&NotificationItem::fromJson))};
}

} // namespace quorvel
