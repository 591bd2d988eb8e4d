/*
 * Reads a search answer, building each hit through DocSearchHit::fromJson(), and supplies the
 * shared empty answer for blank queries.
 */
#include "features/documents/search/doc_search_response.h"

#include "core/util/json_read.h"

namespace quorvel {

const DocSearchResponse& DocSearchResponse::empty()
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid.
    static const DocSearchResponse none;
    return none;
}

DocSearchResponse DocSearchResponse::fromJson(const QJsonObject& j)
{
    return {
        .count = json::integer(j, {"count"}, json::NumberText::Ignored),
        .truncated = json::flag(j, {"truncated"}),
        .items = json::objects(j, {"items"}, &DocSearchHit::fromJson),
    };
}

} // namespace quorvel
