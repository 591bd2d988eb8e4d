#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace quorvel {

// A guest's place in a call as the server answers a join or a poll: waiting in the lobby ("pending"),
// let in with a media-room token ("admitted"), turned away ("denied"), or early for a call that has not
// started ("scheduled", with the start and the server's clock).
struct GuestTicket {
    QString status;
    QString ticketId;
    std::optional<QString> token;
    std::optional<QString> url;
    std::optional<QString> roomName;
    std::optional<QString> displayName;
    std::optional<QDateTime> startsAtUtc;
    std::optional<QDateTime> serverNowUtc;

    // Only with a token: an admission without one leaves the guest waiting.
    bool admitted() const;
    bool denied() const { return status == QLatin1String("denied"); }
    bool scheduled() const { return status == QLatin1String("scheduled"); }

    static GuestTicket fromJson(const QJsonObject& j);
    bool operator==(const GuestTicket&) const = default;
};

} // namespace quorvel
