/*
 * Tests how a signed-in user's presence is sent and how the presence of others is fetched. _start
 * sets up the test server's routes and then reads the controller, which beats at once; from there
 * the tests move the manual clock, report lifecycle changes or watch users, and look at the
 * requests that arrived and the state the controller shows. Two tests use the repository directly
 * instead, for its answers and failures. The lifecycle, the live-meeting flag and the busy screens
 * are shared by the whole process, so init and cleanup put the first two back and guards release
 * the last.
 */
#include "core/desktop/app_lifecycle_provider.h"
#include "core/pip/pip_controller.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/calls/busy_screens.h"
#include "features/presence/presence_providers.h"
#include "session/session_clock_provider.h"
#include "support/member_scope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString kHeartbeat = u"/api/presence/heartbeat"_s;
const QString kQuery = u"/api/presence/query"_s;
const QString kStatus = u"/api/presence/status"_s;

AuthState signedOutSession()
{
    AuthState s;
    s.status = AuthStatus::unauthenticated;
    return s;
}

// "activity/manualStatus" of a heartbeat.
QString beatText(const RecordedRequest& r)
{
    // A missing key reads as an empty string, so a beat without an activity would show as "/auto"
    // and fail the comparison.
    const QJsonObject o = r.json().toObject();
    return o.value(u"activity"_s).toString() + u'/' + o.value(u"manualStatus"_s).toString();
}

// Sorted, so that tests do not depend on the order of ids in a request. Repeated ids are kept, so
// the size shows whether an id was sent twice.
QStringList idsOf(const RecordedRequest& r)
{
    QStringList ids;
    for (const QJsonValue& v : r.json().toObject().value(u"userIds"_s).toArray())
        ids << v.toString();
    ids.sort();
    return ids;
}

} // namespace

// The presence controller and its requests, through the application's providers against the test
// server, on a manual clock.
class PresenceControllerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test, and also around each row of a table.
    void init();
    void cleanup();

    void queryAnswers_data();
    void queryAnswers();
    void postsSwallowFailures_data();
    void postsSwallowFailures();
    void activity_data();
    void activity();
    void beatsAtOnceEveryThirtySecondsAndOnLifecycle();
    void watchBatchesIdsIntoOneQuery();
    void beatRefreshesKnownUsersAndMerges();
    void anEmptyCacheBeatsWithoutQuery();
    void setManualNormalises_data();
    void setManualNormalises();
    void signedOutSendsNothing();
    void signOutForgetsTheSession();

private:
    void _start(AuthState session = memberSession(u"Amira Haddad"_s));
    // Waits until `count` heartbeats have arrived.
    QStringList _beats(int count);

    // The providers hold this clock as a plain pointer, so it is declared first and released last.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<MemberScope> _member;
    std::shared_ptr<PresenceController> _controller;
    // The users the test server knows, with their statuses. The query route reads this and
    // _queryStatus when a request arrives, so a test can change the next answer without a new
    // route.
    QJsonObject _statuses;
    int _queryStatus = 200;
};

void PresenceControllerTest::init()
{
    _clock = std::make_unique<ManualClock>();
    _statuses = {};
    _queryStatus = 200;
    // The lifecycle is one object for the whole process. A test that ended paused would otherwise
    // let the next one start in the background.
    AppLifecycle::instance().report(AppLifecycleState::resumed);
}

void PresenceControllerTest::cleanup()
{
    // The order matters: the controller and the scope go while the clock they point to still
    // exists.
    _controller.reset();
    _member.reset();
    _clock.reset();
    PipController::instance().setLiveMeeting(false);
    AppLifecycle::instance().report(AppLifecycleState::resumed);
}

