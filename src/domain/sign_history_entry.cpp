/*
 * Reads one signature history step from JSON; the action word, time and base64 image stay as text,
 * neither decoded nor checked here.
 */
#include "domain/sign_history_entry.h"

#include "core/util/json_read.h"

namespace quorvel {

SignHistoryEntry SignHistoryEntry::fromJson(const QJsonObject& j)
{
    return {
        .version = static_cast<int>(json::integer(j, {"version"})),
        .action = json::text(j, {"action"}),
        .actorName = json::text(j, {"actorName"}),
        .note = json::text(j, {"note"}),
        .occurredOn = json::text(j, {"occurredOn"}),
        .signatureImageBase64 = json::text(j, {"signatureImageBase64"}),
    };
}

} // namespace quorvel
