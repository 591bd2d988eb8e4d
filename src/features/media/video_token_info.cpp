#include "features/media/video_token_info.h"

#include "core/util/json_read.h"

namespace quorvel {

VideoTokenInfo VideoTokenInfo::fromJson(const QJsonObject& j)
{
    return {
        .url = json::text(j, {"url"}),
        .token = json::text(j, {"token"}),
        .roomName = json::text(j, {"roomName"}),
        .transcriptEnabled = json::flag(j, {"transcriptEnabled"}),
    };
}

} // namespace quorvel
