#include "features/meetings/review_comment.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ReviewComment ReviewComment::fromJson(const QJsonObject& j)
{
    const QString visibility = json::text(j, {"visibility"});
    return {
        .id = json::text(j, {"id"}),
        .parentId = json::text(j, {"parentId"}),
        .authorName = json::text(j, {"authorName"}),
        .authorRole = json::text(j, {"authorRole"}),
        .body = json::text(j, {"body"}),
        .visibility = visibility.isEmpty() ? u"Shared"_s : visibility,
        .packVersion = json::integer(j, {"packVersion"}),
        .isMine = json::flag(j, {"isMine"}, json::FlagText::AlsoTextTrue),
        .createdOn = json::localDate(j, {"createdOn"}),
    };
}

bool ReviewComment::isShared() const
{
    return visibility.toLower() == "shared"_L1;
}

} // namespace quorvel
