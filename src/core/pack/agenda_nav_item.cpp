/*
 * Reads an agenda item from a JSON object, handing each nested attachment to
 * AgendaNavAttachment::fromJson and narrowing the index and page number to int.
 */
#include "core/pack/agenda_nav_item.h"

#include "core/util/json_read.h"

namespace quorvel {

AgendaNavItem AgendaNavItem::fromJson(const QJsonObject& j)
{
    return {
        .agendaIndex = static_cast<int>(json::integer(j, {"agendaIndex"})),
        .agendaTitle = json::text(j, {"agendaTitle"}),
        .agendaStartPageNumber = static_cast<int>(json::integer(j, {"agendaStartPageNumber"})),
        .attachments = json::objects(j, {"attachments"}, &AgendaNavAttachment::fromJson),
    };
}

} // namespace quorvel
