#include "demo_server.h"

#include "core/network/http/http_client.h"
#include "features/meetings/meetings_repository.h"
#include "features/meetings/merge_meetings_feed.h"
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
    void workspacesHaveCompanies();

private:
    std::unique_ptr<DemoServer> _demo;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<MeetingsRepository> _repo;
};

void MeetingsDemoDataTest::initTestCase()
{
    _demo = std::make_unique<DemoServer>(QStringLiteral(QUORVEL_DEMO_DATA_DIR), 0);
    const DemoUser& sofia = _demo->users().at(2);
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + sofia.token.toUtf8()});
    _http = HttpClient::create(options);
    _repo = std::make_unique<MeetingsRepository>(_http);
}

void MeetingsDemoDataTest::cleanupTestCase()
{
    _repo.reset();
    _http.reset();
    _demo.reset();
}

void MeetingsDemoDataTest::everyLifecycleStateIsShown()
{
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
    QCOMPARE(states,
             (QSet<S>{S::draft, S::inReview, S::published, S::live, S::completed, S::cancelled, S::deleted}));
    QVERIFY(delegated);
    QVERIFY(withSeveralSessions);
    QVERIFY(undated);
}

void MeetingsDemoDataTest::organiserSeesOwnMeetingsOnce()
{
    const QList<MeetingInvitation> organized =
        testing::waitTask(_repo->organizedMeetings(u"amira.haddad@northwind.example"_s));
    QStringList ids;
    for (const MeetingInvitation& m : organized)
        ids.append(m.meetingId);
    // The undecided draft stays out; the ad hoc draft and the reviewed one are in.
    QCOMPARE(ids, (QStringList{u"brd-2026-12"_s, u"gov-2027-03"_s, u"ops-adhoc-port"_s, u"rem-2026-11"_s,
                               u"brd-2026-06"_s}));
    QVERIFY(testing::waitTask(_repo->organizedMeetings(u"sofia.lindqvist@northwind.example"_s)).isEmpty());

    const QList<MeetingInvitation> invitations = testing::waitTask(_repo->myInvitations()).meetings;
    const QList<MeetingInvitation> feed = mergeMeetingsFeed(invitations, organized);
    QSet<QString> unique;
    for (const MeetingInvitation& m : feed)
        unique.insert(m.meetingId);
    QCOMPARE(unique.size(), feed.size());
    QCOMPARE(feed.size(), invitations.size() + 3); // two organised meetings were also invitations
    QVERIFY(feed.first().isLive);
}

void MeetingsDemoDataTest::viewOnlyMeetingsJoinWithGrants()
{
    const QList<MeetingInvitation> mine = testing::waitTask(_repo->myInvitations()).meetings;
    const QList<AdditionalAccessMeeting> extra = testing::waitTask(_repo->additionalAccessMeetings());
    QCOMPARE(extra.size(), 4);
    const MeetingsFeed feed = joinAdditionalAccess(mine, extra);
    QCOMPARE(feed.meetings.size(), mine.size() + 3); // one grant is for a meeting the user already has
    QCOMPARE(feed.grants.size(), 3);
    QCOMPARE(feed.grants.value(u"ipo-2027-q1"_s).accessType, u"Observer"_s);
    QVERIFY(feed.grants.value(u"aud-ext-2026"_s).allowOffline);
    QVERIFY(feed.meetings.last().isAccessOnly());
}

void MeetingsDemoDataTest::meetingDetailsAreServed()
{
    const QString id = u"brd-2026-12"_s;
    QVERIFY(testing::waitTask(_repo->responseState(id)).self()->isCurrentUser);
    QCOMPARE(testing::waitTask(_repo->respond(id, u"accept"_s)).participants.size(), 3);
    QCOMPARE(testing::waitTask(_repo->participantsMin(id)).size(), 5);
    QCOMPARE(testing::waitTask(_repo->delegateCandidates(id)).size(), 3);
    QCOMPARE(testing::waitTask(_repo->packVersion(id)), 3);
    const QList<PackAttachmentVersion> attachments = testing::waitTask(_repo->attachmentVersions(id));
    QCOMPARE(attachments.size(), 2);
    const QList<AttachmentVersion> history =
        testing::waitTask(_repo->attachmentVersionHistory(id, attachments.first().mediaId));
    QCOMPARE(history.size(), 3);
    QCOMPARE(history.first().versionNumber, 3);
    QCOMPARE(history.last().versionNumber, 1);

    const std::optional<MeetingApprovalStatus> chain =
        testing::waitTask(_repo->fetchApprovalStatus(u"str-2027-01"_s));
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

void MeetingsDemoDataTest::workspacesHaveCompanies()
{
    QStringList ids;
    for (const MeetingInvitation& m : testing::waitTask(_repo->myInvitations()).meetings)
        ids.append(m.workspaceIds);
    SubsidiaryRepository companies(_http);
    const WorkspaceCompanies map = testing::waitTask(companies.workspaceCompanies(ids));
    for (const QString& id : ids)
        QVERIFY2(map.contains(id), qPrintable(id));
    QCOMPARE(map.value(u"ws-northwind-fleet"_s).shortLabel(), u"NFS"_s);
}

QTEST_GUILESS_MAIN(MeetingsDemoDataTest)
#include "tst_meetings_demo_data.moc"
