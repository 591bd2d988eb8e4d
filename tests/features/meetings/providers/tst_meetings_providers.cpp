/*
 * Checks how the meeting providers merge several server lists into one feed, and which requests
 * they send to do so. A test sets the routes, builds a container around a fixed session and the
 * test server's HTTP client, and awaits a provider. It then compares the value and, in many cases,
 * the requests the server recorded, since order and number of requests are part of the behaviour.
 * Routes and faults have to be in place before the first read, because reading a provider starts
 * its requests.
 */
#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/state/providers.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/meetings_providers.h"
#include "org_server/test_org_server.h"
#include "session/dio_provider.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// A session that is what the test says, without a keyring behind it.
class FixedSession : public AuthController {
public:
    // The base gets empty services, which is enough because build() is overridden and works from
    // the stored session alone.
    explicit FixedSession(AuthState session) : AuthController(AuthServices{}), _session(std::move(session)) {}
    // Gives finished data at once, so the feeds have no loading phase of the session to wait for.
    AsyncValue<AuthState> build() override { return AsyncValue<AuthState>::data(_session); }

private:
    AuthState _session;
};

// Fills in just the status and the email, the part of the user by which the feed recognises
// meetings the user organises.
AuthState signedInAs(const QString& email)
{
    AuthState s;
    s.status = AuthStatus::authenticated;
    UserSummary user;
    user.email = email;
    s.user = user;
    return s;
}

// Optional parts are left out rather than sent empty: without a start there is no "sessions" key,
// and without ids no "workspaceIds" key. The title begins with "Invited", which tells a merged
// meeting's source apart from organised().
QJsonObject invitation(const QString& id, const QString& start, QStringList workspaceIds = {})
{
    QJsonObject o{{u"meetingId"_s, id}, {u"meetingTitle"_s, u"Invited "_s + id}, {u"isPublished"_s, true}};
    if (!start.isEmpty())
        o.insert(u"sessions"_s, QJsonArray{QJsonObject{{u"sessionStart"_s, start}}});
    if (!workspaceIds.isEmpty())
        o.insert(u"workspaceIds"_s, QJsonArray::fromStringList(workspaceIds));
    return o;
}

// The overview names its fields differently from the invitations: "id", "title" and a flat
// "startAt" instead of "meetingId", "meetingTitle" and a list of sessions. Both shapes must end up
// as the same kind of meeting.
QJsonObject organised(const QString& id, const QString& email, const QString& start)
{
    return {{u"id"_s, id},
            {u"title"_s, u"Organised "_s + id},
            {u"organizerEmail"_s, email},
            {u"isPublished"_s, true},
            {u"startAt"_s, start}};
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
template <class T> QStringList idsOf(const QList<T>& list)
{
    QStringList out;
    for (const T& m : list)
        out.append(m.meetingId);
    return out;
}

const QString kInvitations = u"/api/meetings/my-invitations"_s;
const QString kOverview = u"/api/meetings/overview"_s;
const QString kAdditional = u"/MeetingManagement/api/my/additional-access-meetings"_s;
const QString kCompanies = u"/api/org-structure/workspace-companies"_s;

} // namespace

// The private base brings the server and the HTTP client. init() and cleanup() start and stop them
// around every data row, so the request counts begin at zero.
class MeetingsProvidersTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void feedMergesTheUsersLists_data();
    void feedMergesTheUsersLists();
    void overviewWaitsForTheInvitations();
    void invalidationRefetchesWhatItShould();
    void invitationFailureFailsTheFeeds();
    void viewOnlyMeetingsJoinTheFeed();
    void additionalAccessFailureOnlyDropsViewOnlyMeetings();
    void workspaceCompaniesOfTheFeed();
    void feedWithoutWorkspacesAsksForNoCompanies();
    void perMeetingProviders();

private:
    void _serveLists(const QJsonArray& invitations, const QJsonObject& overview);
    std::unique_ptr<ProviderContainer> _container(const AuthState& session);
    template <class P> auto _await(ProviderContainer& c, const P& provider);
};

