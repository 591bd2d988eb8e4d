/*
 * Reads one invitee from JSON and picks its label. The kind falls back to "external", which
 * display() then shows when both name and address are empty.
 */
#include "features/guest/scheduled_recipient.h"

#include "core/util/json_text_or.h"

namespace quorvel {

QString ScheduledRecipient::display() const
{
    if (!name.isEmpty())
        return name;
    if (!email.isEmpty())
        return email;
    return kind;
}

ScheduledRecipient ScheduledRecipient::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .kind = json::textOr(j, "kind", QStringLiteral("external")),
        .email = json::text(j, {"email"}),
        .name = json::text(j, {"name"}),
    };
}

} // namespace quorvel
