/*
 * Runs the meetings, seating and subsidiary repositories over HTTP against one DemoServer loaded
 * from the demo data folder, and pins what demo members get back. The server starts once and is
 * shared by all the tests, so what one test writes is still there for the next. Qt Test calls the
 * private slots in declaration order, and that order matters: the last test carries an approval
 * chain to its end, while an earlier one expects the same chain to be in progress. The shared
 * repository speaks as user 2; other members get their own client with their own bearer token.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/network/http/http_client.h"
#include "features/meetings/meetings_repository.h"
#include "features/meetings/merge_meetings_feed.h"
#include "features/meetings/realtime/meeting_realtime_service.h"
#include "features/meetings/seating_repository.h"
#include "features/organisation/subsidiary_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

Q_DECLARE_METATYPE(quorvel::MeetingLifecycleStatus)

class MeetingsDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyLifecycleStateIsShown();
    void organiserSeesOwnMeetingsOnce();
    void viewOnlyMeetingsJoinWithGrants();
    void meetingDetailsAreServed();
    void seatingAndVersionFilesAreServed();
    void workspacesHaveCompanies();
    // Keep this slot last. It approves str-2027-01 completely, and meetingDetailsAreServed needs
    // that chain still waiting for user 2.
    void writesAreKeptForEachMember();

private:
    // The repository as one demo member (by index in users.json) sees it.
    std::unique_ptr<MeetingsRepository> _as(int user);

    std::unique_ptr<DemoServer> _demo;
    // Clients made by _as() stay here until cleanupTestCase(), so they live as long as the server,
    // whatever happens to the repository that was handed out.
    QList<std::shared_ptr<HttpClient>> _clients;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<MeetingsRepository> _repo;
};

void MeetingsDemoDataTest::initTestCase()
{
    _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
    // Index 2 is the member behind _http and _repo. The expected counts in the tests are this
    // member's view, so another index would change nearly every number below.
    const DemoUser& sofia = _demo->users().at(2);
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + sofia.token.toUtf8()});
    _http = HttpClient::create(options);
    _repo = std::make_unique<MeetingsRepository>(_http);
}

// Builds a second client that differs from _http only in its bearer token, which is how the server
// tells members apart. The index goes to at() unchecked, so it must exist in the user list.
std::unique_ptr<MeetingsRepository> MeetingsDemoDataTest::_as(int user)
{
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + _demo->users().at(user).token.toUtf8()});
    _clients.append(HttpClient::create(options));
    return std::make_unique<MeetingsRepository>(_clients.last());
}

void MeetingsDemoDataTest::cleanupTestCase()
{
    // Clients and the repository go before the server they talk to; _demo is released last.
    _clients.clear();
    _repo.reset();
    _http.reset();
    _demo.reset();
}

void MeetingsDemoDataTest::everyLifecycleStateIsShown()
{
    // One pass over the invitations gathers the states and three flags. The flags are or-ed
    // together, so a single matching meeting anywhere in the list is enough for each.
    const QList<MeetingInvitation> invitations = testing::waitTask(_repo->myInvitations()).meetings;
    QSet<MeetingLifecycleStatus> states;
    bool delegated = false;
    bool withSeveralSessions = false;
    bool undated = false;
    for (const MeetingInvitation& m : invitations) {
        QVERIFY(!m.meetingId.isEmpty());
        QVERIFY(!m.meetingTitle.isEmpty());
        states.insert(m.status());
        delegated |= !m.delegatedToEmail.isEmpty();
        withSeveralSessions |= m.sessions.size() > 1;
        undated |= !m.firstStart().isValid();
    }
    using S = MeetingLifecycleStatus;
    // Comparing whole sets fails in both directions: when a state has no demo meeting, and when a
    // meeting carries a state not listed here. The extra parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    QCOMPARE(states,
             (QSet<S>{S::draft, S::inReview, S::published, S::live, S::completed, S::cancelled, S::deleted}));
    QVERIFY(delegated);
    QVERIFY(withSeveralSessions);
    QVERIFY(undated);
}

void MeetingsDemoDataTest::organiserSeesOwnMeetingsOnce()
{
    // The organiser is chosen by the address passed in, not by the token: this asks for another
    // member's meetings while signed in as user 2.
    const QList<MeetingInvitation> organized =
        testing::waitTask(_repo->organizedMeetings(u"amira.haddad@northwind.example"_s));
    QStringList ids;
    for (const MeetingInvitation& m : organized)
        ids.append(m.meetingId);
    // The undecided draft stays out; the ad hoc draft and the reviewed one are in.
    QCOMPARE(ids, (QStringList{u"brd-2026-12"_s, u"gov-2027-03"_s, u"ops-adhoc-port"_s, u"rem-2026-11"_s,
                               u"brd-2026-06"_s}));
    // User 2 organises nothing, which must come back as an empty list and not as a failed call.
    QVERIFY(testing::waitTask(_repo->organizedMeetings(u"sofia.lindqvist@northwind.example"_s)).isEmpty());

    const QList<MeetingInvitation> invitations = testing::waitTask(_repo->myInvitations()).meetings;
    const QList<MeetingInvitation> feed = mergeMeetingsFeed(invitations, organized);
    // A set drops repeated ids, so equal sizes prove that the merge kept one row for each meeting.
    QSet<QString> unique;
    for (const MeetingInvitation& m : feed)
        unique.insert(m.meetingId);
    QCOMPARE(unique.size(), feed.size());
    // Five organised meetings, two of them already among the invitations, add 5 - 2 = 3 rows.
    // Adding a demo meeting to either list means redoing this sum.
    QCOMPARE(feed.size(), invitations.size() + 3); // two organised meetings were also invitations
    QVERIFY(feed.first().isLive);
}

void MeetingsDemoDataTest::viewOnlyMeetingsJoinWithGrants()
{
    const QList<MeetingInvitation> mine = testing::waitTask(_repo->myInvitations()).meetings;
    const QList<AdditionalAccessMeeting> extra = testing::waitTask(_repo->additionalAccessMeetings());
    QCOMPARE(extra.size(), 4);
    // Four grants come in and one matches a meeting already in the list, so three rows and three
    // grants are left. The grant for the known meeting is dropped from the map as well, not just
    // from the rows.
    const MeetingsFeed feed = joinAdditionalAccess(mine, extra);
    QCOMPARE(feed.meetings.size(), mine.size() + 3); // one grant is for a meeting the user already has
    QCOMPARE(feed.grants.size(), 3);
    // value() returns a default-constructed grant for a missing key, so an absent meeting shows up
    // here as an empty access type rather than as a crash.
    QCOMPARE(feed.grants.value(u"ipo-2027-q1"_s).accessType, u"Observer"_s);
    QVERIFY(feed.grants.value(u"aud-ext-2026"_s).allowOffline);
    QVERIFY(feed.meetings.last().isAccessOnly());
}

void MeetingsDemoDataTest::meetingDetailsAreServed()
{
    const QString id = u"brd-2026-12"_s;
    QVERIFY(testing::waitTask(_repo->responseState(id)).self()->isCurrentUser);
    // This is a real write on the shared server. It leaves user 2 with an accepted answer, which
    // writesAreKeptForEachMember later turns into a declined one.
    QCOMPARE(testing::waitTask(_repo->respond(id, u"accept"_s)).participants.size(), 3);
    // The short participant list has five entries where the response state above has three; the
    // two calls do not return the same people.
    QCOMPARE(testing::waitTask(_repo->participantsMin(id)).size(), 5);
    QCOMPARE(testing::waitTask(_repo->delegateCandidates(id)).size(), 3);
    QCOMPARE(testing::waitTask(_repo->packVersion(id)), 3);
    const QList<PackAttachmentVersion> attachments = testing::waitTask(_repo->attachmentVersions(id));
    QCOMPARE(attachments.size(), 2);
    const QList<AttachmentVersion> history =
        testing::waitTask(_repo->attachmentVersionHistory(id, attachments.first().mediaId));
    QCOMPARE(history.size(), 3);
    // The history runs from newest to oldest: three entries, version 3 first and version 1 last.
    QCOMPARE(history.first().versionNumber, 3);
    QCOMPARE(history.last().versionNumber, 1);

    const std::optional<MeetingApprovalStatus> chain =
        testing::waitTask(_repo->fetchApprovalStatus(u"str-2027-01"_s));
    // The chain is checked first because the lines below dereference it. It must be waiting for
    // user 2 at this point, with the last stage still pending.
    QVERIFY(chain && chain->isInProgress() && chain->hasMyAction());
    QCOMPARE(chain->stages.size(), 3);
    QCOMPARE(chain->stages.last().reviewers.first().decision, u"Pending"_s);
    QCOMPARE(testing::waitTask(_repo->fetchReviewComments(u"str-2027-01"_s)).size(), 3);
    QCOMPARE(testing::waitTask(_repo->fetchReviewHistory(u"str-2027-01"_s)).size(), 3);
    QCOMPARE(testing::waitTask(_repo->fetchReviewTasks(QString(), u"reviewer"_s, QString())).size(), 2);
    QCOMPARE(testing::waitTask(_repo->sharedSources()).size(), 2);
    QCOMPARE(testing::waitTask(_repo->sharedMeetings(u"src-daniel"_s)).meetings.size(), 2);
    QCOMPARE(testing::waitTask(_repo->sharedTasks(u"src-daniel"_s)).size(), 2);
    QCOMPARE(testing::waitTask(_repo->createQuickMeeting(u"Catch-up"_s, QDateTime::currentDateTime(),
                                                         QDateTime::currentDateTime().addSecs(1800),
                                                         std::nullopt)),
             u"quick-demo-1"_s);
}

void MeetingsDemoDataTest::seatingAndVersionFilesAreServed()
{
    // Amira is seated at the board, not at the audit committee; the risk committee has no plan.
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + _demo->users().at(0).token.toUtf8()});
    auto amira = HttpClient::create(options);
    SeatingRepository seating(amira);
    // Each row holds the meeting id, the expected room shape and the caller's seat number. A seat
    // number of 0 stands for having no seat, matching value_or(0) below.
    const QList<std::tuple<QString, QString, int>> plans{
        {u"brd-2026-12"_s, u"boardroom"_s, 2},
        {u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s, u"round"_s, 0},
        {u"fin-2026-12"_s, u"ushape"_s, 6}};
    for (const auto& [id, shape, mine] : plans) {
        const std::optional<MeetingSeating> plan = testing::waitTask(seating.fetch(id));
        QVERIFY2(plan, qPrintable(id));
        QCOMPARE(plan->shape, shape);
        QCOMPARE(plan->mySeatNumber().value_or(0), mine);
        // Occupants are required even in the plan where the caller has no seat, so an unseated
        // member still sees who sits where.
        QVERIFY(!plan->occupants.isEmpty());
        for (const Seat& seat : plan->seats)
            QVERIFY(seat.x >= 0 && seat.x <= 1000 && seat.y >= 0 && seat.y <= 680);
    }
    // A meeting without a plan gives an empty optional; waitTask must return normally here.
    QVERIFY(!testing::waitTask(seating.fetch(u"ris-2026-12"_s)));

    // Every listed version of the two meetings with versions has a real file.
    for (const QString& id : {u"brd-2026-12"_s, u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s}) {
        const QList<PackAttachmentVersion> attachments = testing::waitTask(_repo->attachmentVersions(id));
        QCOMPARE(attachments.size(), 2);
        for (const PackAttachmentVersion& attachment : attachments) {
            const QList<AttachmentVersion> history =
                testing::waitTask(_repo->attachmentVersionHistory(id, attachment.mediaId));
            QVERIFY(!history.isEmpty());
            // The attachment list and its history come from separate calls, so they are tied
            // together here: the newest history entry must carry the version that the list calls
            // current.
            QCOMPARE(history.first().versionNumber, attachment.currentVersion);
            for (const AttachmentVersion& v : history) {
                const QByteArray bytes = testing::waitTask(_repo->attachmentVersionFile(id, v.mediaId, v.id));
                // Only the leading bytes are checked. "%PDF-" opens a PDF and "PK" opens a ZIP
                // container, the form modern Office documents use. The version id is printed on
                // failure to point at the file.
                QVERIFY2(bytes.startsWith("%PDF-") || bytes.startsWith("PK"), qPrintable(v.id));
            }
        }
    }

    // The view-only subsidiary board comes without offline access.
    const QList<AdditionalAccessMeeting> extra = testing::waitTask(_repo->additionalAccessMeetings());
    const auto sub = std::find_if(extra.begin(), extra.end(), [](const AdditionalAccessMeeting& m) {
        return m.boardMeetingId == "sub-2026-12"_L1;
    });
    QVERIFY(sub != extra.end());
    QVERIFY(!sub->grant.allowOffline);
}

void MeetingsDemoDataTest::workspacesHaveCompanies()
{
    // Ids are collected as they come, so a workspace shared by several meetings may appear more
    // than once; the lookup below works either way.
    QStringList ids;
    for (const MeetingInvitation& m : testing::waitTask(_repo->myInvitations()).meetings)
        ids.append(m.workspaceIds);
    SubsidiaryRepository companies(_http);
    const WorkspaceCompanies map = testing::waitTask(companies.workspaceCompanies(ids));
    // Every workspace named by an invitation must be a key of the returned map. The id is printed
    // so that a gap in the demo data can be found at once.
    for (const QString& id : ids)
        QVERIFY2(map.contains(id), qPrintable(id));
    QCOMPARE(map.value(u"ws-northwind-fleet"_s).shortLabel(), u"NFS"_s);
}

// The guiless main creates a QCoreApplication, which gives the network calls and the QTRY macros
// an event loop without needing a display.
QTEST_GUILESS_MAIN(MeetingsDemoDataTest)
// The demo road: Sofia answers and takes a delegation, Amira publishes and submits, Daniel decides; each
// write is kept for the run, seen from each member's side, and announced on the meeting hub.
void MeetingsDemoDataTest::writesAreKeptForEachMember()
{
    using testing::waitTask;
    const auto amira = _as(0);
    const auto daniel = _as(1);
    const QString token = _demo->users().at(2).token;
    // The listener uses user 2's token, yet the count at the end includes writes made by the other
    // two members, so it also shows that announcements reach members who did not make the change.
    MeetingRealtimeService notices({.apiBaseUrl = _demo->server().baseUrl(),
                                    .accessToken = [token]() -> QCoro::Task<QString> { co_return token; },
                                    .onDeviceCommand = {},
                                    .clock = nullptr});
    notices.start();
    // Wait for the connection before the first write. An announcement sent earlier would be missed
    // and the final count would fall short.
    QTRY_VERIFY(notices.isConnected());

    // Sofia answers the December board meeting.
    const MeetingResponseState answered = waitTask(_repo->respond(u"brd-2026-12"_s, u"decline"_s));
    // The write's own reply is checked first, then a fresh read. Only the second shows that the
    // server kept the answer.
    QCOMPARE(answered.self()->responseStatusLabel, u"Declined"_s);
    QCOMPARE(waitTask(_repo->responseState(u"brd-2026-12"_s)).self()->responseStatusLabel, u"Declined"_s);
    // Daniel's own row is untouched.
    QCOMPARE(waitTask(daniel->responseState(u"brd-2026-12"_s)).self()->responseStatusLabel, u"Accepted"_s);

    // The delegation Daniel handed Sofia waits for her.
    std::optional<ParticipantState> pending = waitTask(_repo->responseState(u"aud-adhoc-cyber"_s)).self();
    QVERIFY(pending && pending->isPendingDelegate && !pending->delegationNote.isEmpty());
    waitTask(_repo->delegationDecision(u"aud-adhoc-cyber"_s, true));
    QVERIFY(waitTask(_repo->responseState(u"aud-adhoc-cyber"_s)).self()->isActiveDelegate);
    // The same decision must also show on the delegating member's own row, read through that
    // member's client.
    QCOMPARE(waitTask(daniel->responseState(u"aud-adhoc-cyber"_s)).self()->responseStatus, 4);

    // Amira publishes a reviewed meeting she organises; everybody's overview follows.
    waitTask(amira->publishMeeting(u"gov-2027-03"_s));
    bool published = false;
    for (const MeetingInvitation& m : waitTask(amira->organizedMeetings(u"amira.haddad@northwind.example"_s)))
        published |= m.meetingId == u"gov-2027-03"_s && m.isPublished;
    QVERIFY(published);
    // Her invitations show her as the organiser, who has no answer to give.
    for (const MeetingInvitation& m : waitTask(amira->myInvitations()).meetings) {
        QCOMPARE(m.participantRole, u"Organizer"_s);
        QVERIFY2(m.participantResponseStatusLabel.isEmpty(), qPrintable(m.meetingId));
    }

    // The strategy offsite's chain: Sofia's legal review, then Daniel, the chair; then Amira may publish.
    const std::optional<MeetingApprovalStatus> before =
        waitTask(amira->fetchApprovalStatus(u"str-2027-01"_s));
    // The organiser can follow the chain but has nothing to decide and cannot publish yet. The
    // chair has no action either until the legal stage is done, because stages open one after
    // another.
    QVERIFY(before && before->isOrganiser && !before->canPublish && !before->hasMyAction());
    QVERIFY(!waitTask(daniel->fetchApprovalStatus(u"str-2027-01"_s))->hasMyAction());
    const std::optional<MeetingApprovalStatus> legal = waitTask(_repo->fetchApprovalStatus(u"str-2027-01"_s));
    QVERIFY(legal && legal->hasMyAction());
    // The decision id comes from the status fetched by the member who decides, and it must be read
    // once that member's stage is open. After this first approval the chain stays in progress,
    // since the chair is still to come.
    QVERIFY(waitTask(_repo->decideApproval(u"str-2027-01"_s, QString(), u"Approved"_s,
                                           legal->myActionableDecisionId))
                .isInProgress());
    const std::optional<MeetingApprovalStatus> chair =
        waitTask(daniel->fetchApprovalStatus(u"str-2027-01"_s));
    QVERIFY(chair && chair->hasMyAction() && !chair->isOrganiser);
    QCOMPARE(chair->myActionableStageName, u"Chair"_s);
    const MeetingApprovalStatus decided = waitTask(
        daniel->decideApproval(u"str-2027-01"_s, QString(), u"Approved"_s, chair->myActionableDecisionId));
    QVERIFY(decided.isApproved());
    // The right to publish appears only after the second approval, and the organiser sees it on a
    // new fetch.
    QVERIFY(waitTask(amira->fetchApprovalStatus(u"str-2027-01"_s))->canPublish);

    // Every write was announced: an answer, a delegation decision, a publish and two approvals.
    QTRY_COMPARE(notices.meetingTick(), 5);
}

#include "tst_meetings_demo_data.moc"
