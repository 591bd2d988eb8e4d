/*
 * Reads the server's announcement list from JSON, from the response down to the items and their
 * attachments. Fields go through the json helpers, except the attachment index, which has its own
 * strict reading.
 */
#include "features/announcements/announcement_item.h"

#include "core/util/json_read.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A JSON number cut toward zero, or a whole number written as text ("2"); none otherwise.
std::optional<qint64> attachmentIndex(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = std::trunc(v.toDouble());
        // Checked before the cast, since converting a double outside the target's range is
        // undefined. 2.9 has become 2 by now, and -1 gives none.
        if (d >= 0 && d <= double(std::numeric_limits<int>::max()))
            return qint64(d);
        return std::nullopt;
    }
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    // " 2 " gives 2, while "2.5", an empty text and a number too large for qint64 leave ok false
    // and give none.
    const qint64 parsed = v.toString().trimmed().toLongLong(&ok, 10);
    return ok && parsed >= 0 ? std::optional<qint64>(parsed) : std::nullopt;
}

} // namespace

AnnouncementAttachment AnnouncementAttachment::fromJson(const QJsonObject& j)
{
    return {.index = attachmentIndex(j.value("index"_L1)), .fileName = json::text(j, {"fileName"})};
}

AnnouncementItem AnnouncementItem::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .groupLabel = json::text(j, {"groupLabel"}),
        .subject = json::text(j, {"subject"}),
        .message = json::text(j, {"message"}),
        .publishedLabel = json::text(j, {"publishedLabel"}),
        .isNew = json::flag(j, {"isNew"}),
        .isArchived = json::flag(j, {"isArchived"}),
        .attachments = json::objects(j, {"attachments"}, &AnnouncementAttachment::fromJson),
    };
}

AnnouncementsResponse AnnouncementsResponse::fromJson(const QJsonObject& j)
{
    return {.items = json::objects(j, {"items"}, &AnnouncementItem::fromJson)};
}

} // namespace quorvel
