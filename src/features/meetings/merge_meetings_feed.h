#pragma once

#include "domain/additional_access_meeting.h"
#include "features/meetings/meetings_feed.h"

#include <QDateTime>
#include <QList>

namespace quorvel {

// The user's one meeting list: invitations and organised meetings joined by meeting id (an invitation
// wins over the organiser's copy; empty ids are dropped), then ordered live, upcoming (from the start
// of today, the day of `now` in local time), undated, past. Writes a "feed" diagnostics line for the
// merge and one per meeting shown. Records of lists handed over with std::move are moved into the
// result rather than copied (a list shared with another holder is copied as before).
QList<MeetingInvitation> mergeMeetingsFeed(QList<MeetingInvitation> invitations,
                                           QList<MeetingInvitation> organized,
                                           const QDateTime& now = QDateTime::currentDateTime());

// The user's meetings followed by the view-only meetings of additional access that the user's list
// lacks (empty ids dropped), each with its grant.
MeetingsFeed joinAdditionalAccess(const QList<MeetingInvitation>& mine,
                                  const QList<AdditionalAccessMeeting>& additional);

} // namespace quorvel
