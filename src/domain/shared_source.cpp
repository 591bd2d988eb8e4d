/*
 * Reads a sharing person from JSON and picks a display text, trimming only on display so the
 * fields keep what was read.
 */
#include "domain/shared_source.h"

#include "core/util/json_read.h"

namespace quorvel {

QString SharedSource::display() const
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? email.trimmed() : trimmed;
}

SharedSource SharedSource::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .name = json::text(j, {"name"}),
        .email = json::text(j, {"email"}),
    };
}

} // namespace quorvel
