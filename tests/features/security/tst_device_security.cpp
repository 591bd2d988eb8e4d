/*
 * Runs DeviceSecurity against a test server and checks which steps a check-in or a wipe takes, and
 * in what order. The Device fixture hands it callbacks, and the erase, the server's confirm route
 * and the sign-out all append to one list, so an order that spans client and server can be
 * compared as plain text. A check-in answered with a wipe request leads to the same chain that
 * wipeNow starts directly: erase, confirm, sign out. Delayed routes and a Deferred hold an
 * operation open, so that tests can overlap it with another or destroy the object midway.
 */
#include "features/security/device_security.h"

#include "core/diag/diag_log.h"
#include "core/errors/system_error_reporter.h"
#include "core/network/signalr/deferred.h"
#include "domain/auth_state.h"
#include "features/auth/session_harness.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Only "room" goes without a user. A guest gets the user as well as the guest fields, and any kind
// not named here, "member" included, is a plain signed-in user.
AuthState sessionOf(const QString& kind)
{
    AuthState s;
    if (kind == "signed out"_L1)
        return s;
    s.status = AuthStatus::authenticated;
    if (kind == "room"_L1) {
        s.isRoomDevice = true;
        s.roomProfileId = u"rp-1"_s;
    } else {
        s.user = UserSummary{.id = u"u-1"_s, .userName = u"sara"_s, .fullName = {}, .email = {}};
    }
    if (kind == "guest"_L1) {
        s.isGuest = true;
        s.guestMeetingId = u"m-1"_s;
    }
    return s;
}

// Device security over the test organisation server, recording the wipe's steps in the order they
// happen (the server's wipe confirmation included).
struct Device {
    SessionHarness h;
    // Read again at each session callback, so a test may change it after construction. An empty
    // optional reaches DeviceSecurity as a null pointer, which is not the same as a signed-out
    // AuthState.
    std::optional<AuthState> session = sessionOf(u"member"_s);
    QStringList steps;
    bool eraseFails = false;
    // When set, the erase waits for it.
    std::optional<Deferred<void>> eraseGate;
    // Declared last so that it is destroyed first, while the harness, session and steps its
    // callbacks reach through the fixture still exist.
    std::unique_ptr<DeviceSecurity> security;

    explicit Device(const QJsonObject& checkinAnswer = {{u"wipeRequested"_s, false}})
    {
        h.server->routeJson("POST", u"/api/devices/checkin"_s, checkinAnswer);
        // The step is noted by the handler itself, so "confirm" appears only when the request
        // really got through to the route.
        h.server->route("POST", u"/api/devices/wipe-confirm"_s, [this](const RecordedRequest&) {
            steps << u"confirm"_s;
            return TestResponse::empty(204);
        });
        security = std::make_unique<DeviceSecurity>(DeviceSecurityServices{
            .httpClient = [this] { return h.client(); },
            .session = [this]() -> const AuthState* { return session ? &*session : nullptr; },
            .eraseLocalData = [this] { return erase(this); },
            .signOut = [this]() -> QCoro::Task<> {
                steps << u"signOut"_s;
                co_return;
            },
        });
    }

    // A coroutine of its own, not the lambda's body: the lambda goes with the object under test, and a
    // coroutine lambda reads its captures from the lambda, also after it resumes.
    static QCoro::Task<> erase(Device* d)
    {
        // Noted on entry, before the gate and before any failure: a held or failing erase still
        // shows up in the steps.
        d->steps << u"erase"_s;
        if (d->eraseGate)
            co_await *d->eraseGate;
        if (d->eraseFails)
            throw std::runtime_error("the offline folder is in use");
    }

    int checkins() const { return h.server->requests("POST", u"/api/devices/checkin"_s).size(); }
    bool settle(int expectedSteps)
    {
        // The last step is noted before its coroutine has ended, hence the wait for busy() as
        // well. The count is a lower bound, so callers compare the whole list afterwards to catch
        // extra steps.
        return QTest::qWaitFor([&] { return steps.size() >= expectedSteps && !security->busy(); }, 5000);
    }
};

} // namespace

// Check-in, remote wipe and the order of a wipe's steps, against the test organisation server.
class DeviceSecurityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkinBySession_data();
    void checkinBySession();
    void checkinAnswers_data();
    void checkinAnswers();
    void unconfirmedWipeStillErasesAndSignsOut();
    void failedEraseIsReportedNotConfirmed();
    void wipeWaitsForRunningCheckin();
    void wipeWaitsForRunningWipe();
    void secondCheckinIsDropped();
    void goingAwayDuringARequestIsSafe_data();
    void goingAwayDuringARequestIsSafe();
};

void DeviceSecurityTest::checkinBySession_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<bool>("sent");
    QTest::newRow("member") << u"member"_s << false << true;
    QTest::newRow("member returning to the foreground") << u"member"_s << true << true;
    QTest::newRow("room display") << u"room"_s << false << true;
    // A guest is authenticated and has a user id like the member above; only the guest fields keep
    // the check-in from being sent.
    QTest::newRow("guest") << u"guest"_s << false << false;
    QTest::newRow("signed out") << u"signed out"_s << false << false;
    // The null text becomes an empty optional in the test, that is, no session state at all yet.
    QTest::newRow("still restoring") << QString() << false << false;
}

