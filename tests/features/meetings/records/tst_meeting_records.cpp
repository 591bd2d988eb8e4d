/*
 * Checks how meeting records are read from JSON: which values are accepted, which fall back to a
 * default and which are refused. The tests parse literal bytes into an object, hand it to a
 * record's static reader and compare the resulting fields and derived answers such as status() or
 * canPublish(). Where several inputs exercise one rule, a _data slot fills a table and the slot of
 * the same name runs once per row. The tests share no mutable state, so one can be run alone.
 * Expectations belong to one record type: a number sent as text is taken by one record and becomes
 * zero in another.
 */
#include "domain/additional_access_meeting.h"
#include "domain/meeting_invitation.h"
#include "features/meetings/attachment_version.h"
#include "features/meetings/meeting_approval_status.h"
#include "features/meetings/meeting_invitations_response.h"
#include "features/meetings/meeting_response_state.h"
#include "features/meetings/pack_attachment_version.h"
#include "features/meetings/review_comment.h"
#include "features/meetings/review_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// Qt Test passes table columns through the meta-type system, so the enum is made known there
// before addColumn<S> and QFETCH(S, ...) use it. The macro specialises a Qt template and therefore
// stands at global scope with the enum's full name, outside the anonymous namespace below.
Q_DECLARE_METATYPE(quorvel::MeetingLifecycleStatus)

namespace {

// Stops the whole test program when a literal is not a JSON object. Otherwise a typo would give an
// empty document and then an empty object, and the tests that expect default values would pass for
// the wrong reason. A list at the top stops it too.
QJsonObject obj(const QByteArray& json)
{
    const QJsonDocument d = QJsonDocument::fromJson(json);
    if (!d.isObject())
        qFatal("test JSON is not an object: %s", json.constData());
    return d.object();
}

using S = MeetingLifecycleStatus;

} // namespace

// Qt Test finds and calls the private slots itself, so a new test only has to be declared here and
// defined below. A slot whose name ends in _data is not a test of its own: it runs before the slot
// without the suffix, which is then called once for each row.
class MeetingRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void statusWords_data();
    void statusWords();
    void derivedStatus_data();
    void derivedStatus();
    void invitationReadsEveryField();
    void lenientValues_data();
    void lenientValues();
    void sessionsKeepOnlyObjects();
    void overviewRecord();
    void overviewWithoutStartHasNoSessions();
    void additionalAccessRecord_data();
    void additionalAccessRecord();
    void grantDefaults_data();
    void grantDefaults();
    void accessOnlyAndPublishRights_data();
    void accessOnlyAndPublishRights();
    void publishedCopy();
    void firstStartIsTheFirstSessionNotTheEarliest();
    void invitationsResponse();
    void listRecordsShareRepeatedWords();
    void participantAlternatives();
    void selfEntry_data();
    void selfEntry();
    void approvalDefaults();
    void approvalListsMustBeListsOrNull_data();
    void approvalListsMustBeListsOrNull();
    void approvalStatusWordsCompareExactly();
    void versionNumbersFollowTheirOwnRules();
    void reviewRecords();
};

// Blanks around a word and letter case do not matter, and "In Review" is taken with its inner
// blank. A hyphen does matter: "in-progress" is not recognised and ends as a draft, just like an
// unknown or empty word. A word missing from the mapping therefore raises no error, it quietly
// becomes a draft.
void MeetingRecordsTest::statusWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<S>("expected");
    // Different words share one status: AwaitingApproval counts as completed together with
    // Archived, while OnHold and VotingInProgress both count as live.
    QTest::newRow("awaiting approval with blanks") << u"  AwaitingApproval "_s << S::completed;
    QTest::newRow("on hold") << u"OnHold"_s << S::live;
    QTest::newRow("voting") << u"VotingInProgress"_s << S::live;
    QTest::newRow("scheduled") << u"Scheduled"_s << S::published;
    QTest::newRow("in review with blank") << u"In Review"_s << S::inReview;
    QTest::newRow("review") << u"review"_s << S::inReview;
    QTest::newRow("canceled") << u"Canceled"_s << S::cancelled;
    QTest::newRow("archived") << u"ARCHIVED"_s << S::completed;
    QTest::newRow("deleted") << u"Deleted"_s << S::deleted;
    QTest::newRow("hyphenated in-progress") << u"in-progress"_s << S::draft;
    QTest::newRow("unknown") << u"Whatever"_s << S::draft;
    QTest::newRow("empty") << QString() << S::draft;
}