void PresenceControllerTest::_start(AuthState session)
{
    Clock* clock = _clock.get();
    std::vector<ProviderOverride> more;
    // Puts the session, and with it the controller's timers, on the manual clock, so that no beat
    // or query is sent because real time has passed.
    more.push_back(sessionClockProvider.overrideWithValue(clock));
    _member = std::make_unique<MemberScope>(std::move(session), std::move(more));
    TestOrgServer& server = _member->server;
    server.routeJson("POST", kHeartbeat, QJsonObject{});
    server.routeJson("POST", kStatus, QJsonObject{});
    server.route("POST", kQuery, [this](const RecordedRequest& r) {
        // Answers for the ids asked for that the test knows.
        QJsonObject answer;
        // Ids the test does not know are left out of the answer and not reported as offline. The
        // tests of partial answers rely on this.
        for (const QString& id : idsOf(r))
            if (_statuses.contains(id))
                answer.insert(id, _statuses.value(id));
        return TestResponse::json(QJsonObject{{u"statuses"_s, answer}}, _queryStatus);
    });
    // Reading the provider creates the controller, and for a signed-in session that sends the
    // first beat. The routes above therefore have to be in place by now.
    _controller = _member->scope->read(presenceControllerProvider);
}

QStringList PresenceControllerTest::_beats(int count)
{
    // QVERIFY returns without a value when it fails, which does not compile in a function that
    // returns a list, so it sits in a lambda. A failure is recorded, but _beats goes on and
    // returns the beats that did arrive. The list can also be longer than count.
    [&] { QVERIFY(_member->server.waitForRequest("POST", kHeartbeat, count)); }();
    QStringList out;
    for (const RecordedRequest& r : _member->server.requests("POST", kHeartbeat))
        out << beatText(r);
    return out;
}

void PresenceControllerTest::queryAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("statuses") << 200 << QByteArray(R"({"statuses":{"a":"online","b":"dnd"}})")
                              << u"a=online,b=dnd"_s;
    // A 404 that carries statuses is taken as an answer, whereas the 500 in the last row is
    // refused although its body is just as good.
    QTest::newRow("any status with statuses")
        << 404 << QByteArray(R"({"statuses":{"a":"away"}})") << u"a=away"_s;
    // Values that are not strings are turned into text and not dropped: 3 becomes "3" and true
    // becomes "true".
    QTest::newRow("values as text") << 200 << QByteArray(R"({"statuses":{"a":3,"b":true}})")
                                    << u"a=3,b=true"_s;
    QTest::newRow("no statuses") << 200 << QByteArray(R"({"other":{}})") << QString();
    QTest::newRow("statuses not an object") << 200 << QByteArray(R"({"statuses":["a"]})") << QString();
    QTest::newRow("a list") << 200 << QByteArray(R"([1])") << QString();
    QTest::newRow("not json") << 200 << QByteArray("oops") << QString();
    QTest::newRow("server error") << 500 << QByteArray(R"({"statuses":{"a":"online"}})") << QString();
}

void PresenceControllerTest::queryAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // Only the repository is read here. The controller would send requests of its own and spoil
    // the count of queries.
    _member = std::make_unique<MemberScope>(memberSession(u"Amira Haddad"_s));
    _member->server.route("POST", kQuery, [status, body](const RecordedRequest&) {
        return TestResponse::bytes(body, "application/json", status);
    });
    const std::shared_ptr<PresenceRepository> repo = _member->scope->read(presenceRepositoryProvider);
    const QHash<QString, QString> answer = waitTask(repo->query({u"a"_s, u"b"_s}));
    QStringList pairs;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it)
        pairs << it.key() + u'=' + it.value();
    // QHash has no fixed order, so the pairs are sorted before they are joined.
    pairs.sort();
    QCOMPARE(pairs.join(u','), expected);
    const QList<RecordedRequest> sent = _member->server.requests("POST", kQuery);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(idsOf(sent.first()), QStringList({u"a"_s, u"b"_s}));

    // No ids: nothing is sent.
    QVERIFY(waitTask(repo->query({})).isEmpty());
    QCOMPARE(_member->server.requests("POST", kQuery).size(), 1);
}

void PresenceControllerTest::postsSwallowFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("dropConnection");
    QTest::newRow("200") << 200 << false;
    QTest::newRow("400") << 400 << false;
    QTest::newRow("500") << 500 << false;
    // The status is not used in this row, because dropConnection selects the other kind of fault.
    QTest::newRow("no connection") << 0 << true;
}

