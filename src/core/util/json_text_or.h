#pragma once

#include "core/util/json_read.h"

namespace quorvel::json {

// The text under `key`, or `fallback` when the key is missing or null; an empty text stays empty.
// For fields whose default is a word of its own ("-", "No deadline") rather than the empty text.
inline QString textOr(const QJsonObject& j, const char* key, const QString& fallback)
{
    const QJsonValue v = value(j, {key});
    return v.isUndefined() ? fallback : text(v);
}

} // namespace quorvel::json