void MeetingRecordsTest::statusWords()
{
    QFETCH(QString, word);
    QFETCH(S, expected);
    QCOMPARE(meetingStatusFromString(word), expected);
}

// The rows pin the order in which the sources are asked. A lifecycleStatus that is not blank
// decides alone. Without one, the cancel flag beats the live flag, a first session that is
// cancelled or ended beats the live and published flags, and live beats published. Changing that
// order changes the status of meetings that carry several flags at once.
void MeetingRecordsTest::derivedStatus_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<S>("status");
    QTest::addColumn<bool>("hasRun");
    // The two answers are independent: the word makes the status published, yet isLive still makes
    // this a meeting that has run or is live.
    QTest::newRow("server word wins over live flag")
        << R"({"lifecycleStatus":"Published","isLive":true})"_ba << S::published << true;
    QTest::newRow("blank server word falls back to flags")
        << R"({"lifecycleStatus":"  ","isPublished":true})"_ba << S::published << false;
    QTest::newRow("session word before live flag")
        << R"({"isLive":true,"sessions":[{"status":"Ended"}]})"_ba << S::completed << true;
    QTest::newRow("cancel flag first") << R"({"isCancelled":true,"isLive":true})"_ba << S::cancelled << true;
    // The session word is trimmed and accepted in its one-l spelling. A cancelled first session
    // also counts as having run, although no live flag is set.
    QTest::newRow("cancelled session")
        << R"({"isPublished":true,"sessions":[{"status":" canceled "}]})"_ba << S::cancelled << true;
    QTest::newRow("live flag") << R"({"isLive":true,"isPublished":true})"_ba << S::live << true;
    QTest::newRow("reviewed") << R"({"isReviewed":true})"_ba << S::inReview << false;
    // A started or in-progress session counts as having run but does not lift the status above
    // draft. Code that asks status() alone would take such a meeting for one that has not begun,
    // so hasRunOrIsLive() has to be asked as well.
    QTest::newRow("started session is a draft that has run")
        << R"({"sessions":[{"status":"Started"}]})"_ba << S::draft << true;
    QTest::newRow("in-progress session has run")
        << R"({"sessions":[{"status":"In-Progress"}]})"_ba << S::draft << true;
    QTest::newRow("nothing") << "{}"_ba << S::draft << false;
    QTest::newRow("server word completed has run")
        << R"({"lifecycleStatus":"Closed"})"_ba << S::completed << true;
    // The second session has ended, but neither answer looks at it. Searching the whole list would
    // give completed and true here.
    QTest::newRow("only the first session counts")
        << R"({"sessions":[{"status":"Scheduled"},{"status":"Ended"}]})"_ba << S::draft << false;
}

void MeetingRecordsTest::derivedStatus()
{
    QFETCH(QByteArray, json);
    QFETCH(S, status);
    QFETCH(bool, hasRun);
    const MeetingInvitation m = MeetingInvitation::fromJson(obj(json));
    QCOMPARE(m.status(), status);
    QCOMPARE(m.hasRunOrIsLive(), hasRun);
}

