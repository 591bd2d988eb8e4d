/*
 * Reads a workspace from JSON and chooses its label and logo. Names and logo addresses are trimmed
 * on reading, so a display name of only spaces becomes empty and label() falls back to the name.
 */
#include "domain/workspace_item.h"

#include "core/util/json_read.h"

namespace quorvel {

WorkspaceItem WorkspaceItem::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .name = json::text(j, {"name"}).trimmed(),
        .displayName = json::text(j, {"displayName"}).trimmed(),
        .lightLogoUrl = json::text(j, {"lightLogoUrl"}).trimmed(),
        .darkLogoUrl = json::text(j, {"darkLogoUrl"}).trimmed(),
    };
}

QString WorkspaceItem::label() const
{
    return displayName.isEmpty() ? name : displayName;
}

QString WorkspaceItem::logoPathFor(bool dark) const
{
    const QString& preferred = dark ? darkLogoUrl : lightLogoUrl;
    const QString& other = dark ? lightLogoUrl : darkLogoUrl;
    return preferred.isEmpty() ? other : preferred;
}

} // namespace quorvel
