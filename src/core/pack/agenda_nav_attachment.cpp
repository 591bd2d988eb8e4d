/*
 * Reads an attachment from a JSON object whose keys match the member names, narrowing the page
 * number to int.
 */
#include "core/pack/agenda_nav_attachment.h"

#include "core/util/json_read.h"

namespace quorvel {

AgendaNavAttachment AgendaNavAttachment::fromJson(const QJsonObject& j)
{
    return {
        .fileName = json::text(j, {"fileName"}),
        .startPageNumber = static_cast<int>(json::integer(j, {"startPageNumber"})),
        .isVoteEntry = json::flag(j, {"isVoteEntry"}),
    };
}

} // namespace quorvel