void PresenceControllerTest::postsSwallowFailures()
{
    QFETCH(int, status);
    QFETCH(bool, dropConnection);
    _member = std::make_unique<MemberScope>(memberSession(u"Amira Haddad"_s));
    TestOrgServer& server = _member->server;
    const RouteFault fault = dropConnection ? RouteFault::dropConnection() : RouteFault::withStatus(status);
    server.setFault("POST", kHeartbeat, fault);
    server.setFault("POST", kStatus, fault);
    const std::shared_ptr<PresenceRepository> repo = _member->scope->read(presenceRepositoryProvider);
    // Getting past these two calls is the check: an exception let through by the repository would
    // end the test here. The bodies are compared afterwards to show that the requests did go out.
    waitTask(repo->heartbeat(u"idle"_s, u"dnd"_s));
    waitTask(repo->setStatus(u"away"_s));
    QCOMPARE(server.requests("POST", kHeartbeat).first().json().toObject(),
             QJsonObject({{u"activity"_s, u"idle"_s}, {u"manualStatus"_s, u"dnd"_s}}));
    QCOMPARE(server.requests("POST", kStatus).first().json().toObject(),
             QJsonObject({{u"manualStatus"_s, u"away"_s}}));
}

void PresenceControllerTest::activity_data()
{
    QTest::addColumn<bool>("liveMeeting");
    QTest::addColumn<int>("callScreens");
    QTest::addColumn<bool>("foreground");
    QTest::addColumn<QString>("expected");

    // The rows follow the order of precedence: a live meeting wins over a call, and a call over
    // the window's state. Only without either does the foreground decide between "active" and
    // "idle".
    QTest::newRow("meeting and call") << true << 1 << true << u"meeting"_s;
    QTest::newRow("meeting without counted screen") << true << 0 << false << u"meeting"_s;
    QTest::newRow("call in the background") << false << 1 << false << u"call"_s;
    QTest::newRow("in front") << false << 0 << true << u"active"_s;
    QTest::newRow("minimised") << false << 0 << false << u"idle"_s;
}

void PresenceControllerTest::activity()
{
    QFETCH(bool, liveMeeting);
    QFETCH(int, callScreens);
    QFETCH(bool, foreground);
    QFETCH(QString, expected);
    _start();
    // Waits for the first beat before changing anything, so that the beats counted below are known
    // to start after it.
    _beats(1);
    PipController::instance().setLiveMeeting(liveMeeting);
    // Each guard counts as one open call screen for as long as it lives. The vector releases them
    // when the test returns, so the next row starts from none.
    std::vector<std::unique_ptr<BusyScreenGuard>> screens;
    for (int i = 0; i < callScreens; ++i)
        screens.push_back(std::make_unique<BusyScreenGuard>());
    // init has already reported resumed, so a foreground row goes to inactive and back to cause a
    // change. That makes three beats (start, inactive, resumed), while a background row has two
    // (start, paused).
    AppLifecycle::instance().report(foreground ? AppLifecycleState::inactive : AppLifecycleState::paused);
    if (foreground)
        AppLifecycle::instance().report(AppLifecycleState::resumed);
    QCOMPARE(_controller->activity(), expected);
    // The beat sent at the last lifecycle change says so.
    const QStringList beats = _beats(foreground ? 3 : 2);
    QCOMPARE(beats.last(), expected + u"/auto"_s);
}

void PresenceControllerTest::beatsAtOnceEveryThirtySecondsAndOnLifecycle()
{
    _start();
    QCOMPARE(_beats(1), QStringList({u"active/auto"_s}));
    // 29 seconds bring no second beat, and one more makes the full 30 and brings it.
    _clock->advance(29s);
    QCOMPARE(_member->server.requests("POST", kHeartbeat).size(), 1);
    _clock->advance(1s);
    QCOMPARE(_beats(2).size(), 2);
    // Minimising beats at once with "idle", and coming back with "active".
    AppLifecycle::instance().report(AppLifecycleState::paused);
    QVERIFY(!_controller->isForeground());
    QCOMPARE(_beats(3).last(), u"idle/auto"_s);
    AppLifecycle::instance().report(AppLifecycleState::resumed);
    QCOMPARE(_beats(4).last(), u"active/auto"_s);
}