// The three response keys hold 2, ACC and Accepted, so a field filled from its neighbour's key
// fails its comparison. The session carries an unknown key, extra, which must be ignored without
// costing the session.
void MeetingRecordsTest::invitationReadsEveryField()
{
    const MeetingInvitation m = MeetingInvitation::fromJson(obj(R"({
        "meetingId":"m1","meetingTitle":"Board Q3","meetingCode":"Q3-BOARD","meetingType":"Board",
        "committeeName":"Audit","organizerName":"Lina","organizerEmail":"lina@example.org",
        "workspaceNames":["Board"],"workspaceIds":["w1"],"isPublished":true,"isReviewed":true,
        "isCancelled":false,"lifecycleStatus":"Published","isLive":false,"participantRole":"Member",
        "participantResponseStatus":2,"participantResponseStatusCode":"ACC","participantResponseStatusLabel":"Accepted",
        "delegatedToName":"Omar","delegatedToEmail":"omar@example.org","isViewerOriginalParticipant":true,
        "isViewerActiveDelegate":true,"teamsJoinUrl":"https://join.example.org/x",
        "sessions":[{"sessionTitle":"Day 1","sessionStart":"2024-05-01T08:00:00Z","locationOrLink":"Room 1","status":"Scheduled","extra":1}],
        "venue":"HQ","venueMapUrl":"https://maps.example.org/hq"})"));
    QCOMPARE(m.meetingId, u"m1"_s);
    QCOMPARE(m.meetingTitle, u"Board Q3"_s);
    QCOMPARE(m.meetingCode, u"Q3-BOARD"_s);
    QCOMPARE(m.meetingType, u"Board"_s);
    QCOMPARE(m.committeeName, u"Audit"_s);
    QCOMPARE(m.organizerName, u"Lina"_s);
    QCOMPARE(m.organizerEmail, u"lina@example.org"_s);
    QCOMPARE(m.workspaceNames, QStringList{u"Board"_s});
    QCOMPARE(m.workspaceIds, QStringList{u"w1"_s});
    QVERIFY(m.isPublished && m.isReviewed && !m.isCancelled && !m.isLive);
    QCOMPARE(m.lifecycleStatus, u"Published"_s);
    QCOMPARE(m.participantRole, u"Member"_s);
    QCOMPARE(m.participantResponseStatus, 2);
    QCOMPARE(m.participantResponseStatusCode, u"ACC"_s);
    QCOMPARE(m.participantResponseStatusLabel, u"Accepted"_s);
    QCOMPARE(m.delegatedToName, u"Omar"_s);
    QCOMPARE(m.delegatedToEmail, u"omar@example.org"_s);
    QVERIFY(m.isViewerOriginalParticipant && m.isViewerActiveDelegate);
    QCOMPARE(m.teamsJoinUrl, u"https://join.example.org/x"_s);
    QCOMPARE(m.sessions.size(), 1);
    QCOMPARE(m.sessions[0].sessionTitle, u"Day 1"_s);
    // QDateTime equality compares instants, so this holds whatever time zone the machine is in.
    QCOMPARE(m.sessions[0].sessionStart, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    // The check above says nothing about the clock time the record shows. This one does: on a
    // machine at UTC+2 the stored value has to read 10:00, not 08:00, so code that displays it
    // needs no conversion of its own.
    QCOMPARE(m.sessions[0].sessionStart.time(),
             m.sessions[0].sessionStart.toLocalTime().time()); // local wall time
    QCOMPARE(m.sessions[0].locationOrLink, u"Room 1"_s);
    QCOMPARE(m.sessions[0].status, u"Scheduled"_s);
    QCOMPARE(m.venue, u"HQ"_s);
    QCOMPARE(m.venueMapUrl, u"https://maps.example.org/hq"_s);
    QVERIFY(!m.accessOnly);
}

// Odd values give zero or false instead of an error. A number is truncated (2.9 becomes 2) and
// text holding a whole number is read ("3" becomes 3), but text with a fraction is not converted
// at all, so "3.0" gives 0. Flags are stricter: JSON true sets isPublished, while the text "true"
// and the number 1 leave it false.
void MeetingRecordsTest::lenientValues_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("responseStatus");
    QTest::addColumn<bool>("published");
    QTest::newRow("fraction truncates") << R"({"participantResponseStatus":2.9})"_ba << qint64(2) << false;
    QTest::newRow("numeric text") << R"({"participantResponseStatus":"3"})"_ba << qint64(3) << false;
    QTest::newRow("fraction text") << R"({"participantResponseStatus":"3.0"})"_ba << qint64(0) << false;
    QTest::newRow("word") << R"({"participantResponseStatus":"x"})"_ba << qint64(0) << false;
    QTest::newRow("null") << R"({"participantResponseStatus":null})"_ba << qint64(0) << false;
    QTest::newRow("published as text") << R"({"isPublished":"true"})"_ba << qint64(0) << false;
    QTest::newRow("published as 1") << R"({"isPublished":1})"_ba << qint64(0) << false;
    // Keys are matched by exact case, so this one counts as unknown and the flag keeps its
    // default.
    QTest::newRow("PascalCase key is not read") << R"({"IsPublished":true})"_ba << qint64(0) << false;
    QTest::newRow("published") << R"({"isPublished":true})"_ba << qint64(0) << true;
}

void MeetingRecordsTest::lenientValues()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, responseStatus);
    QFETCH(bool, published);
    const MeetingInvitation m = MeetingInvitation::fromJson(obj(json));
    QCOMPARE(m.participantResponseStatus, responseStatus);
    QCOMPARE(m.isPublished, published);
}

