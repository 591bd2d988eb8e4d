#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace quorvel {

// One of the member's own guest calls, as the call history lists it. Its times are kept as the server
// wrote them.
struct HostCall {
    QString inviteId;
    QString title;
    QString joinUrl;
    std::optional<QString> createdOnUtc;
    std::optional<QString> scheduledStartUtc;
    std::optional<QString> startedUtc;
    bool isScheduled = false;
    bool isLive = false;
    bool isEnded = false;
    bool isExpired = false;

    static HostCall fromJson(const QJsonObject& j);
    bool operator==(const HostCall&) const = default;
};

} // namespace quorvel