void PresenceControllerTest::watchBatchesIdsIntoOneQuery()
{
    _start();
    _statuses = {{u"u3"_s, u"inMeeting"_s}};
    QSignalSpy changed(_controller.get(), &PresenceController::changed);
    // Ten users seen in one frame, one of them by twenty rows, and an empty id.
    for (int i = 0; i < 10; ++i)
        _controller->watch({u"u%1"_s.arg(i)});
    // Neither the repeated id nor the empty one may add to the query, which is checked by its size
    // further down: u0 to u9 make ten ids.
    for (int i = 0; i < 20; ++i)
        _controller->watch({u"u3"_s, QString()});
    // A user whose status is not known yet counts as offline.
    QCOMPARE(_controller->statusFor(u"u3"_s), u"offline"_s);
    // The query goes out 250 ms after the first watch. At 249 ms nothing has been sent, even after
    // the event loop has had time to run, and the next millisecond sends it.
    _clock->advance(249ms);
    QTest::qWait(20);
    QCOMPARE(_member->server.requests("POST", kQuery).size(), 0);
    _clock->advance(1ms);
    QVERIFY(_member->server.waitForRequest("POST", kQuery));
    // The server records the request before the controller has its answer, so the signal has to be
    // waited for.
    QTRY_COMPARE(changed.size(), 1);
    const QList<RecordedRequest> queries = _member->server.requests("POST", kQuery);
    QCOMPARE(queries.size(), 1);
    QCOMPARE(idsOf(queries.first()).size(), 10);
    QCOMPARE(_controller->statusFor(u"u3"_s), u"inMeeting"_s);
    // u4 was asked for but is missing from the answer, so it still reads as offline.
    QCOMPARE(_controller->statusFor(u"u4"_s), u"offline"_s);
    // A known user is not asked for again when watched.
    _controller->watch({u"u3"_s});
    // No query is pending, so the watch did not start a new wait for u3.
    QVERIFY(!_controller->isQueryPending());
}

void PresenceControllerTest::beatRefreshesKnownUsersAndMerges()
{
    _start();
    _statuses = {{u"a"_s, u"online"_s}, {u"b"_s, u"away"_s}};
    _controller->watch({u"a"_s, u"b"_s});
    _clock->advance(PresenceController::kQueryDelay);
    QTRY_COMPARE(_controller->statusFor(u"b"_s), u"away"_s);

    // The next answer is a 404 that still carries statuses, and leaves out "b": "a" changes, "b" keeps
    // its old status.
    _queryStatus = 404;
    _statuses = {{u"a"_s, u"dnd"_s}};
    // Created after the first answer has been taken in, so it counts only the changes from here
    // on.
    QSignalSpy changed(_controller.get(), &PresenceController::changed);
    // The beat comes after the interval, and the query it starts comes after the delay, so both
    // have to pass before the request is sent.
    _clock->advance(PresenceController::kHeartbeatInterval + PresenceController::kQueryDelay);
    QVERIFY(_member->server.waitForRequest("POST", kQuery, 2));
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(idsOf(_member->server.requests("POST", kQuery).last()), QStringList({u"a"_s, u"b"_s}));
    QCOMPARE(_controller->statusFor(u"a"_s), u"dnd"_s);
    QCOMPARE(_controller->statusFor(u"b"_s), u"away"_s);

    // A failed query changes nothing and tells nobody.
    _queryStatus = 500;
    _clock->advance(PresenceController::kHeartbeatInterval + PresenceController::kQueryDelay);
    QVERIFY(_member->server.waitForRequest("POST", kQuery, 3));
    // The request has arrived but its answer may not be handled yet. Without this pause the checks
    // below could pass before the failure had any chance to change something.
    QTest::qWait(30);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(_controller->statusFor(u"a"_s), u"dnd"_s);
}

void PresenceControllerTest::anEmptyCacheBeatsWithoutQuery()
{
    _start();
    // The same step as in the test above, but nobody has been watched. The beat is sent, and there
    // are no ids to ask for.
    _clock->advance(PresenceController::kHeartbeatInterval + PresenceController::kQueryDelay);
    QCOMPARE(_beats(2).size(), 2);
    QVERIFY(!_controller->isQueryPending());
    QTest::qWait(20);
    QCOMPARE(_member->server.requests("POST", kQuery).size(), 0);
}

