/*
 * Narrows a list of meetings without changing its order, first by what may receive an action and
 * then by a search text.
 */
#include "features/actions/meeting_choice.h"

namespace quorvel {

QList<MeetingInvitation> actionableMeetings(const QList<MeetingInvitation>& feed)
{
    QList<MeetingInvitation> out;
    for (const MeetingInvitation& m : feed) {
        if (!m.isAccessOnly())
            out.append(m);
    }
    return out;
}

QList<MeetingInvitation> searchMeetings(const QList<MeetingInvitation>& meetings, const QString& search)
{
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return meetings;
    QList<MeetingInvitation> out;
    for (const MeetingInvitation& m : meetings) {
        // The two fields are tested separately, so a query that runs from the title into the
        // committee name finds nothing.
        if (m.meetingTitle.toLower().contains(query) || m.committeeName.toLower().contains(query))
            out.append(m);
    }
    return out;
}

} // namespace quorvel
