/*
 * Reads a lobby guest from JSON; the status is fetched as a raw value first, so that a missing one
 * can be told apart and become "pending".
 */
#include "features/guest/pending_guest.h"

#include "core/util/json_read.h"

namespace quorvel {

PendingGuest PendingGuest::fromJson(const QJsonObject& j)
{
    const QJsonValue status = json::value(j, {"status", "Status"});
    return {
        .ticketId = json::text(j, {"ticketId", "TicketId"}),
        .displayName = json::text(j, {"displayName", "DisplayName"}),
        .status = status.isUndefined() ? QStringLiteral("pending") : json::text(status),
    };
}

} // namespace quorvel
