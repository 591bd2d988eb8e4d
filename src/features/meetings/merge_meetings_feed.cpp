#include "features/meetings/merge_meetings_feed.h"

#include "core/diag/diag_log.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString yesNo(bool b)
{
    return b ? u"true"_s : u"false"_s;
}

enum Bucket { live = 0, upcoming = 1, undated = 2, past = 3 };

struct Ordered {
    const MeetingInvitation* meeting;
    QDateTime start;
    Bucket bucket;
};

bool before(const Ordered& a, const Ordered& b)
{
    if (a.bucket != b.bucket)
        return a.bucket < b.bucket;
    const bool aDated = a.start.isValid();
    const bool bDated = b.start.isValid();
    if (!aDated || !bDated)
        return aDated && !bDated;
    return a.bucket == past ? a.start > b.start : a.start < b.start;
}

void logCard(const MeetingInvitation& m)
{
    const QString label = m.meetingCode.isEmpty() ? m.meetingId : m.meetingCode;
    diag(u"feed"_s, u"card"_s,
         u"%1 \"%2\" role=%3 organizer=%4 published=%5 reviewed=%6 live=%7"_s.arg(
             label, m.meetingTitle, m.participantRole, yesNo(m.participantRole.toLower() == "organizer"_L1),
             yesNo(m.isPublished), yesNo(m.isReviewed), yesNo(m.isLive)));
}

} // namespace

QList<MeetingInvitation> mergeMeetingsFeed(const QList<MeetingInvitation>& invitations,
                                           const QList<MeetingInvitation>& organized, const QDateTime& now)
{
    // Ids in the order they were first met; a later invitation of the same id takes the earlier place.
    QList<const MeetingInvitation*> merged;
    QHash<QString, qsizetype> position;
    merged.reserve(invitations.size() + organized.size());
    position.reserve(invitations.size() + organized.size());
    for (const MeetingInvitation& m : invitations) {
        if (m.meetingId.isEmpty())
            continue;
        const auto it = position.constFind(m.meetingId);
        if (it != position.cend()) {
            merged[*it] = &m;
            continue;
        }
        position.insert(m.meetingId, merged.size());
        merged.append(&m);
    }
    for (const MeetingInvitation& m : organized) {
        if (m.meetingId.isEmpty() || position.contains(m.meetingId))
            continue;
        position.insert(m.meetingId, merged.size());
        merged.append(&m);
    }

    diag(u"feed"_s, u"merge"_s,
         u"invitations=%1 overview=%2 shown=%3"_s.arg(invitations.size())
             .arg(organized.size())
             .arg(merged.size()));
    for (const MeetingInvitation* m : merged)
        logCard(*m);

    const QDateTime startOfToday = now.toLocalTime().date().startOfDay();
    QList<Ordered> order;
    order.reserve(merged.size());
    for (const MeetingInvitation* m : merged) {
        const QDateTime start = m->firstStart();
        const Bucket bucket = m->isLive              ? live
                              : !start.isValid()     ? undated
                              : start < startOfToday ? past
                                                     : upcoming;
        order.append({m, start, bucket});
    }
    std::stable_sort(order.begin(), order.end(), before);

    QList<MeetingInvitation> out;
    out.reserve(order.size());
    for (const Ordered& o : order)
        out.append(*o.meeting);
    return out;
}

MeetingsFeed joinAdditionalAccess(const QList<MeetingInvitation>& mine,
                                  const QList<AdditionalAccessMeeting>& additional)
{
    MeetingsFeed feed{.meetings = mine, .grants = {}};
    QSet<QString> known;
    known.reserve(mine.size());
    for (const MeetingInvitation& m : mine)
        known.insert(m.meetingId);
    for (const AdditionalAccessMeeting& row : additional) {
        if (row.boardMeetingId.isEmpty() || known.contains(row.boardMeetingId))
            continue;
        feed.grants.insert(row.boardMeetingId, row.grant);
        feed.meetings.append(MeetingInvitation::fromAdditionalAccess(row));
    }
    return feed;
}

} // namespace quorvel
