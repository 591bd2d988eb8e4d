/*
 * Reads one agenda item from a JSON object in a single step, narrowing both whole numbers to the
 * struct's int fields.
 */
#include "features/live/live_agenda_item.h"

#include "core/util/json_read.h"

namespace quorvel {

LiveAgendaItem LiveAgendaItem::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .orderNo = int(json::integer(j, {"orderNo"})),
        .title = json::text(j, {"title"}),
        .estimatedDurationMinutes = int(json::integer(j, {"estimatedDurationMinutes"})),
    };
}

} // namespace quorvel
