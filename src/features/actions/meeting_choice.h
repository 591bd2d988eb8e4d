#pragma once

#include "domain/meeting_invitation.h"

#include <QList>
#include <QString>

namespace quorvel {

// The meetings a new action can be filed under: those of the feed that are not view-only, in order.
QList<MeetingInvitation> actionableMeetings(const QList<MeetingInvitation>& feed);

// Those whose title or committee contains the search (trimmed, any letter case); all for none.
QList<MeetingInvitation> searchMeetings(const QList<MeetingInvitation>& meetings, const QString& search);

} // namespace quorvel