// Elements that are not objects are dropped one by one, while an object in place of the list gives
// no sessions at all.
void MeetingRecordsTest::sessionsKeepOnlyObjects()
{
    QCOMPARE(MeetingInvitation::fromJson(obj(R"({"sessions":["x",{"status":"Live"}]})")).sessions.size(), 1);
    QCOMPARE(MeetingInvitation::fromJson(obj(R"({"sessions":{"status":"Live"}})")).sessions.size(), 0);
    const MeetingInvitation noStart =
        MeetingInvitation::fromJson(obj(R"({"sessions":[{"sessionStart":"soon"}]})"));
    // The session survives its unreadable start, because its title and place may still be of use.
    // Callers of firstStart() must therefore check isValid() even when the session list is not
    // empty.
    QCOMPARE(noStart.sessions.size(), 1);
    QVERIFY(!noStart.firstStart().isValid());
}

// An overview item names its fields differently and is flatter than an invitation: startAt,
// location and status become one untitled session, and the location also fills venue. Two keys are
// overridden on purpose of the mapping: the organizerName sent is not copied, and participantRole
// becomes Organizer although the JSON says Member.
void MeetingRecordsTest::overviewRecord()
{
    const MeetingInvitation m = MeetingInvitation::fromOverview(obj(R"({
        "id":"o1","title":"Strategy","meetingCode":"S-1","meetingType":"Board","committeeName":"Exec",
        "organizerName":"ignored","organizerEmail":"me@example.org","workspaceNames":["A"],"workspaceIds":["wa"],
        "isPublished":false,"isReviewed":true,"startAt":"2024-06-01T09:00:00+02:00","location":"Room 7",
        "status":"Scheduled","teamsJoinUrl":"t","venueMapUrl":"v","participantRole":"Member"})"));
    QCOMPARE(m.meetingId, u"o1"_s);
    QCOMPARE(m.meetingTitle, u"Strategy"_s);
    QCOMPARE(m.organizerName, QString());
    QCOMPARE(m.organizerEmail, u"me@example.org"_s);
    QCOMPARE(m.participantRole, u"Organizer"_s);
    QCOMPARE(m.venue, u"Room 7"_s);
    QCOMPARE(m.sessions.size(), 1);
    QCOMPARE(m.sessions[0].sessionTitle, QString());
    // 09:00 at +02:00 is 07:00 UTC; a reader that dropped the offset would fail here.
    QCOMPARE(m.sessions[0].sessionStart, QDateTime(QDate(2024, 6, 1), QTime(7, 0), Qt::UTC));
    QCOMPARE(m.sessions[0].locationOrLink, u"Room 7"_s);
    QCOMPARE(m.sessions[0].status, u"Scheduled"_s);
    // Needs three things together: the Organizer role set by the mapping, isReviewed true and
    // isPublished false.
    QVERIFY(m.canPublish());
    QVERIFY(!m.isAccessOnly());
}

// A missing startAt and one that is no date are treated alike: no session is made. This differs
// from an invitation's own session list, where an entry with an unreadable start is kept. The role
// is still Organizer, but without isReviewed that does not allow publishing.
void MeetingRecordsTest::overviewWithoutStartHasNoSessions()
{
    for (const QByteArray& json : {R"({"id":"o"})"_ba, R"({"id":"o","startAt":"not a date"})"_ba}) {
        const MeetingInvitation m = MeetingInvitation::fromOverview(obj(json));
        QVERIFY(m.sessions.isEmpty());
        QVERIFY(!m.firstStart().isValid());
        QCOMPARE(m.participantRole, u"Organizer"_s);
        QVERIFY(!m.canPublish());
    }
}

// These records bring flags and a start but no session word, so the word is derived: Cancelled
// comes before Scheduled, which stands for a published meeting, and Draft is left when neither
// flag is set.
void MeetingRecordsTest::additionalAccessRecord_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("sessionWord"); // empty: no session
    QTest::addColumn<S>("status");
    QTest::newRow("published") << R"({"isPublished":true,"fromDateTime":"2024-07-01T10:00:00Z"})"_ba
                               << u"Scheduled"_s << S::published;
    // Both flags are set and the cancel flag decides, for the session word as well as for the
    // status. A date without a time is enough of a start to get a session.
    QTest::newRow("cancelled wins")
        << R"({"isPublished":true,"isCancelled":true,"fromDateTime":"2024-07-01"})"_ba << u"Cancelled"_s
        << S::cancelled;
    QTest::newRow("draft") << R"({"fromDateTime":"2024-07-01T10:00:00Z"})"_ba << u"Draft"_s << S::draft;
    // With no start there is no session to carry a word, so the published status has to come from
    // the flag itself.
    QTest::newRow("no start") << R"({"isPublished":true})"_ba << QString() << S::published;
}

