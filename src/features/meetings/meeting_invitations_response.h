#pragma once

#include "features/meetings/meeting_invitation.h"

#include <QJsonObject>
#include <QList>

namespace quorvel {

// The answer of the user's invitations (and of the meetings shared with the user).
struct MeetingInvitationsResponse {
    QList<MeetingInvitation> meetings;

    static MeetingInvitationsResponse fromJson(const QJsonObject& j);
};

} // namespace quorvel
