#pragma once

#include <QJsonObject>

namespace quorvel {

// The organisation's review-room settings. The client reads no field of them yet; the group is loaded
// and refreshed like the others.
struct ReviewRoomSettings {
    static constexpr const char* kPath = "/api/review-room-settings";
    static constexpr const char* kGroupName = "review room";

    static ReviewRoomSettings fromJson(const QJsonObject&) { return {}; }
    bool operator==(const ReviewRoomSettings&) const = default;
};

} // namespace quorvel