// Conversion takes two steps: the JSON becomes an AdditionalAccessMeeting, and that becomes an
// invitation. The four keys inserted here are common to the rows; insert() replaces a key that is
// already present, so a row that set one of them would lose its value.
void MeetingRecordsTest::additionalAccessRecord()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, sessionWord);
    QFETCH(S, status);
    QJsonObject o = obj(json);
    o.insert("boardMeetingId"_L1, u"aa1"_s);
    o.insert("meetingTitle"_L1, u"Observed"_s);
    o.insert("location"_L1, u"Annex"_s);
    o.insert("toDateTime"_L1, u"2024-07-01T12:00:00Z"_s);
    const AdditionalAccessMeeting row = AdditionalAccessMeeting::fromJson(o);
    const MeetingInvitation m = MeetingInvitation::fromAdditionalAccess(row);
    QCOMPARE(m.meetingId, u"aa1"_s);
    QCOMPARE(m.meetingTitle, u"Observed"_s);
    QCOMPARE(m.venue, u"Annex"_s);
    QCOMPARE(m.participantRole, u"Access Only"_s);
    QVERIFY(m.accessOnly && m.isAccessOnly());
    QCOMPARE(m.status(), status);
    if (sessionWord.isEmpty()) {
        QVERIFY(m.sessions.isEmpty());
    } else {
        QCOMPARE(m.sessions.size(), 1);
        QCOMPARE(m.sessions[0].status, sessionWord);
        QCOMPARE(m.sessions[0].locationOrLink, u"Annex"_s);
        // Compared with the start as the first step read it, not with a fixed date, so rows may
        // write their start in different forms.
        QCOMPARE(m.firstStart(), row.fromDateTime);
    }
}

// The two rights default in opposite directions. Viewing is on unless JSON false is given,
// downloading is off unless JSON true is given, and text changes neither: "false" leaves canView
// true and "true" leaves canDownload false. An empty accessType counts as missing and becomes
// Observer.
void MeetingRecordsTest::grantDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("accessType");
    QTest::addColumn<bool>("canView");
    QTest::addColumn<bool>("canDownload");
    QTest::newRow("nothing") << "{}"_ba << u"Observer"_s << true << false;
    QTest::newRow("view null") << R"({"canView":null,"accessType":""})"_ba << u"Observer"_s << true << false;
    QTest::newRow("view false") << R"({"canView":false})"_ba << u"Observer"_s << false << false;
    QTest::newRow("view text false") << R"({"canView":"false"})"_ba << u"Observer"_s << true << false;
    QTest::newRow("given") << R"({"accessType":"Auditor","canDownload":true})"_ba << u"Auditor"_s << true
                           << true;
    QTest::newRow("download as text") << R"({"canDownload":"true"})"_ba << u"Observer"_s << true << false;
}

void MeetingRecordsTest::grantDefaults()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, accessType);
    QFETCH(bool, canView);
    QFETCH(bool, canDownload);
    const AdditionalAccessGrant g = AdditionalAccessMeeting::fromJson(obj(json)).grant;
    QCOMPARE(g.accessType, accessType);
    QCOMPARE(g.canView, canView);
    QCOMPARE(g.canDownload, canDownload);
}

// Roles are compared without regard to case but not to spelling: ORGANIZER may publish, Organiser
// may not. The right also needs a meeting that is reviewed and not yet published, so each of the
// last two rows breaks one of those conditions.
void MeetingRecordsTest::accessOnlyAndPublishRights_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accessOnly");
    QTest::addColumn<bool>("canPublish");
    QTest::newRow("role in capitals") << R"({"participantRole":"ACCESS ONLY"})"_ba << true << false;
    QTest::newRow("organizer reviewed")
        << R"({"participantRole":"ORGANIZER","isReviewed":true})"_ba << false << true;
    QTest::newRow("organiser with s")
        << R"({"participantRole":"Organiser","isReviewed":true})"_ba << false << false;
    QTest::newRow("already published")
        << R"({"participantRole":"Organizer","isReviewed":true,"isPublished":true})"_ba << false << false;
    QTest::newRow("not reviewed") << R"({"participantRole":"Organizer"})"_ba << false << false;
}

