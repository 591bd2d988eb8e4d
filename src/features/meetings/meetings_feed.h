#pragma once

#include "domain/additional_access_grant.h"
#include "domain/meeting_invitation.h"
#include "domain/meetings_filters.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvel {

// Every meeting the user can see: the user's own meetings followed by the view-only meetings of
// additional access, with the grant of each view-only meeting by meeting id.
struct MeetingsFeed {
    QList<MeetingInvitation> meetings;
    QHash<QString, AdditionalAccessGrant> grants;
    // meetingListKeys(meetings), made with the feed away from the interface thread; empty when the
    // feed was put together without them.
    QList<MeetingListKey> listKeys = {};
};

} // namespace quorvel