void DeviceSecurityTest::checkinBySession()
{
    QFETCH(QString, kind);
    QFETCH(bool, sync);
    QFETCH(bool, sent);
    Device d;
    d.session = kind.isEmpty() ? std::nullopt : std::optional<AuthState>(sessionOf(kind));
    waitTask(d.security->checkin(sync));
    QCOMPARE(d.checkins(), sent ? 1 : 0);
    // Busy must be cleared on the path that sends nothing too, since a check-in made while busy is
    // dropped.
    QVERIFY(!d.security->busy());
    if (!sent)
        return;
    const RecordedRequest r = d.h.server->lastRequest("POST", u"/api/devices/checkin"_s);
    // Compares the whole object, so an extra field in the body fails as much as a missing one.
    QCOMPARE(r.json().toObject(),
             (QJsonObject{{u"platform"_s, u"windows"_s}, {u"appVersion"_s, u"1.0.0"_s}, {u"sync"_s, sync}}));
    QVERIFY(d.steps.isEmpty());
}

void DeviceSecurityTest::checkinAnswers_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("steps");
    const QStringList wipe{u"erase"_s, u"confirm"_s, u"signOut"_s};
    const QJsonObject requested{{u"wipeRequested"_s, true}};
    QTest::newRow("wipe requested") << requested << 200 << wipe;
    QTest::newRow("wipe requested 202") << requested << 202 << wipe;
    // An error page is no command: nothing is erased on it.
    QTest::newRow("404 is no request") << requested << 404 << QStringList();
    // Only the JSON boolean true starts a wipe. Neither the text "true" nor the number 1 is
    // converted, so a loosely typed answer erases nothing.
    QTest::newRow("text true is no request")
        << QJsonObject{{u"wipeRequested"_s, u"true"_s}} << 200 << QStringList();
    QTest::newRow("one is no request") << QJsonObject{{u"wipeRequested"_s, 1}} << 200 << QStringList();
    QTest::newRow("not requested") << QJsonObject{{u"wipeRequested"_s, false}} << 200 << QStringList();
    QTest::newRow("no key") << QJsonObject{} << 200 << QStringList();
}

void DeviceSecurityTest::checkinAnswers()
{
    QFETCH(QJsonObject, answer);
    QFETCH(int, status);
    QFETCH(QStringList, steps);
    Device d(answer);
    // Routed again because the constructor passes no status. This later route has to win, or the
    // 404 row would be answered as a normal wipe request.
    d.h.server->routeJson("POST", u"/api/devices/checkin"_s, answer, status);
    waitTask(d.security->checkin());
    QCOMPARE(d.steps, steps);
    QVERIFY(!d.security->busy());
}

void DeviceSecurityTest::unconfirmedWipeStillErasesAndSignsOut()
{
    Device d;
    // The fault answers in place of the route's handler: the request is counted by the server, but
    // "confirm" never enters the steps.
    d.h.server->setFault("POST", u"/api/devices/wipe-confirm"_s, RouteFault::withStatus(503));
    waitTask(d.security->wipeNow());
    QCOMPARE(d.steps, (QStringList{u"erase"_s, u"signOut"_s}));
    QCOMPARE(d.h.server->requests("POST", u"/api/devices/wipe-confirm"_s).size(), 1);
    QVERIFY(!d.security->busy());

    // A check-in that cannot reach the server erases nothing and fails no one.
    Device offline;
    // Taken while the server still exists; afterwards the client is pointed at an address where it
    // no longer answers.
    const QUrl gone = offline.h.server->baseUrl();
    offline.h.server.reset();
    // Replaced because the fixture's own client callback calls h.client() without an address, and
    // the server is gone by now.
    offline.security = std::make_unique<DeviceSecurity>(DeviceSecurityServices{
        .httpClient = [&] { return offline.h.client(gone); },
        .session = [&]() -> const AuthState* { return &*offline.session; },
        .eraseLocalData = []() -> QCoro::Task<> { co_return; },
        .signOut = []() -> QCoro::Task<> { co_return; },
    });
    waitTask(offline.security->checkin());
    QVERIFY(!offline.security->busy());
}

void DeviceSecurityTest::failedEraseIsReportedNotConfirmed()
{
    Device d;
    d.eraseFails = true;
    // The reporter is shared by the whole process, so the test counts from here instead of
    // expecting exactly one. The log is cleared for the same reason: an older entry could satisfy
    // the search below.
    const int reportsBefore = SystemErrorReporter::instance().reportsMade();
    DiagLog::instance().clear();
    waitTask(d.security->wipeNow());
    // With nothing erased there is nothing to confirm, yet the user is still signed out.
    QCOMPARE(d.steps, (QStringList{u"erase"_s, u"signOut"_s}));
    QVERIFY(d.h.server->requests("POST", u"/api/devices/wipe-confirm"_s).isEmpty());
    QTRY_COMPARE(SystemErrorReporter::instance().reportsMade(), reportsBefore + 1);
    const QString log = DiagLog::instance().dump();
    QVERIFY2(log.contains("[deviceSecurity]"_L1) && log.contains("wipe.FAIL"_L1) &&
                 log.contains("the offline folder is in use"_L1),
             qPrintable(log));
}

