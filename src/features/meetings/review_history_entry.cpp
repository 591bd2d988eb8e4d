#include "features/meetings/review_history_entry.h"

#include "core/util/json_read.h"

namespace quorvel {

ReviewHistoryEntry ReviewHistoryEntry::fromJson(const QJsonObject& j)
{
    return {
        .action = json::text(j, {"action"}),
        .description = json::text(j, {"description"}),
        .actorName = json::text(j, {"actorName"}),
        .occurredOn = json::localDate(j, {"occurredOn"}),
    };
}

} // namespace quorvel
