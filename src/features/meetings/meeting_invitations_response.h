#pragma once

#include "domain/meeting_invitation.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace quorvel {

// The answer of the user's invitations (and of the meetings shared with the user).
struct MeetingInvitationsResponse {
    QList<MeetingInvitation> meetings;

    static MeetingInvitationsResponse fromJson(const QJsonObject& j);
    // The same answer read straight from its JSON text; none when the scan declines it (json_scan.h).
    static std::optional<MeetingInvitationsResponse> fromText(const QByteArray& json);
};

} // namespace quorvel