void MeetingRecordsTest::accessOnlyAndPublishRights()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accessOnly);
    QFETCH(bool, canPublish);
    const MeetingInvitation m = MeetingInvitation::fromJson(obj(json));
    // The field stays false for records read with fromJson, even when the role is ACCESS ONLY;
    // isAccessOnly() recognises that case by the role. Code that tests the field alone would miss
    // it.
    QVERIFY(!m.accessOnly);
    QCOMPARE(m.isAccessOnly(), accessOnly);
    QCOMPARE(m.canPublish(), canPublish);
}

// Without arguments copyWith() gives the published form of a meeting. The server's word has to be
// emptied in the copy: a kept "Draft" would win over the flags and status() would stay draft.
// isReviewed survives, so this also shows that the published flag is asked before the reviewed
// one.
void MeetingRecordsTest::publishedCopy()
{
    const MeetingInvitation draft =
        MeetingInvitation::fromJson(obj(R"({"meetingId":"d","lifecycleStatus":"Draft","isReviewed":true})"));
    const MeetingInvitation published = draft.copyWith();
    QCOMPARE(published.status(), S::published);
    QVERIFY(published.lifecycleStatus.isEmpty());
    QCOMPARE(published.meetingId, u"d"_s);
    QVERIFY(published.isReviewed);

    // Publishing does not undo a cancellation: the cancel flag is carried into the copy and still
    // decides its status.
    const MeetingInvitation cancelled = MeetingInvitation::fromJson(obj(R"({"isCancelled":true})"));
    QCOMPARE(cancelled.copyWith().status(), S::cancelled);
}

// The later date stands first, so a search for the minimum would answer 1 May. List order as sent
// is what counts, as it is for the derived status.
void MeetingRecordsTest::firstStartIsTheFirstSessionNotTheEarliest()
{
    const MeetingInvitation m = MeetingInvitation::fromJson(obj(R"({"sessions":[
        {"sessionStart":"2024-05-02T10:00:00Z"},{"sessionStart":"2024-05-01T10:00:00Z"}]})"));
    QCOMPARE(m.firstStart(), QDateTime(QDate(2024, 5, 2), QTime(10, 0), Qt::UTC));
}

// The stray 1 between two meetings is dropped and the other two stay. A list under a different
// key, or an object instead of a list, gives no meetings rather than an error, so the result looks
// the same as that of an empty list.
void MeetingRecordsTest::invitationsResponse()
{
    QCOMPARE(
        MeetingInvitationsResponse::fromJson(obj(R"({"meetings":[{"meetingId":"a"},1,{"meetingId":"b"}]})"))
            .meetings.size(),
        2);
    QVERIFY(MeetingInvitationsResponse::fromJson(obj(R"({"items":[{"meetingId":"a"}]})")).meetings.isEmpty());
    QVERIFY(
        MeetingInvitationsResponse::fromJson(obj(R"({"meetings":{"meetingId":"a"}})")).meetings.isEmpty());
}

// A long list holds each recurring word once: the records of one answer share the text of equal values
// (and still read their own values), records read one at a time do not.
void MeetingRecordsTest::listRecordsShareRepeatedWords()
{
    const QJsonObject body = obj(R"({"meetings":[
        {"meetingId":"a","organizerName":"Amira Haddad","workspaceNames":["Board"],
         "sessions":[{"locationOrLink":"Room 12","status":"Scheduled"}]},
        {"meetingId":"b","organizerName":"Amira Haddad","workspaceNames":["Board"],
         "sessions":[{"locationOrLink":"Room 12","status":"Completed"}]},
        {"meetingId":"c","organizerName":"Karim Nasser","workspaceNames":["Audit"],"sessions":[]}]})");
    const QList<MeetingInvitation> m = MeetingInvitationsResponse::fromJson(body).meetings;
    QCOMPARE(m.size(), 3);
    QCOMPARE(m[1].organizerName, u"Amira Haddad"_s);
    QCOMPARE(m[2].organizerName, u"Karim Nasser"_s);
    QCOMPARE(m[2].workspaceNames, QStringList{u"Audit"_s});
    QCOMPARE(m[1].sessions[0].status, u"Completed"_s);
    // Pointers are compared by address, so these checks ask whether two strings use the same
    // memory. Equal text held in two copies would pass a comparison of the strings and fail here.
    QCOMPARE(m[0].organizerName.constData(), m[1].organizerName.constData());
    QCOMPARE(m[0].workspaceNames[0].constData(), m[1].workspaceNames[0].constData());
    QCOMPARE(m[0].sessions[0].locationOrLink.constData(), m[1].sessions[0].locationOrLink.constData());

    const QJsonArray list = body.value("meetings"_L1).toArray();
    const MeetingInvitation alone1 = MeetingInvitation::fromJson(list[0].toObject());
    const MeetingInvitation alone2 = MeetingInvitation::fromJson(list[1].toObject());
    // Both entries hold the same name and both records are still alive, so different addresses
    // mean two separate copies.
    QVERIFY(alone1.organizerName.constData() != alone2.organizerName.constData());
}

