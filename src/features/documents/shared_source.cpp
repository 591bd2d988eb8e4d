/*
 * Fills a SharedSource from one JSON object, reading each text from the key of the same name.
 */
#include "features/documents/shared_source.h"

#include "core/util/json_read.h"

namespace quorvel {

SharedSource SharedSource::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .name = json::text(j, {"name"}),
        .email = json::text(j, {"email"}),
    };
}

} // namespace quorvel
