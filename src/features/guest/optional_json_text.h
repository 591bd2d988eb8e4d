#pragma once

#include "core/util/json_read.h"

#include <optional>

namespace quorvel {

// The text form of the value under `key`; none when the key is missing or null.
inline std::optional<QString> optionalJsonText(const QJsonObject& j, const char* key)
{
    const QJsonValue v = json::value(j, {key});
    if (v.isUndefined())
        return std::nullopt;
    return json::text(v);
}

} // namespace quorvel
