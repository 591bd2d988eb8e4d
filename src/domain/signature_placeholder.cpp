/*
 * Reads a signature box from JSON and tests its status. The two sets of coordinates are read
 * separately, and neither is computed from the other. A status word that fits none of the tests is
 * kept, and all of them then answer false.
 */
#include "domain/signature_placeholder.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SignaturePlaceholder SignaturePlaceholder::fromJson(const QJsonObject& j)
{
    // Read ahead because a missing status gives an empty text, which would override the member's
    // own "Pending" initialiser and leave the box not pending.
    const QString status = json::text(j, {"status"});
    return {
        .id = json::text(j, {"id"}),
        .mediaId = json::text(j, {"mediaId"}),
        .pageNumber = static_cast<int>(json::integer(j, {"pageNumber"})),
        .xPt = json::number(j, {"xPt"}),
        .yPt = json::number(j, {"yPt"}),
        .widthPt = json::number(j, {"widthPt"}),
        .heightPt = json::number(j, {"heightPt"}),
        .assignedUserName = json::text(j, {"assignedUserName"}),
        .assignedUserEmail = json::text(j, {"assignedUserEmail"}),
        .title = json::text(j, {"title"}),
        .status = status.isEmpty() ? u"Pending"_s : status,
        .declineReason = json::text(j, {"declineReason"}),
        .signatureImageBase64 = json::text(j, {"signatureImageBase64"}),
        .packPageNumber = static_cast<int>(json::integer(j, {"packPageNumber"})),
        .nx = json::number(j, {"nx"}),
        .ny = json::number(j, {"ny"}),
        .nw = json::number(j, {"nw"}),
        .nh = json::number(j, {"nh"}),
    };
}

bool SignaturePlaceholder::isPending() const
{
    // Only letter case is levelled; "PENDING" matches, but "pending " with a trailing space does
    // not.
    return status.toLower() == "pending"_L1;
}

bool SignaturePlaceholder::isSigned() const
{
    return status.toLower() == "signed"_L1;
}

bool SignaturePlaceholder::isDeclined() const
{
    return status.toLower() == "declined"_L1;
}

} // namespace quorvel
