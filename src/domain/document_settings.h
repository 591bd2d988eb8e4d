#pragma once

#include <QJsonObject>

namespace quorvel {

// The organisation's document settings. The client reads no field of them yet; the group is loaded
// and refreshed like the others.
struct DocumentSettings {
    static constexpr const char* kPath = "/api/document-settings";
    static constexpr const char* kGroupName = "document";

    static DocumentSettings fromJson(const QJsonObject&) { return {}; }
    bool operator==(const DocumentSettings&) const = default;
};

} // namespace quorvel
