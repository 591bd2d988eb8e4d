/*
 * Reads one search match from JSON and turns its snippet into text segments on demand.
 */
#include "features/documents/search/doc_search_hit.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

bool DocSearchHit::isAttachment() const
{
    // Letter case is ignored; an empty or different kind counts as no attachment.
    return sourceKind.toLower() == u"attachment"_s;
}

QList<DocSnippetSeg> DocSearchHit::snippetSegments() const
{
    // The namespace is needed: the bare name would find this member, which takes no argument, and
    // hide the free function.
    return quorvel::snippetSegments(snippetHtml);
}

DocSearchHit DocSearchHit::fromJson(const QJsonObject& j)
{
    return {
        .meetingId = json::text(j, {"meetingId"}),
        .meetingName = json::text(j, {"meetingName"}),
        .documentName = json::text(j, {"documentName"}),
        .sessionDayId = json::text(j, {"sessionDayId"}),
        .snippetHtml = json::text(j, {"snippetHtml"}),
        .sourceKind = json::text(j, {"sourceKind"}),
        .pageNo = json::integer(j, {"pageNo"}, json::NumberText::Ignored),
    };
}

} // namespace quorvel