// A missing or null email falls back to participantEmail, but an empty text counts as given and
// stays empty, as the second entry shows. For the label, responseStatusLabel wins and statusLabel
// fills in when it is missing.
void MeetingRecordsTest::participantAlternatives()
{
    const MeetingResponseState s = MeetingResponseState::fromJson(obj(R"({"participants":[
        {"participantEmail":"p@x.org","statusLabel":"Accepted"},
        {"email":"","participantEmail":"p@x.org","responseStatusLabel":"Declined","statusLabel":"x"},
        {"email":null,"participantEmail":"q@x.org","responseStatus":"2"}]})"));
    QCOMPARE(s.participants.size(), 3);
    QCOMPARE(s.participants[0].email, u"p@x.org"_s);
    QCOMPARE(s.participants[0].responseStatusLabel, u"Accepted"_s);
    QCOMPARE(s.participants[1].email, QString());
    QCOMPARE(s.participants[1].responseStatusLabel, u"Declined"_s);
    QCOMPARE(s.participants[2].email, u"q@x.org"_s);
    QCOMPARE(s.participants[2].responseStatus, 2);
    QCOMPARE(s.lastError, QString());
}

// Ranks the flags: isCurrentUser, then isPendingDelegate, then isActiveDelegate. In the first two
// rows the weaker flag stands first in the list, so a search that stopped at the first flagged
// entry would return the wrong participant.
void MeetingRecordsTest::selfEntry_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("selfEmail"); // empty: none
    QTest::newRow("current user beats list order")
        << R"({"participants":[{"email":"pending","isPendingDelegate":true},{"email":"me","isCurrentUser":true}]})"_ba
        << u"me"_s;
    QTest::newRow("pending beats active")
        << R"({"participants":[{"email":"active","isActiveDelegate":true},{"email":"pending","isPendingDelegate":true}]})"_ba
        << u"pending"_s;
    QTest::newRow("active alone")
        << R"({"participants":[{"email":"a"},{"email":"b","isActiveDelegate":true}]})"_ba << u"b"_s;
    QTest::newRow("nobody flagged") << R"({"participants":[{"email":"a"}]})"_ba << QString();
}

void MeetingRecordsTest::selfEntry()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, selfEmail);
    const std::optional<ParticipantState> self = MeetingResponseState::fromJson(obj(json)).self();
    // An empty expected email stands for no entry at all, so a row cannot describe a self entry
    // whose own email is empty.
    QCOMPARE(self.has_value(), !selfEmail.isEmpty());
    if (self)
        QCOMPARE(self->email, selfEmail);
}

// Missing words get defaults (Sequential, None), and an empty decision becomes Pending. Elements
// that are not objects, the 5 among the stages and the "x" among the reviewers, are skipped, while
// stageOrder is read from text.
void MeetingRecordsTest::approvalDefaults()
{
    const MeetingApprovalStatus a = MeetingApprovalStatus::fromJson(obj(R"({"stages":null})"));
    QCOMPARE(a.approvalType, u"Sequential"_s);
    QCOMPARE(a.status, u"None"_s);
    QVERIFY(a.stages.isEmpty());
    QVERIFY(!a.hasMyAction());

    const MeetingApprovalStatus b = MeetingApprovalStatus::fromJson(obj(R"({
        "approvalType":"Parallel","status":"InProgress","myActionableDecisionId":"d1","stages":[
        {"stageOrder":"2","stageName":"Legal","isCurrent":true,"reviewers":[{"name":"R","decision":""},"x"]}, 5]})"));
    QVERIFY(b.isInProgress() && b.hasMyAction());
    QCOMPARE(b.stages.size(), 1);
    QCOMPARE(b.stages[0].stageOrder, 2);
    QVERIFY(b.stages[0].isCurrent);
    QCOMPARE(b.stages[0].reviewers.size(), 1);
    QCOMPARE(b.stages[0].reviewers[0].decision, u"Pending"_s);
}

