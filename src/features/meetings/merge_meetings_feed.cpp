#include "features/meetings/merge_meetings_feed.h"

#include "core/diag/diag.h"
#include "core/diag/diag_log.h"
#include "core/util/json_read.h"

#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

enum Bucket { live = 0, upcoming = 1, undated = 2, past = 3 };

// A record with its place in the order worked out once: comparing instants of local times again and
// again is what makes sorting thousands of meetings slow.
struct Ordered {
    MeetingInvitation* meeting;
    qint64 startMs; // meaningful only when dated
    bool dated;
    Bucket bucket;
};

bool before(const Ordered& a, const Ordered& b)
{
    if (a.bucket != b.bucket)
        return a.bucket < b.bucket;
    if (!a.dated || !b.dated)
        return a.dated && !b.dated;
    return a.bucket == past ? a.startMs > b.startMs : a.startMs < b.startMs;
}

void logCard(const MeetingInvitation& m)
{
    const QString& label = m.meetingCode.isEmpty() ? m.meetingId : m.meetingCode;
    QString detail;
    detail.reserve(label.size() + m.meetingTitle.size() + m.participantRole.size() + 80);
    detail += label;
    detail += " \""_L1;
    detail += m.meetingTitle;
    detail += "\" role="_L1;
    detail += m.participantRole;
    detail += " organizer="_L1;
    detail += diagFlag(m.participantRole.compare("organizer"_L1, Qt::CaseInsensitive) == 0);
    detail += " published="_L1;
    detail += diagFlag(m.isPublished);
    detail += " reviewed="_L1;
    detail += diagFlag(m.isReviewed);
    detail += " live="_L1;
    detail += diagFlag(m.isLive);
    diag(u"feed"_s, u"card"_s, detail);
}

} // namespace

QList<MeetingInvitation> mergeMeetingsFeed(QList<MeetingInvitation> invitations,
                                           QList<MeetingInvitation> organized, const QDateTime& now)
{
    // Ids in the order they were first met; a later invitation of the same id takes the earlier place.
    // The records are reached for change, so a list that another holder shares is copied first; each
    // record shown is then moved into the result, once.
    QList<MeetingInvitation*> merged;
    QHash<QString, qsizetype> position;
    merged.reserve(invitations.size() + organized.size());
    position.reserve(invitations.size() + organized.size());
    // One look-up per record: a new id grows the table, a known one finds its place.
    const auto place = [&](MeetingInvitation& m) -> qsizetype* {
        const qsizetype known = position.size();
        qsizetype& slot = position[m.meetingId];
        if (position.size() != known) {
            slot = merged.size();
            merged.append(&m);
            return nullptr;
        }
        return &slot;
    };
    for (MeetingInvitation& m : invitations) {
        if (m.meetingId.isEmpty())
            continue;
        if (const qsizetype* earlier = place(m))
            merged[*earlier] = &m;
    }
    for (MeetingInvitation& m : organized) {
        if (!m.meetingId.isEmpty())
            place(m);
    }

    diag(u"feed"_s, u"merge"_s,
         u"invitations=%1 overview=%2 shown=%3"_s.arg(invitations.size())
             .arg(organized.size())
             .arg(merged.size()));
    // The log keeps only its newest lines: cards that the ones after them would push out at once are not
    // written (a feed of tens of thousands spent a third of its merge on them).
    for (qsizetype i = std::max<qsizetype>(0, merged.size() - DiagLog::kMaxLines); i < merged.size(); ++i)
        logCard(*merged[i]);

    const qint64 startOfToday = json::startOfLocalDay(now).toMSecsSinceEpoch();
    std::vector<Ordered> order;
    order.reserve(merged.size());
    const QDateTime none;
    for (MeetingInvitation* m : merged) {
        // The first session's start as it is held, not a copy of it (see MeetingInvitation::firstStart).
        const QDateTime& start = m->sessions.isEmpty() ? none : m->sessions.first().sessionStart;
        const bool dated = start.isValid();
        const qint64 startMs = dated ? start.toMSecsSinceEpoch() : 0;
        const Bucket bucket = m->isLive ? live : !dated ? undated : startMs < startOfToday ? past : upcoming;
        order.push_back({m, startMs, dated, bucket});
    }
    std::stable_sort(order.begin(), order.end(), before);

    QList<MeetingInvitation> out;
    out.reserve(order.size());
    for (const Ordered& o : order)
        out.append(std::move(*o.meeting));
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