void MeetingsProvidersTest::init()
{
    startOrg({.statusRules = false});
}

void MeetingsProvidersTest::cleanup()
{
    stopOrg();
}

// Invitations are wrapped in a "meetings" key, while the overview is sent as given, so a test can
// pass an empty object to mean an overview without meetings. Tests that read further lists add
// those routes themselves.
void MeetingsProvidersTest::_serveLists(const QJsonArray& invitations, const QJsonObject& overview)
{
    _server->routeJson("GET", kInvitations, QJsonObject{{u"meetings"_s, invitations}});
    _server->routeJson("GET", kOverview, overview);
}

// A new container starts with nothing cached. The session is captured by value because the factory
// runs when the provider is first read, after this function has returned.
std::unique_ptr<ProviderContainer> MeetingsProvidersTest::_container(const AuthState& session)
{
    std::vector<ProviderOverride> overrides{
        dioProvider.overrideWithValue(_http),
        authControllerProvider.overrideWith(
            [session](Ref&) { return std::make_unique<FixedSession>(session); }),
    };
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

// Listens while waiting, as a screen would, so that auto-disposed providers stay alive.
template <class P> auto MeetingsProvidersTest::_await(ProviderContainer& c, const P& provider)
{
    // The subscription lasts until the function returns, so it covers the whole wait. An exception
    // from the provider's task passes on to the caller, which invitationFailureFailsTheFeeds()
    // relies on.
    const auto keepAlive = c.listen(provider, [](const auto&) {});
    return testing::waitTask(c.read(provider.future));
}

void MeetingsProvidersTest::feedMergesTheUsersLists_data()
{
    QTest::addColumn<AuthState>("session");
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<QStringList>("expected");
    const QString me = u"amira.haddad@northwind.example"_s;
    // The session's address has a leading space and capitals, while the organiser's is plain lower
    // case. They must still match, or "next-week", which comes from the overview alone, would be
    // missing.
    QTest::newRow("organiser signed in") << signedInAs(u" Amira.Haddad@Northwind.example"_s) << false
                                         << QStringList{u"tomorrow"_s, u"next-week"_s, u"last-week"_s};
    // With no address to compare and an unscoped answer, the overview adds nothing: "next-week"
    // drops out, and "tomorrow" stays because it is also an invitation.
    QTest::newRow("nobody signed in")
        << AuthState::signedOut() << false << QStringList{u"tomorrow"_s, u"last-week"_s};
    // A scoped answer is taken without comparing organisers, so "next-week" is back although
    // nobody is signed in.
    QTest::newRow("nobody signed in, scoped answer")
        << AuthState::signedOut() << true << QStringList{u"tomorrow"_s, u"next-week"_s, u"last-week"_s};
}

void MeetingsProvidersTest::feedMergesTheUsersLists()
{
    QFETCH(AuthState, session);
    QFETCH(bool, scoped);
    QFETCH(QStringList, expected);
    // Dates are counted from today, so "tomorrow" stays ahead and "last-week" stays past whenever
    // the test runs. The expected order puts coming meetings first, the nearest at the top, and
    // past ones after them.
    const QDateTime today = QDate::currentDate().startOfDay();
    const auto iso = [&](int days) { return today.addDays(days).addSecs(9 * 3600).toString(Qt::ISODate); };
    const QString me = u"amira.haddad@northwind.example"_s;
    // The invitation without an id must be dropped. Its start in two days would otherwise put it
    // between "tomorrow" and "next-week". "tomorrow" is in both lists with different titles, to
    // show which one is kept.
    _serveLists(QJsonArray{invitation(u"last-week"_s, iso(-7)), invitation(u"tomorrow"_s, iso(1)),
                           invitation(QString(), iso(2))},
                QJsonObject{{u"scoped"_s, scoped},
                            {u"current"_s, QJsonArray{organised(u"tomorrow"_s, me, iso(1)),
                                                      organised(u"next-week"_s, me, iso(7))}}});
    auto c = _container(session);
    const QList<MeetingInvitation> feed = _await(*c, myMeetingsFeedProvider);
    QCOMPARE(idsOf(feed), expected);
    QCOMPARE(feed.first().meetingTitle, u"Invited tomorrow"_s); // the invitation wins
    QCOMPARE(_server->requests("GET", kOverview).size(), 1);    // asked for also without a user
}

void MeetingsProvidersTest::overviewWaitsForTheInvitations()
{
    _serveLists({}, QJsonObject{});
    // Holds back the answer to the invitations, not the request, so a provider that asked for both
    // lists together would reach the overview almost at once.
    _server->setFault("GET", kInvitations, RouteFault::delayed(150ms));
    QElapsedTimer clock;
    // Minus one stands for "not asked yet"; zero could be a real time on this clock.
    qint64 invitationsAskedAt = -1;
    qint64 overviewAskedAt = -1;
    // Connected before the container exists, so the first request cannot be missed.
    connect(_server.get(), &TestOrgServer::requestReceived, this, [&](const RecordedRequest& r) {
        if (r.path == kInvitations)
            invitationsAskedAt = clock.elapsed();
        if (r.path == kOverview)
            overviewAskedAt = clock.elapsed();
    });
    clock.start();
    auto c = _container(signedInAs(u"a@x.org"_s));
    _await(*c, myMeetingsFeedProvider);
    QVERIFY(invitationsAskedAt >= 0);
    // The limit is 140 ms for a delay of 150 ms, which leaves room for timers that fire slightly
    // early. If the overview were never asked for, its time would stay at -1 and the check would
    // fail too.
    QVERIFY2(overviewAskedAt - invitationsAskedAt >= 140,
             qPrintable(
                 u"overview asked %1 ms after the invitations"_s.arg(overviewAskedAt - invitationsAskedAt)));
}

void MeetingsProvidersTest::invalidationRefetchesWhatItShould()
{
    _serveLists(QJsonArray{invitation(u"a"_s, {})}, QJsonObject{});
    auto c = _container(signedInAs(u"a@x.org"_s));
    // Held for the whole test: with a listener the feed stays alive between the reads and is
    // rebuilt when something it depends on is invalidated.
    const auto keepAlive = c->listen(myMeetingsFeedProvider, [](const auto&) {});
    testing::waitTask(c->read(myMeetingsFeedProvider.future));

    // Invalidating the feed repeats the feed's own work only. The invitations come from another
    // provider that keeps its value, so they stay at one request while the overview goes to two.
    c->invalidate(myMeetingsFeedProvider);
    testing::waitTask(c->read(myMeetingsFeedProvider.future));
    QCOMPARE(_server->requests("GET", kInvitations).size(), 1);
    QCOMPARE(_server->requests("GET", kOverview).size(), 2);

    // Now the source is invalidated: the invitations are fetched again, and the feed that depends
    // on them follows with a third overview request.
    c->invalidate(meetingsProvider);
    // No read has happened since the invalidation, so this also shows that the listener alone
    // brings about the refetch. Reading earlier could give the counts below too soon.
    QVERIFY(_server->waitForRequest("GET", kOverview, 3));
    testing::waitTask(c->read(myMeetingsFeedProvider.future));
    QCOMPARE(_server->requests("GET", kInvitations).size(), 2);
    QCOMPARE(_server->requests("GET", kOverview).size(), 3);
}

void MeetingsProvidersTest::invitationFailureFailsTheFeeds()
{
    // Only this route fails; the overview and the additional access list answer normally, so the
    // error can come from nowhere else.
    _server->routeJson("GET", kInvitations, QJsonObject{{u"message"_s, u"Not here"_s}}, 404);
    _server->routeJson("GET", kOverview, QJsonObject{});
    _server->routeJson("GET", kAdditional, QJsonArray{});
    auto c = _container(signedInAs(u"a@x.org"_s));
    // The three providers all build on the invitations, so all must end with the same message. A
    // provider that did not throw would leave the text empty and fail the comparison.
    for (const QString& which : {u"feed"_s, u"companies"_s, u"all"_s}) {
        QString text;
        try {
            if (which == "feed"_L1)
                _await(*c, myMeetingsFeedProvider);
            else if (which == "companies"_L1)
                _await(*c, feedWorkspaceCompaniesProvider);
            else
                _await(*c, allMeetingsFeedProvider);
        } catch (const ServerRefusal& e) {
            text = e.text();
        }
        QCOMPARE(text, u"Failed to load meetings (404)."_s);
    }
    // The overview is asked for after the invitations have come, so their failure means it is
    // never requested.
    QCOMPARE(_server->requests("GET", kOverview).size(), 0);
}

void MeetingsProvidersTest::viewOnlyMeetingsJoinTheFeed()
{
    _serveLists(QJsonArray{invitation(u"mine"_s, {})}, QJsonObject{});
    // The three rows cover the cases of the merge: "mine" is already in the feed and is not added
    // again, "view" is new and is appended, and the row with an empty id is dropped.
    _server->routeJson(
        "GET", kAdditional,
        QJsonArray{QJsonObject{{u"boardMeetingId"_s, u"mine"_s}},
                   QJsonObject{{u"boardMeetingId"_s, u"view"_s}, {u"accessType"_s, u"Auditor"_s}},
                   QJsonObject{{u"boardMeetingId"_s, u""_s}}});
    auto c = _container(signedInAs(u"a@x.org"_s));
    const MeetingsFeed feed = _await(*c, allMeetingsFeedProvider);
    QCOMPARE(idsOf(feed.meetings), (QStringList{u"mine"_s, u"view"_s}));
    QVERIFY(feed.meetings.last().isAccessOnly());
    // Grants are kept just for meetings that joined through this list; "mine" has none although
    // the server named it.
    QCOMPARE(feed.grants.keys(), QStringList{u"view"_s});
    QCOMPARE(feed.grants.value(u"view"_s).accessType, u"Auditor"_s);
    // The list's keys come with the feed, one per meeting in its order.
    QCOMPARE(feed.listKeys.size(), feed.meetings.size());
    for (qsizetype i = 0; i < feed.meetings.size(); ++i) {
        // The key holds the title in lower case, "invited mine" for "Invited mine", so comparing
        // keys does not depend on capitals.
        QCOMPARE(feed.listKeys.at(i).title, feed.meetings.at(i).meetingTitle.toLower());
        QCOMPARE(int(feed.listKeys.at(i).status), int(feed.meetings.at(i).status()));
    }
}

void MeetingsProvidersTest::additionalAccessFailureOnlyDropsViewOnlyMeetings()
{
    _serveLists(QJsonArray{invitation(u"mine"_s, {})}, QJsonObject{});
    // A refusal by the server and a broken connection reach the client in different ways; neither
    // may take the user's own meetings down.
    for (const RouteFault& fault : {RouteFault::withStatus(500), RouteFault::dropConnection()}) {
        _server->setFault("GET", kAdditional, fault);
        // A container for each fault, so the second round cannot answer from what the first one
        // cached.
        auto c = _container(signedInAs(u"a@x.org"_s));
        const MeetingsFeed feed = _await(*c, allMeetingsFeedProvider);
        QCOMPARE(idsOf(feed.meetings), QStringList{u"mine"_s});
        QVERIFY(feed.grants.isEmpty());
    }
}

void MeetingsProvidersTest::workspaceCompaniesOfTheFeed()
{
    // The ids cover trimming, repeats and blanks: " ws-2 ", "ws-1", "ws-1", "" and "ws-3" must
    // become ws-2, ws-1, ws-3, in the order first seen.
    _serveLists(QJsonArray{invitation(u"a"_s, {}, {u" ws-2 "_s, u"ws-1"_s}),
                           invitation(u"b"_s, {}, {u"ws-1"_s, u""_s}), invitation(u"c"_s, {}, {u"ws-3"_s})},
                QJsonObject{});
    // The two good entries spell their keys differently, "companyId" and "CompanyId", and both
    // must be read. The third is a string instead of an object and must be skipped without
    // spoiling the rest, which leaves two companies.
    _server->routeJson(
        "POST", kCompanies,
        QJsonDocument::fromJson(R"({"companies":{"ws-1":{"companyId":"co-1","nameEn":"Northwind"},
                           "ws-2":{"CompanyId":"co-2","NameEn":"Fleet"},"ws-3":"not an object"}})")
            .object());
    auto c = _container(signedInAs(u"a@x.org"_s));
    const WorkspaceCompanies companies = _await(*c, feedWorkspaceCompaniesProvider);
    QCOMPARE(companies.size(), 2);
    QCOMPARE(companies.value(u"ws-1"_s).companyId, u"co-1"_s);
    QCOMPARE(companies.value(u"ws-2"_s).name(), u"Fleet"_s);
    // The array comparison respects order, so it checks the cleaned ids and their sequence in the
    // request body.
    const RecordedRequest asked = _server->lastRequest("POST", kCompanies);
    QCOMPARE(asked.json().toObject().value("workspaceIds"_L1).toArray(),
             (QJsonArray{u"ws-2"_s, u"ws-1"_s, u"ws-3"_s}));
}