void PresenceControllerTest::setManualNormalises_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // Only "away" and "dnd", written exactly so, are kept. Anything else in the table becomes
    // "auto", even "online", which is a status others can have but not one that can be chosen.
    QTest::newRow("away") << u"away"_s << u"away"_s;
    QTest::newRow("dnd") << u"dnd"_s << u"dnd"_s;
    QTest::newRow("empty") << QString() << u"auto"_s;
    QTest::newRow("other case") << u"Away"_s << u"auto"_s;
    QTest::newRow("online") << u"online"_s << u"auto"_s;
}

void PresenceControllerTest::setManualNormalises()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    _start();
    // The beat from the start has to be in first, so that the second one is known to come from
    // setManual.
    _beats(1);
    QSignalSpy changed(_controller.get(), &PresenceController::changed);
    bool done = false;
    // The lambda captures nothing, so the coroutine does not depend on the lambda object. Its
    // arguments are copied into the coroutine, and the shared pointer keeps the controller alive
    // until the post is finished.
    auto run = [](std::shared_ptr<PresenceController> c, QString s, bool* flag) -> QCoro::Task<> {
        co_await c->setManual(s);
        *flag = true;
    };
    // Runs as far as the first suspension and then returns, so the next checks see the state
    // before the server has answered. The flag must outlive the task, which the wait for done
    // ensures.
    spawn(run(_controller, given, &done));
    // Listeners hear of it before the server does.
    QCOMPARE(_controller->manual(), stored);
    QCOMPARE(changed.size(), 1);
    QTRY_VERIFY(done);
    QCOMPARE(_member->server.requests("POST", kStatus).first().json().toObject(),
             QJsonObject({{u"manualStatus"_s, stored}}));
    // After the post a beat follows at once with the new choice, without waiting for the interval.
    QCOMPARE(_beats(2).last(), u"active/"_s + stored);
}

void PresenceControllerTest::signedOutSendsNothing()
{
    _start(signedOutSession());
    _controller->watch({u"a"_s});
    AppLifecycle::instance().report(AppLifecycleState::paused);
    AppLifecycle::instance().report(AppLifecycleState::resumed);
    // Two whole intervals, so that a timer that was started despite the signed-out session would
    // have fired.
    _clock->advance(PresenceController::kHeartbeatInterval * 2);
    QTest::qWait(50);
    QCOMPARE(_member->server.requests("POST", kHeartbeat).size(), 0);
    QCOMPARE(_member->server.requests("POST", kQuery).size(), 0);
    // Choosing a status is still posted.
    waitTask(_controller->setManual(u"dnd"_s));
    // The status is posted, but the beat that follows it in a signed-in session is not sent.
    QCOMPARE(_member->server.requests("POST", kStatus).size(), 1);
    QCOMPARE(_member->server.requests("POST", kHeartbeat).size(), 0);
}

void PresenceControllerTest::signOutForgetsTheSession()
{
    _start();
    _statuses = {{u"a"_s, u"online"_s}};
    _controller->watch({u"a"_s});
    _clock->advance(PresenceController::kQueryDelay);
    QTRY_COMPARE(_controller->statusFor(u"a"_s), u"online"_s);
    waitTask(_controller->setManual(u"dnd"_s));
    // The clock is not moved after this, so the query for "b" is still waiting when the sign-out
    // happens.
    _controller->watch({u"b"_s});

    // Signing out has to clear three things, checked in turn: the chosen "dnd" goes back to
    // "auto", the known status of "a" is forgotten, and the waiting query for "b" is dropped.
    waitTask(_member->scope->read(authControllerProvider.notifier).signOut());
    QCOMPARE(_controller->manual(), u"auto"_s);
    QCOMPARE(_controller->statusFor(u"a"_s), u"offline"_s);
    QVERIFY(!_controller->isQueryPending());
}

QTEST_MAIN(PresenceControllerTest)
#include "tst_presence_controller.moc"
