/*
 * Fills the one meeting record from an invitation, an overview item or an additional-access row,
 * and answers questions about its state. The two JSON shapes are read by templates, so that a
 * QJsonObject and a ScannedObject go through the same code. What a shape lacks is filled in here,
 * such as the role or a single session built from a start time. That lets status(), firstStart()
 * and the other questions work on the record without knowing its source.
 */
#include "domain/meeting_invitation.h"

#include "core/util/json_scan.h"
#include "core/util/json_shared_text.h"
#include "domain/additional_access_meeting.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Compares exactly, so the word must already be trimmed and in lower case, as firstSessionWord()
// returns it.
bool isOneOf(const QString& word, std::initializer_list<QLatin1StringView> words)
{
    for (QLatin1StringView w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// The fields that the invitations and the overview carry under the same keys. Words that recur from
// meeting to meeting are shared while a whole list is read (json::TextSharing).
template <class Object> MeetingInvitation readCommonFields(const Object& j)
{
    MeetingInvitation m;
    m.meetingCode = json::text(j, {"meetingCode"});
    m.meetingType = json::sharedText(j, {"meetingType"});
    m.committeeName = json::sharedText(j, {"committeeName"});
    m.organizerEmail = json::sharedText(j, {"organizerEmail"});
    m.workspaceNames = json::sharedTextList(j, {"workspaceNames"});
    m.workspaceIds = json::sharedTextList(j, {"workspaceIds"});
    m.isPublished = json::flag(j, {"isPublished"});
    m.isReviewed = json::flag(j, {"isReviewed"});
    m.isCancelled = json::flag(j, {"isCancelled"});
    m.lifecycleStatus = json::sharedText(j, {"lifecycleStatus"});
    m.isLive = json::flag(j, {"isLive"});
    m.teamsJoinUrl = json::text(j, {"teamsJoinUrl"});
    m.venueMapUrl = json::sharedText(j, {"venueMapUrl"});
    return m;
}

template <class Object> MeetingInvitation readInvitation(const Object& j)
{
    MeetingInvitation m = readCommonFields(j);
    m.meetingId = json::text(j, {"meetingId"});
    m.meetingTitle = json::text(j, {"meetingTitle"});
    m.organizerName = json::sharedText(j, {"organizerName"});
    m.participantRole = json::sharedText(j, {"participantRole"});
    m.participantResponseStatus = json::integer(j, {"participantResponseStatus"});
    m.participantResponseStatusCode = json::sharedText(j, {"participantResponseStatusCode"});
    m.participantResponseStatusLabel = json::sharedText(j, {"participantResponseStatusLabel"});
    m.delegatedToName = json::sharedText(j, {"delegatedToName"});
    m.delegatedToEmail = json::sharedText(j, {"delegatedToEmail"});
    m.isViewerOriginalParticipant = json::flag(j, {"isViewerOriginalParticipant"});
    m.isViewerActiveDelegate = json::flag(j, {"isViewerActiveDelegate"});
    // MeetingSession::fromJson has two overloads; the parameter type of json::objects selects the
    // one that fits.
    m.sessions = json::objects(j, {"sessions"}, &MeetingSession::fromJson);
    m.venue = json::sharedText(j, {"venue"});
    return m;
}

// The organiser's overview: the user organises every meeting in it and has given no answer.
template <class Object> MeetingInvitation readOverviewItem(const Object& j)
{
    MeetingInvitation m = readCommonFields(j);
    m.meetingId = json::text(j, {"id"});
    m.meetingTitle = json::text(j, {"title"});
    // Set here and not read from the item; canPublish() looks for this word.
    m.participantRole = u"Organizer"_s;
    m.venue = json::sharedText(j, {"location"});
    // One valid start becomes one session, placed at the venue, so that firstStart() and
    // firstSessionWord() answer as they do for an invitation. Without a valid start the list stays
    // empty and both return empty values.
    if (const QDateTime startAt = json::localDate(j, {"startAt"}); startAt.isValid()) {
        m.sessions.append({
            .sessionTitle = {},
            .sessionStart = startAt,
            .locationOrLink = m.venue,
            .status = json::sharedText(j, {"status"}),
        });
    }
    return m;
}

} // namespace

MeetingInvitation MeetingInvitation::fromJson(const QJsonObject& j)
{
    return readInvitation(j);
}

MeetingInvitation MeetingInvitation::fromJson(const json::ScannedObject& j)
{
    return readInvitation(j);
}

MeetingInvitation MeetingInvitation::fromOverview(const QJsonObject& j)
{
    return readOverviewItem(j);
}

MeetingInvitation MeetingInvitation::fromOverview(const json::ScannedObject& j)
{
    return readOverviewItem(j);
}

// Leaves lifecycleStatus empty, so status() follows the session word and the flags: a row that is
// neither cancelled nor published comes out as a draft.
MeetingInvitation MeetingInvitation::fromAdditionalAccess(const AdditionalAccessMeeting& row)
{
    QList<MeetingSession> sessions;
    if (row.fromDateTime.isValid()) {
        // Cancelled outranks published: a row with both flags set gets "Cancelled".
        const QString status = row.isCancelled   ? u"Cancelled"_s
                               : row.isPublished ? u"Scheduled"_s
                                                 : u"Draft"_s;
        sessions.append({
            .sessionTitle = {},
            .sessionStart = row.fromDateTime,
            .locationOrLink = row.location,
            .status = status,
        });
    }
    return {
        .meetingId = row.boardMeetingId,
        .meetingTitle = row.meetingTitle,
        .meetingCode = row.meetingCode,
        .meetingType = row.meetingType,
        .committeeName = {},
        .organizerName = row.organizerName,
        .organizerEmail = row.organizerEmail,
        .workspaceNames = {},
        .workspaceIds = {},
        .isPublished = row.isPublished,
        .isReviewed = false,
        .isCancelled = row.isCancelled,
        .lifecycleStatus = {},
        .isLive = false,
        .participantRole = u"Access Only"_s,
        .participantResponseStatus = 0,
        .participantResponseStatusCode = {},
        .participantResponseStatusLabel = {},
        .delegatedToName = {},
        .delegatedToEmail = {},
        .isViewerOriginalParticipant = false,
        .isViewerActiveDelegate = false,
        .teamsJoinUrl = {},
        .sessions = sessions,
        .venue = row.location,
        .venueMapUrl = {},
        .accessOnly = true,
    };
}

// Clearing the word matters because status() reads it before any flag: with "InReview" kept, the
// copy would still be in review. The published flag does not settle everything, as isCancelled, a
// first session word such as "closed" and isLive still come before it.
MeetingInvitation MeetingInvitation::copyWith() const
{
    MeetingInvitation published = *this;
    published.isPublished = true;
    published.lifecycleStatus.clear();
    return published;
}

QString MeetingInvitation::firstSessionWord() const
{
    // Calling first() on an empty list is not allowed, hence the test.
    return sessions.isEmpty() ? QString() : sessions.first().status.trimmed().toLower();
}

// The order of the tests is the ranking. A non-blank lifecycle word decides alone, even against
// the flags: "Scheduled" gives published whatever isCancelled says. Without one, cancellation
// comes first, then a session word that says the meeting ended, then live, published and reviewed.
// So a meeting with isLive set whose first session reads "Ended" is completed.
MeetingLifecycleStatus MeetingInvitation::status() const
{
    using S = MeetingLifecycleStatus;
    // Trimmed for the test, so a word of spaces counts as missing and does not turn the meeting
    // into a draft.
    if (!lifecycleStatus.trimmed().isEmpty())
        return meetingStatusFromString(lifecycleStatus);
    const QString word = firstSessionWord();
    if (isCancelled)
        return S::cancelled;
    if (isOneOf(word, {"cancelled"_L1, "canceled"_L1}))
        return S::cancelled;
    if (isOneOf(word, {"completed"_L1, "closed"_L1, "ended"_L1, "finished"_L1, "archived"_L1}))
        return S::completed;
    if (isLive)
        return S::live;
    if (isPublished)
        return S::published;
    if (isReviewed)
        return S::inReview;
    return S::draft;
}

QDateTime MeetingInvitation::firstStart() const
{
    return sessions.isEmpty() ? QDateTime() : sessions.first().sessionStart;
}

// Wider than status(): it accepts any one sign from the flag, the derived status or the first
// session's word.
bool MeetingInvitation::hasRunOrIsLive() const
{
    // Tested apart from status(), which ignores this flag when a lifecycle word is present.
    if (isLive)
        return true;
    const MeetingLifecycleStatus s = status();
    if (s == MeetingLifecycleStatus::live || s == MeetingLifecycleStatus::completed ||
        s == MeetingLifecycleStatus::cancelled)
        return true;
    if (sessions.isEmpty())
        return false;
    // Adds words that status() does not look for in a session: a published meeting whose first
    // session reads "Started" counts as running here, though its status stays published.
    return isOneOf(firstSessionWord(),
                   {"completed"_L1, "closed"_L1, "ended"_L1, "finished"_L1, "archived"_L1, "cancelled"_L1,
                    "canceled"_L1, "live"_L1, "inprogress"_L1, "in-progress"_L1, "started"_L1});
}

bool MeetingInvitation::isAccessOnly() const
{
    // Either mark is enough: the flag that fromAdditionalAccess sets, or the role as text in any
    // letter case.
    return accessOnly || participantRole.toLower() == "access only"_L1;
}

bool MeetingInvitation::canPublish() const
{
    // Reads the flags and not status(), so a lifecycle word has no influence. After copyWith()
    // isPublished is set and the answer turns false.
    return participantRole.toLower() == "organizer"_L1 && isReviewed && !isPublished;
}

} // namespace quorvel