void MeetingsProvidersTest::feedWithoutWorkspacesAsksForNoCompanies()
{
    // The only workspace id is blank and trims to nothing, which leaves no ids to ask about. The
    // provider then gives an empty result without sending a request.
    _serveLists(QJsonArray{invitation(u"a"_s, {}, {u"  "_s})}, QJsonObject{});
    auto c = _container(signedInAs(u"a@x.org"_s));
    QVERIFY(_await(*c, feedWorkspaceCompaniesProvider).isEmpty());
    QCOMPARE(_server->requests("POST", kCompanies).size(), 0);
}

void MeetingsProvidersTest::perMeetingProviders()
{
    _server->routeJson("GET", u"/MeetingManagement/api/meetings/{id}/response-state"_s,
                       QJsonObject{{u"participants"_s, QJsonArray{QJsonObject{{u"email"_s, u"me@x.org"_s},
                                                                              {u"isCurrentUser"_s, true}}}}});
    // The answer depends on the id in the path: m-1 has one participant, any other meeting gives a
    // 404.
    _server->route("GET", u"/api/meetings/{id}/participants-min"_s, [](const RecordedRequest& r) {
        if (r.params.value(u"id"_s) == "m-1"_L1)
            return TestResponse::json(QJsonArray{QJsonObject{{u"email"_s, u"p@x.org"_s}}});
        return TestResponse::json(QJsonObject{{u"message"_s, u"No meeting"_s}}, 404);
    });
    auto c = _container(signedInAs(u"a@x.org"_s));
    // self() finds the participant marked as the current user; the email differs from the
    // session's, so the mark decides and not the address.
    QCOMPARE(_await(*c, meetingResponseStateProvider(u"m-1"_s)).self()->email, u"me@x.org"_s);
    QCOMPARE(_await(*c, meetingParticipantsProvider(u"m-1"_s)).size(), 1);
    // A refused participants list comes out empty instead of throwing. Asking for m-2 after m-1
    // also shows that values are kept per meeting id.
    QVERIFY(_await(*c, meetingParticipantsProvider(u"m-2"_s)).isEmpty());
    QCOMPARE(_server->lastRequest("GET", u"/api/meetings/{id}/participants-min"_s).rawPath,
             "/api/meetings/m-2/participants-min"_ba);
}

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(MeetingsProvidersTest)
#include "tst_meetings_providers.moc"