// Wrong types in these lists throw, unlike a meeting's sessions, where an object in place of the
// list simply gives none. The rule reaches the nested reviewers too: one bad stage makes the whole
// answer unreadable instead of showing an approval with nobody in it.
void MeetingRecordsTest::approvalListsMustBeListsOrNull_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("stages object") << R"({"stages":{}})"_ba;
    QTest::newRow("stages text") << R"({"stages":"none"})"_ba;
    QTest::newRow("reviewers number") << R"({"stages":[{"reviewers":3}]})"_ba;
}

void MeetingRecordsTest::approvalListsMustBeListsOrNull()
{
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(UnreadableAnswer, MeetingApprovalStatus::fromJson(obj(json)));
}

// Unlike roles and meeting status words, these are matched with their exact case: "approved" is
// not approved.
void MeetingRecordsTest::approvalStatusWordsCompareExactly()
{
    QVERIFY(!MeetingApprovalStatus::fromJson(obj(R"({"status":"approved"})")).isApproved());
    QVERIFY(MeetingApprovalStatus::fromJson(obj(R"({"status":"Approved"})")).isApproved());
    QVERIFY(MeetingApprovalStatus::fromJson(obj(R"({"status":"Rejected"})")).isRejected());
    QVERIFY(MeetingApprovalStatus::fromJson(obj(R"({"status":"ChangesRequested"})")).isChangesRequested());
}

// The two version records read numbers differently. In a pack version the text "3" gives 0 and the
// number 4.7 gives 4; in an attachment version the text "3" gives 3. Sharing one number reader
// between them would change one of the two results. An empty uploadedByName falls back to
// uploadedBy, and a filled one wins.
void MeetingRecordsTest::versionNumbersFollowTheirOwnRules()
{
    const PackAttachmentVersion p = PackAttachmentVersion::fromJson(
        obj(R"({"mediaId":"m","currentVersion":"3","currentUploadedOn":"2024-05-01T12:00:00+02:00"})"));
    QCOMPARE(p.currentVersion, 0);
    QCOMPARE(p.currentUploadedOn.offsetFromUtc(), 7200); // left as the server wrote it
    QCOMPARE(PackAttachmentVersion::fromJson(obj(R"({"currentVersion":4.7})")).currentVersion, 4);

    const AttachmentVersion v = AttachmentVersion::fromJson(
        obj(R"({"id":"v","versionNumber":"3","uploadedByName":"","uploadedBy":"Sara","isCurrent":true})"));
    QCOMPARE(v.versionNumber, 3);
    QCOMPARE(v.uploadedByName, u"Sara"_s);
    QVERIFY(v.isCurrent);
    QCOMPARE(
        AttachmentVersion::fromJson(obj(R"({"uploadedByName":"Ali","uploadedBy":"Sara"})")).uploadedByName,
        u"Ali"_s);
}

// isMine is more lenient than a meeting's flags: the text "true" and the number 1 both set it,
// though "yes" does not. An empty visibility becomes Shared, so a comment without one is visible
// as shared.
void MeetingRecordsTest::reviewRecords()
{
    QVERIFY(ReviewComment::fromJson(obj(R"({"isMine":"true"})")).isMine);
    QVERIFY(ReviewComment::fromJson(obj(R"({"isMine":1})")).isMine);
    QVERIFY(!ReviewComment::fromJson(obj(R"({"isMine":"yes"})")).isMine);
    const ReviewComment shared = ReviewComment::fromJson(obj(R"({"visibility":""})"));
    QCOMPARE(shared.visibility, u"Shared"_s);
    QVERIFY(shared.isShared());
    QVERIFY(!ReviewComment::fromJson(obj(R"({"visibility":"Private"})")).isShared());

    // A task without a title gets "Meeting". isOrganiser() ignores case but wants the spelling
    // with s, the opposite of what canPublish() accepts on an invitation, so the two role checks
    // cannot be swapped.
    const ReviewTask untitled = ReviewTask::fromJson(obj(R"({"myRole":"ORGANISER","packVersion":"5"})"));
    QCOMPARE(untitled.meetingTitle, u"Meeting"_s);
    QCOMPARE(untitled.packVersion, 5);
    QVERIFY(untitled.isOrganiser());
    QVERIFY(!ReviewTask::fromJson(obj(R"({"myRole":"Organizer"})")).isOrganiser());
    QVERIFY(ReviewTask::fromJson(obj(R"({"myActionableDecisionId":"d"})")).isActionable());
}

// The generated main() uses a QCoreApplication, so no display is needed. The .moc include has to
// stay below the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code
// through it.
QTEST_GUILESS_MAIN(MeetingRecordsTest)
#include "tst_meeting_records.moc"
