/*
 * Reads a request to re-open a signature from JSON, key by key, without checking that the ids or
 * names are filled in.
 */
#include "domain/signature_reopen_request.h"

#include "core/util/json_read.h"

namespace quorvel {

SignatureReopenRequest SignatureReopenRequest::fromJson(const QJsonObject& j)
{
    // The casts are spelled out because brace initialisation rejects an implicit narrowing to int.
    return {
        .id = json::text(j, {"id"}),
        .meetingId = json::text(j, {"meetingId"}),
        .meetingTitle = json::text(j, {"meetingTitle"}),
        .documentName = json::text(j, {"documentName"}),
        .pageNumber = static_cast<int>(json::integer(j, {"pageNumber"})),
        .signVersion = static_cast<int>(json::integer(j, {"signVersion"})),
        .requestedByName = json::text(j, {"requestedByName"}),
        .requestedByEmail = json::text(j, {"requestedByEmail"}),
        .reopenReason = json::text(j, {"reopenReason"}),
    };
}

} // namespace quorvel