void DeviceSecurityTest::wipeWaitsForRunningCheckin()
{
    Device d;
    d.h.server->setFault("POST", u"/api/devices/checkin"_s,
                         RouteFault::delayed(std::chrono::milliseconds(300)));
    auto checkin = d.security->checkin();
    // Makes sure the check-in is really out before the wipe is asked for; the 300 ms delay keeps
    // it open meanwhile.
    QVERIFY(d.h.server->waitForRequest("POST", u"/api/devices/checkin"_s));
    QVERIFY(d.security->busy());

    // The task ends at once with no step taken: a wipe asked for while busy is only queued and
    // runs after the check-in.
    waitTask(d.security->wipeNow());
    QVERIFY(d.security->wipeQueued());
    QVERIFY(d.steps.isEmpty());

    QVERIFY(d.settle(3));
    QCOMPARE(d.steps, (QStringList{u"erase"_s, u"confirm"_s, u"signOut"_s}));
    QVERIFY(!d.security->wipeQueued());
}

void DeviceSecurityTest::wipeWaitsForRunningWipe()
{
    Device d;
    d.eraseGate = Deferred<void>();
    auto first = d.security->wipeNow();
    // Checked without waiting, so the erase must start inside the call to wipeNow, before its
    // first suspension.
    QCOMPARE(d.steps, QStringList{u"erase"_s});
    waitTask(d.security->wipeNow());
    QVERIFY(d.security->wipeQueued());

    // The gate is taken out of the fixture before it is resolved. The first erase resumes through
    // the copy, and the queued wipe's erase finds no gate to wait for.
    const Deferred<void> gate = *d.eraseGate;
    d.eraseGate.reset();
    gate.resolve();
    // Two full wipes of three steps: the queued one is not merged into the one already running.
    QVERIFY(d.settle(6));
    QCOMPARE(d.steps,
             (QStringList{u"erase"_s, u"confirm"_s, u"signOut"_s, u"erase"_s, u"confirm"_s, u"signOut"_s}));
}

void DeviceSecurityTest::secondCheckinIsDropped()
{
    Device d;
    d.h.server->setFault("POST", u"/api/devices/checkin"_s,
                         RouteFault::delayed(std::chrono::milliseconds(200)));
    auto first = d.security->checkin();
    waitTask(d.security->checkin(true));
    QTRY_VERIFY(!d.security->busy());
    QCOMPARE(d.checkins(), 1);
    // The dropped call asked for sync true, so false here shows that the one request sent was the
    // first.
    QCOMPARE(d.h.server->lastRequest("POST", u"/api/devices/checkin"_s).json().toObject().value("sync"_L1),
             false);
}

void DeviceSecurityTest::goingAwayDuringARequestIsSafe_data()
{
    QTest::addColumn<bool>("wipe");
    QTest::newRow("check-in answer pending") << false;
    QTest::newRow("erase under way") << true;
}

// Sign-out or closing the application can end the object while a request or an erase is out: what
// comes back afterwards touches nothing of it, and nothing more is sent for it.
void DeviceSecurityTest::goingAwayDuringARequestIsSafe()
{
    QFETCH(bool, wipe);
    Device d(QJsonObject{{u"wipeRequested"_s, wipe}});
    d.h.server->setFault("POST", u"/api/devices/checkin"_s,
                         RouteFault::delayed(std::chrono::milliseconds(150)));
    // Set before the check-in starts, because its answer leads straight into the erase.
    if (wipe)
        d.eraseGate = Deferred<void>();
    auto running = d.security->checkin();
    QVERIFY(d.h.server->waitForRequest("POST", u"/api/devices/checkin"_s));
    if (wipe) {
        QTRY_COMPARE(d.steps, QStringList{u"erase"_s});
        // Destroyed while the erase is suspended at the gate. Resolving it afterwards resumes an
        // erase whose owner is gone, and neither the confirmation nor the sign-out may follow.
        d.security.reset();
        const Deferred<void> gate = *d.eraseGate;
        d.eraseGate.reset();
        gate.resolve();
    } else {
        d.security.reset();
    }
    // Twice the route's 150 ms delay, so the late answer has time to arrive before its lack of
    // effect is checked.
    QTest::qWait(300);
    QCOMPARE(d.h.server->requests("POST", u"/api/devices/wipe-confirm"_s).size(), 0);
    QVERIFY(!d.steps.contains(u"signOut"_s));
}

QTEST_GUILESS_MAIN(DeviceSecurityTest)
#include "tst_device_security.moc"
