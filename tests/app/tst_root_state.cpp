/*
 * Runs the whole application against a test server and checks that pages, background services and
 * the idle time-out follow the session. An App prepares server answers and preferences, start()
 * creates the application with recording services in place of the real ones, and tests then sign
 * in, tap or let time pass. Session steps run asynchronously, so tests wait on location() and
 * settled() before they look at results. The recorded calls share one list, which makes their
 * order across services checkable. The time-out runs on a manual clock moved by advance(), while
 * keyring and network work takes real time and is polled with generous bounds.
 */
#include "app/home/home_shell.h"
#include "app/idle_watch.h"
#include "app/session_timeout_dialog.h"
#include "app/vesk_mobile_app.h"
#include "core/config/api_base_url_provider.h"
#include "core/device/device_identity_provider.h"
#include "core/diag/diag_log.h"
#include "core/network/http/http_cache_store_provider.h"
#include "core/network/http/http_client.h"
#include "core/notifications/local_notifications.h"
#include "core/platform/preference_store.h"
#include "core/state/providers.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/clock.h"
#include "core/util/screen_tracker.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/placeholder_page.h"
#include "features/auth/auth_providers.h"
#include "features/auth/session_harness.h"
#include "features/auth/ui/biometric_gate.h"
#include "features/auth/ui/login_screen.h"
#include "features/calling/ui/call_screen.h"
#include "features/calls/busy_screens.h"
#include "features/calls/calls_providers.h"
#include "features/live_workspace/ui/guest_meeting_shell.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/ui/conversation_screen.h"
#include "features/notifications/notifications_providers.h"
#include "features/notifications/ui/notifications_screen.h"
#include "features/rooms/ui/room_lobby_screen.h"
#include "features/security/security_providers.h"
#include "features/splash/ui/splash_screen.h"
#include "features/workspaces/ui/workspace_select_screen.h"
#include "router/app_router.h"
#include "router/router_view.h"
#include "session/dio_provider.h"
#include "session/offline_controller_provider.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "session/session_clock_provider.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
namespace k = quorvel::secure_keys;

namespace {

// The services the root state starts and stops, recording what it asks of them in one list.
struct Recorder {
    // Tests clear this just before the step they examine, so that calls made during start-up don't
    // mix in.
    QStringList calls;
};

class RecordingPushWatcher : public PushWatcher {
public:
    explicit RecordingPushWatcher(Recorder& r) : _r(r) {}
    void start() override { _r.calls << u"push.start"_s; }
    void stop() override { _r.calls << u"push.stop"_s; }

private:
    // Refers to the App's recorder, which has to outlive the service; App declares it ahead of the
    // application for that reason.
    Recorder& _r;
};

class RecordingCallService : public CallService {
public:
    explicit RecordingCallService(Recorder& r) : _r(r) {}
    QCoro::Task<> ensureConnected() override
    {
        _r.calls << u"call.connect"_s;
        co_return;
    }
    void disconnect() override { _r.calls << u"call.disconnect"_s; }
    QCoro::Task<> accept(QString callId) override
    {
        // The id follows a single space, so accepting c-9 is recorded as "call.accept c-9", the
        // form the tap tests compare with.
        _r.calls << u"call.accept "_s + callId;
        co_return;
    }
    QCoro::Task<> decline(QString callId) override
    {
        _r.calls << u"call.decline "_s + callId;
        co_return;
    }

private:
    Recorder& _r;
};

class RecordingMessagingWatcher : public MessagingWatcher {
public:
    explicit RecordingMessagingWatcher(Recorder& r) : _r(r) {}
    void start() override { _r.calls << u"messaging.start"_s; }
    void stop() override { _r.calls << u"messaging.stop"_s; }

private:
    Recorder& _r;
};

// The offline store's side of the controller; opening can be held back to make a slow sign-in step.
class RecordingSyncEngine : public OfflineBackend {
public:
    explicit RecordingSyncEngine(Recorder& r) : _r(r) {}
    // Empty by default, and open() then finishes at once. When filled, open() stays suspended
    // until the test resolves it.
    std::optional<Deferred<void>> holdOpen;

    QCoro::Task<> open(QString serverAddress, QString userKey) override
    {
        // Recorded before the wait, so a test can see that opening has begun while it is still
        // held back.
        _r.calls << u"offline.open %1 %2"_s.arg(serverAddress, userKey);
        if (holdOpen)
            co_await *holdOpen;
    }
    QCoro::Task<Counts> counts() override { co_return Counts{}; }
    // Reports a reached server with nothing sent and records nothing, so the expected call lists
    // don't have to allow for syncs.
    QCoro::Task<SyncOutcome> sync(std::shared_ptr<HttpClient>, std::function<bool()>) override
    {
        co_return SyncOutcome{.reached = true, .conflicts = 0, .failed = 0, .sent = 0, .cancelled = false};
    }
    QCoro::Task<> purgeExpired(int days) override
    {
        _r.calls << u"offline.purge %1"_s.arg(days);
        co_return;
    }
    QCoro::Task<> wipe() override
    {
        // Recorded although no test expects it: a wipe at the wrong moment breaks the exact list
        // comparisons.
        _r.calls << u"offline.wipe"_s;
        co_return;
    }

private:
    Recorder& _r;
};

// The token and user match what storeMember() writes, so a signed-in and a restored session belong
// to the same person.
QJsonObject memberAnswer(const QString& email = u"sara@northwind.example"_s)
{
    return {{u"status"_s, u"Success"_s},
            {u"accessToken"_s, u"tok-member-1"_s},
            {u"expiresInSeconds"_s, 3600},
            {u"user"_s, QJsonObject{{u"id"_s, u"u-1"_s},
                                    {u"userName"_s, u"sara"_s},
                                    {u"fullName"_s, u"Sara Al-Mansoori"_s},
                                    {u"email"_s, email}}}};
}

// The whole application over the test organisation server, the real keyring and a test clock, with
// recording stand-ins for the background services.
struct App {
    SessionHarness h{SessionHarness::Keyring::real};
    // Handed to the application as a plain pointer, so it is declared before the application and
    // destroyed after it.
    ManualClock clock;
    Recorder recorder;
    std::shared_ptr<RecordingSyncEngine> engine = std::make_shared<RecordingSyncEngine>(recorder);
    QTemporaryDir folder;
    std::shared_ptr<PreferenceStore> preferences;
    std::unique_ptr<VeskMobileApp> app;

    // Only prepares; the application is created in start(). In between, a test can store a
    // session, replace a server answer or hold the offline store back.
    App()
    {
        // One minute sets the numbers in the idle tests: a warning after 30 seconds, then 30
        // seconds of grace, so the session ends at 60.
        h.server->routeJson("GET", u"/api/general-settings"_s,
                            QJsonObject{{u"mobileSessionTimeoutMinutes"_s, 1}});
        // The seven days come back in the recorder as "offline.purge 7", which shows that the
        // setting reached the store.
        h.server->routeJson(
            "GET", u"/api/security-settings"_s,
            QJsonObject{{u"autoDeleteOfflineDataEnabled"_s, true}, {u"autoDeleteOfflineDataDays"_s, 7}});
        h.server->routeJson("POST", u"/api/devices/checkin"_s, QJsonObject{{u"wipeRequested"_s, false}});
        h.server->routeJson("POST", u"/api/account/login"_s, memberAnswer());
        preferences = std::make_shared<PreferenceStore>(folder.filePath(u"prefs.ini"_s));
        // Saved before start(), so the first HTTP client already points at the test server.
        preferences->setString(u"api_base_url"_s, server());
        // The tracker and the log belong to the process. Without a reset, a screen or an idle line
        // left by an earlier test could satisfy a wait in this one.
        ScreenTracker::reset();
        DiagLog::instance().clear();
    }

    ~App()
    {
        // A check-in still waiting for its answer must not outlive the application it reports for.
        if (app) {
            const std::shared_ptr<DeviceSecurity> security = scope().read(deviceSecurityProvider);
            // At most 500 turns of 10 ms, about five seconds, so a check-in that gets no answer
            // delays the end of the test but can't hang it.
            for (int turns = 0; security->busy() && turns < 500; ++turns)
                QTest::qWait(10);
        }
        app.reset();
        // Screens closed with the application may be waiting for deferred deletion; running it
        // here keeps them out of the process-wide busy count that the next test sees.
        busyScreensSettle();
    }

    QString server() const { return h.server->baseUrl().toString(); }

    void start()
    {
        Recorder& r = recorder;
        app.reset(VeskMobileApp::create(
            preferences,
            {
                secureStoreProvider.overrideWithValue(h.store),
                deviceIdentityProvider.overrideWithValue(h.identity),
                httpCacheStoreProvider.overrideWithValue(h.cache),
                sessionClockProvider.overrideWithValue(&clock),
                pushWatcherProvider.overrideWithValue(std::make_shared<RecordingPushWatcher>(r)),
                callServiceProvider.overrideWithValue(std::make_shared<RecordingCallService>(r)),
                messagingWatcherProvider.overrideWithValue(std::make_shared<RecordingMessagingWatcher>(r)),
            }));
        // Put in place before a test signs in or lets the event loop run, so that the signed-in
        // step opens the recording store.
        offline().setBackend(engine);
        app->resize(900, 700);
        app->show();
    }

    // Has to be called before start(), because the stored session is read as the application
    // starts.
    void storeMember()
    {
        h.put(k::kAccessToken, u"tok-member-1"_s);
        h.put(k::kUserId, u"u-1"_s);
        h.put(k::kUserName, u"sara"_s);
        h.put(k::kFullName, u"Sara Al-Mansoori"_s);
        h.put(k::kEmail, u"sara@northwind.example"_s);
    }

    // This and the accessors below that go through the application need start() first; until then
    // the pointer is null.
    ProviderScope& scope() { return app->scope(); }
    AuthController& auth() { return scope().read(authControllerProvider.notifier); }
    OfflineController& offline() { return scope().read(offlineControllerProvider.notifier).controller(); }
    QString location() { return scope().read(routerProvider)->location(); }
    QWidget* page() { return app->navigator()->routePage(); }
    // True once no session step is running. Tests wait for it before checking what a sign-in or
    // sign-out left behind.
    bool settled() { return app->sessionStepsRunning() == 0; }
    // Null while no warning is open, so it serves both as a check and as a wait condition.
    SessionTimeoutDialog* warning() { return app->findChild<SessionTimeoutDialog*>(); }
    QStringList idleLines()
    {
        QStringList out;
        for (const QString& line : DiagLog::instance().lines()) {
            // The tag is six characters long; adding eight to its position also skips the two
            // characters after it, and trimming removes what space is left. Double spaces inside
            // the text stay, so expected lines have to contain them too.
            if (line.contains(u"[idle]"_s))
                out << line.mid(line.indexOf(u"[idle]"_s) + 8).trimmed();
        }
        return out;
    }
    // Compares whole lines, and looks at everything logged since the App was constructed, not just
    // at the last step.
    bool hasIdleLine(const QString& line) { return idleLines().contains(line); }

    // Moves the test clock in small steps, letting the event loop run between them.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        // Runs what the new time has queued. Effects that need further turns of the loop are
        // waited for with QTRY by the caller.
        QCoreApplication::processEvents();
    }

    static void busyScreensSettle()
    {
        // Deferred deletions normally wait for the event loop; sending them explicitly runs them
        // now. Several rounds allow for a destructor that schedules another deletion, which is
        // then picked up by the next round.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A member restored at start, once the session steps and the settings have armed the time-out.
    void startRestoredMember()
    {
        storeMember();
        start();
        // Bounds on real work (keyring, server, settings) on a busy machine, not intervals of the
        // design: the waits end as soon as the state is reached.
        constexpr int kStartupBoundMs = 60'000;
        QTRY_COMPARE_WITH_TIMEOUT(location(), u"/"_s, kStartupBoundMs);
        // "loaded=true" marks the arming done with the server's settings. An earlier arming would
        // not match, and the minute would then start again in the middle of a test.
        QTRY_VERIFY_WITH_TIMEOUT(
            hasIdleLine(u"arm  minutes=1 warnIn=30s grace=30s loaded=true"_s) && settled(), kStartupBoundMs);
        // The last arming starts the minute from here.
        app->idleWatch().restartIdleWatch();
    }
};

} // namespace

// The root state over the test organisation server, the real keyring and a test clock: the router's
// way from the splash page to each session's entry page, the background services following the
// session, a 401 ending it, notification taps, and the idle time-out.
class RootStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void routerGoesFromSplashToSignIn()
    {
        App a;
        a.start();
        // The stored session is still being read: the splash page shows.
        QCOMPARE(a.location(), u"/splash"_s);
        QVERIFY(qobject_cast<SplashScreen*>(a.page()));
        QVERIFY(qobject_cast<SplashScreen*>(a.page())->hasIcon());
        // Nothing was put into the keyring, so reading it ends in a signed-out session.
        QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
        QVERIFY(qobject_cast<LoginScreen*>(a.page()));
        QCOMPARE(ScreenTracker::current(), u"/login"_s);
        QCOMPARE(a.app->window()->windowTitle(), u"Quorvel"_s);
    }

    void landsOnTheSessionsEntryPage_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("location");
        // A fresh sign-in first goes to the choice of workspace, whereas the restored member in
        // the next row goes straight home.
        QTest::newRow("fresh password sign-in") << u"password"_s << u"/welcome"_s;
        QTest::newRow("restored member") << u"restored"_s << u"/"_s;
        QTest::newRow("guest") << u"guest"_s << u"/guest-meeting"_s;
        QTest::newRow("room display") << u"room"_s << u"/room"_s;
    }

    void landsOnTheSessionsEntryPage()
    {
        QFETCH(QString, way);
        QFETCH(QString, location);
        App a;
        a.h.server->routeJson("POST", u"/api/account/guest-login"_s,
                              QJsonObject{{u"accessToken"_s, u"tok-guest"_s},
                                          {u"meetingId"_s, u"m-42"_s},
                                          {u"email"_s, u"guest@partner.example"_s},
                                          {u"name"_s, u"Omar"_s}});
        // The restored way differs only in having a session in the keyring before the start; the
        // other three wait for the sign-in page and then sign in.
        if (way == u"restored"_s)
            a.storeMember();
        a.start();
        if (way != u"restored"_s) {
            QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
            if (way == u"password"_s) {
                QVERIFY(waitTask(a.auth().signIn(u"sara"_s, u"pw"_s)).isSuccess());
            } else if (way == u"guest"_s) {
                QVERIFY(waitTask(a.auth().signInAsGuest(u"guest@partner.example"_s, u"123"_s, u"456"_s))
                            .isSuccess());
            } else {
                // The pairing result is built here and handed over directly, so no pairing answer
                // is needed on the server.
                waitTask(a.auth().signInAsRoom(RoomPairResult::fromJson(
                    QJsonObject{{u"accessToken"_s, u"tok-room"_s},
                                {u"room"_s, QJsonObject{{u"roomProfileId"_s, u"rp-1"_s},
                                                        {u"roomName"_s, u"Board room"_s}}}})));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(a.location(), location, 10000);
        QCOMPARE(ScreenTracker::current(), location);
        // The home page is a gate with the shell inside it, so both are looked for; the location
        // alone wouldn't show that the shell was built.
        if (location == u"/"_s)
            QVERIFY(qobject_cast<BiometricGate*>(a.page()) && a.page()->findChild<HomeShell*>());
        else if (location == u"/welcome"_s)
            QVERIFY(qobject_cast<WorkspaceSelectScreen*>(a.page()));
        else if (auto* guest = qobject_cast<GuestMeetingShell*>(a.page())) {
            // The guest lands in the meeting; its first join settles before the test ends.
            QVERIFY(guest->workspace());
            QTRY_VERIFY_WITH_TIMEOUT(!guest->workspace()->controller()->state().refreshing &&
                                         guest->workspace()->controller()->phase() !=
                                             LiveWorkspacePhase::loading,
                                     10000);
        } else
            QVERIFY(qobject_cast<RoomLobbyScreen*>(a.page()));
    }

    void unauthorisedRequestReturnsToSignIn()
    {
        App a;
        // Only this route checks the token, so the shell's own reads stay out of the way.
        const QString guarded = u"/api/account/devices"_s;
        a.h.server->routeJson("GET", guarded, QJsonArray{}, 200, TestOrgServer::Auth::Bearer);
        a.startRestoredMember();
        // The token stops being accepted while the member works in the shell.
        a.h.server->setAcceptedTokens({u"another-token"_s});
        // The spaces are there on purpose: the header below is expected to carry the trimmed
        // "c-7".
        a.scope().read(selectedCompanyProvider.notifier).set(u" c-7 "_s);

        // An ordinary request through the shared client. The test doesn't sign out itself, so the
        // return to the sign-in page has to come from the 401.
        const HttpResponse answer = waitTask(a.scope().read(dioProvider)->get(guarded));
        QCOMPARE(answer.status, 401);
        const RecordedRequest sent = a.h.server->lastRequest("GET", guarded);
        QCOMPARE(sent.bearerToken(), u"tok-member-1"_s);
        // The headers are read from the request that was refused, while the session still existed
        // and the home page was showing.
        QCOMPARE(sent.header("X-Company-Id"), "c-7");
        QCOMPARE(sent.header("X-Client-Screen"), "/");

        QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
        QCOMPARE(a.h.stored(k::kAccessToken), std::nullopt);
        QCOMPARE(a.h.stored(k::kUserName), std::nullopt);
        // Closing the store and stopping the idle watch belong to steps that may still run after
        // the page has changed.
        QTRY_VERIFY(a.settled());
        QVERIFY(!a.offline().isConfigured());
        QVERIFY(!a.app->idleWatch().isArmed());
    }

    void newServerAddressMakesANewClient()
    {
        App a;
        a.start();
        QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
        // Holding the first client keeps it alive, so the second can't be allocated at the same
        // address and the comparison below stays meaningful.
        const std::shared_ptr<HttpClient> first = a.scope().read(dioProvider);
        QCOMPARE(first->baseUrl(), a.h.server->baseUrl());
        TestOrgServer other;
        // The two extra slashes have to be dropped, as the new client's address is compared with
        // the plain one.
        waitTask(
            a.scope().read(apiBaseUrlProvider.notifier).setBaseUrl(other.baseUrl().toString() + u"//"_s));
        // The signed-out step clears the company: let the steps that the start and the new address
        // queued run before choosing one.
        QTRY_VERIFY(a.settled());
        const std::shared_ptr<HttpClient> second = a.scope().read(dioProvider);
        QVERIFY(second != first);
        QCOMPARE(second->baseUrl(), other.baseUrl());
        other.routeJson("GET", u"/api/ping"_s, QJsonObject{});
        a.scope().read(selectedCompanyProvider.notifier).set(u"c-2"_s);
        // The request goes through the second client and is then looked up on the second server,
        // which shows that both the address and the company header follow.
        QCOMPARE(waitTask(second->get(u"/api/ping"_s)).status, 200);
        QCOMPARE(other.lastRequest("GET", u"/api/ping"_s).header("X-Company-Id"), "c-2");
        // Blank clears the selection: no header at all.
        a.scope().read(selectedCompanyProvider.notifier).set(u"   "_s);
        QCOMPARE(waitTask(second->get(u"/api/ping"_s)).status, 200);
        QVERIFY(!other.lastRequest("GET", u"/api/ping"_s).hasHeader("X-Company-Id"));
    }

    void sessionStepsStartAndStopTheServices_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("userKey");
        QTest::newRow("user with an e-mail") << u"sara@northwind.example"_s << u"sara@northwind.example"_s;
        // With no e-mail to name the offline store by, the user name takes its place.
        QTest::newRow("user without an e-mail") << QString() << u"sara"_s;
    }

    void sessionStepsStartAndStopTheServices()
    {
        QFETCH(QString, email);
        QFETCH(QString, userKey);
        App a;
        // Registered again before the start to replace the constructor's answer with this row's
        // e-mail.
        a.h.server->routeJson("POST", u"/api/account/login"_s, memberAnswer(email));
        a.start();
        QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
        QTRY_VERIFY(a.settled());
        // Loading and then signed out: the services that never started are stopped, and nothing starts.
        // Whether the short loading step is seen on its own (a second stop) depends on how fast the saved
        // session is read.
        const QStringList stopped{u"push.stop"_s, u"call.disconnect"_s, u"messaging.stop"_s};
        QVERIFY2(a.recorder.calls == stopped || a.recorder.calls == stopped + stopped,
                 qPrintable(a.recorder.calls.join(u", "_s)));

        a.recorder.calls.clear();
        // Counted before the sign-in, because the start may already have read the settings and
        // only an increase proves a new read.
        const qsizetype settingsReads = a.h.server->requests("GET", u"/api/general-settings"_s).size();
        QVERIFY(waitTask(a.auth().signIn(u"sara"_s, u"pw"_s)).isSuccess());
        // Waits for the fifth call and then compares the order: push, calls and messaging start
        // first, then the store opens, and the purge comes last because it needs an open store.
        QTRY_COMPARE_WITH_TIMEOUT(a.recorder.calls.size(), 5, 10000);
        QCOMPARE(a.recorder.calls,
                 (QStringList{u"push.start"_s, u"call.connect"_s, u"messaging.start"_s,
                              u"offline.open %1 %2"_s.arg(a.server(), userKey), u"offline.purge 7"_s}));
        QVERIFY(a.offline().isConfigured());
        QVERIFY(a.h.server->waitForRequest("POST", u"/api/devices/checkin"_s));
        // The settings are read again for the new session.
        QTRY_VERIFY(a.h.server->requests("GET", u"/api/general-settings"_s).size() > settingsReads);
        QTRY_VERIFY(a.settled());
        QVERIFY(a.app->idleWatch().isArmed());

        // Both selections are filled so that finding them empty after the sign-out means
        // something.
        a.scope().read(selectedWorkspaceProvider.notifier).set(u"Board"_s);
        a.scope().read(selectedCompanyProvider.notifier).set(u"co-1"_s);
        a.recorder.calls.clear();
        waitTask(a.auth().signOut());
        // Exactly the three stops: no offline.wipe is among them, so an ordinary sign-out closes
        // the store without wiping it.
        QTRY_COMPARE(a.recorder.calls, stopped);
        // The next session, whoever's it is, sends no company of this one.
        QCOMPARE(a.scope().read(selectedCompanyProvider), std::nullopt);
        QCOMPARE(a.scope().read(selectedWorkspaceProvider), QString());
        QVERIFY(!a.offline().isConfigured());
        QVERIFY(!a.app->idleWatch().isArmed());
        QTRY_COMPARE(a.location(), u"/login"_s);
    }

    void slowSignedInStepFinishingAfterSignOutDoesNothing()
    {
        App a;
        // Set before the start, so the signed-in step finds it whenever it reaches open().
        a.engine->holdOpen.emplace();
        a.start();
        QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
        QTRY_VERIFY(a.settled());
        a.recorder.calls.clear();

        QVERIFY(waitTask(a.auth().signIn(u"sara"_s, u"pw"_s)).isSuccess());
        QTRY_VERIFY(a.recorder.calls.contains(u"offline.open %1 sara@northwind.example"_s.arg(a.server())));
        // The one running step is the signed-in step, suspended inside open(). This confirms that
        // the sign-out below really overlaps with it.
        QCOMPARE(a.app->sessionStepsRunning(), 1);
        waitTask(a.auth().signOut());
        // The stops come through although the earlier step is still suspended, so a slow store
        // doesn't delay the end of a session.
        QTRY_VERIFY(a.recorder.calls.endsWith(u"messaging.stop"_s));

        // The store finishes opening only now, after the session ended.
        a.engine->holdOpen->resolve();
        // The resumed step has to notice that its session is over and finish without purging,
        // configuring the store or arming the idle watch, which the checks below look at one by
        // one.
        QTRY_VERIFY(a.settled());
        QVERIFY(!a.offline().isConfigured());
        QVERIFY(!a.recorder.calls.contains(u"offline.purge 7"_s));
        QVERIFY(!a.app->idleWatch().isArmed());
        QCOMPARE(a.location(), u"/login"_s);
    }

    // An empty call or screen means that none is expected. An empty action is a tap on the
    // notification itself and not on one of its buttons.
    void notificationTaps_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("screen");
        QTest::newRow("declined call") << uR"({"type":"call","callId":"c-9"})"_s << u"call_decline"_s
                                       << u"call.decline c-9"_s << QString();
        // A plain tap on a call notification accepts the call and opens its screen; the decline
        // row above reaches the service without opening a page.
        QTest::newRow("accepted call") << uR"({"type":"call","callId":"c-9","caller":"Omar","video":true})"_s
                                       << QString() << u"call.accept c-9"_s << u"callScreen"_s;
        QTest::newRow("call without id") << uR"({"type":"call"})"_s << QString() << QString() << QString();
        QTest::newRow("chat") << uR"({"type":"chat","threadId":"t-1","title":"Board"})"_s << QString()
                              << QString() << u"conversationScreen"_s;
        QTest::newRow("chat without thread")
            << uR"({"type":"chat"})"_s << QString() << QString() << QString();
        // Types without a page of their own lead to the notifications list.
        QTest::newRow("anything else")
            << uR"({"type":"meeting","id":"m-1"})"_s << QString() << QString() << u"notificationsScreen"_s;
        QTest::newRow("not JSON") << u"hello"_s << QString() << QString() << QString();
    }

    void notificationTaps()
    {
        QFETCH(QString, payload);
        QFETCH(QString, action);
        QFETCH(QString, call);
        QFETCH(QString, screen);
        App a;
        // A signed-in member is needed, since taps without a session are dropped, as the next test
        // shows.
        a.startRestoredMember();
        a.recorder.calls.clear();
        LocalNotifications::instance().deliverTap(payload, action);
        // Several rows expect nothing to happen, which can only be checked after giving a wrong
        // reaction time to show.
        QTest::qWait(50);
        QCOMPARE(a.recorder.calls, call.isEmpty() ? QStringList() : QStringList{call});
        QWidget* top = a.app->navigator()->top();
        if (screen.isEmpty()) {
            // The page under the pushed ones is always there, so it is the push count that shows
            // nothing was opened.
            QCOMPARE(a.app->navigator()->pushedCount(), 0);
            return;
        }
        QCOMPARE(top->objectName(), screen);
        // This cast and the one below give null for other pages, so each block runs only for the
        // row whose payload holds these values.
        if (auto* callScreen = qobject_cast<CallScreen*>(top)) {
            QCOMPARE(callScreen->callerName(), u"Omar"_s);
            QVERIFY(callScreen->video());
        }
        if (auto* conversation = qobject_cast<ConversationScreen*>(top)) {
            QCOMPARE(conversation->thread().title, u"Board"_s);
            // The payload names no thread type; "Direct" is what the application fills in.
            QCOMPARE(conversation->thread().threadType, u"Direct"_s);
        }
    }

    void tapWhileSignedOutIsDropped()
    {
        App a;
        a.start();
        QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
        // For a signed-in member this type would open the notifications list, so the empty
        // navigator is due to the missing session.
        LocalNotifications::instance().deliverTap(uR"({"type":"meeting"})"_s);
        QCOMPARE(a.app->navigator()->pushedCount(), 0);
    }

    void idleMemberIsWarnedThenSignedOut()
    {
        App a;
        a.startRestoredMember();
        // Stops one second short of the warning at 30 seconds, so that the next step pins the
        // moment exactly.
        a.advance(29s);
        QVERIFY(!a.warning());
        a.advance(1s);
        QTRY_VERIFY(a.warning());
        auto* countdown = a.warning()->findChild<QLabel*>(u"sessionTimeoutCountdown"_s);
        // The countdown starts from the full grace period and follows the test clock, so one more
        // second gives 00:29.
        QCOMPARE(countdown->text(), u"00:30"_s);
        a.advance(1s);
        QCOMPARE(countdown->text(), u"00:29"_s);
        // Activity while the warning is up changes nothing.
        QTest::keyClick(a.warning(), Qt::Key_A);
        // One second of the grace is already used; 29 more complete the 30, a minute after the
        // last activity. Had the key press counted as activity, the session would go on.
        a.advance(29s);
        QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
        QVERIFY(!a.warning());
        QCOMPARE(a.h.stored(k::kAccessToken), std::nullopt);
        QTRY_COMPARE(rootScaffoldMessengerKey.currentState()->currentMessage(),
                     u"Signed out after a period of inactivity."_s);
        QVERIFY(a.hasIdleLine(u"signout  SessionTimeoutChoice.expired"_s));
    }

    void stayingKeepsTheSession()
    {
        App a;
        a.startRestoredMember();
        a.advance(30s);
        QTRY_VERIFY(a.warning());
        // Only this button extends the session while the warning is up; the test above shows that
        // a key press does not.
        QTest::mouseClick(a.warning()->stayButton(), Qt::LeftButton);
        QTRY_VERIFY(!a.warning());
        QVERIFY(a.app->idleWatch().isArmed());
        QCOMPARE(a.location(), u"/"_s);
        QVERIFY(a.h.stored(k::kAccessToken).has_value());
        // A whole new minute from the click.
        a.advance(29s);
        QVERIFY(!a.warning());
        a.advance(1s);
        QTRY_VERIFY(a.warning());
    }

    void typingKeepsTheSessionAlive()
    {
        App a;
        a.startRestoredMember();
        // Five seconds before the warning is due. With the 29 seconds after the typing the clock
        // stands at 54, well past the first deadline, so a missing warning shows that the keys
        // restarted the wait.
        a.advance(25s);
        auto* field = new QLineEdit;
        a.app->navigator()->push(field);
        field->setFocus();
        QTest::keyClicks(field, u"A long note"_s);
        a.advance(29s);
        QVERIFY(!a.warning());
        a.advance(1s);
        QTRY_VERIFY(a.warning());
    }

    void openCallScreenSuppressesTheTimeOut()
    {
        App a;
        a.startRestoredMember();
        a.app->navigator()->push(
            new CallScreen(a.app->navigator()->scope(), u"c-1"_s, u"t-1"_s, u"Omar"_s, false));
        // The screen counts as busy as soon as it is open, with no connected call behind it.
        QCOMPARE(busyScreens().value(), 1);
        QVERIFY(!a.app->idleWatch().isArmed());
        QVERIFY(a.hasIdleLine(u"skip  live-session-active (meeting/call)"_s));
        // Five times the whole time-out, so a watch that was merely postponed would have fired.
        a.advance(5min);
        QVERIFY(!a.warning());

        a.app->navigator()->pop();
        // The popped screen is destroyed by deferred deletion, and the busy count falls only then,
        // so the deletion is forced before the check.
        App::busyScreensSettle();
        QCOMPARE(busyScreens().value(), 0);
        // Armed at once, from the moment the call screen closed.
        QVERIFY(a.app->idleWatch().isArmed());
        a.advance(29s);
        QVERIFY(!a.warning());
        a.advance(1s);
        QTRY_VERIFY(a.warning());
    }

    void returningAfterTheTimeOutSignsOut()
    {
        App a;
        a.startRestoredMember();
        a.app->setLifecycleState(AppLifecycleState::paused);
        a.app->idleWatch().cancelIdleWatch(); // nothing runs while away
        // Longer than the one-minute time-out, with no watch running to notice it. The sign-out
        // can therefore only come from comparing times on return.
        a.advance(2min);
        a.app->setLifecycleState(AppLifecycleState::resumed);
        QTRY_COMPARE_WITH_TIMEOUT(a.location(), u"/login"_s, 10000);
        // The reason differs from the one logged when the warning runs out: on return the session
        // ends without a new countdown.
        QVERIFY(a.hasIdleLine(u"signout  resume-expired"_s));
        QVERIFY(a.h.server->waitForRequest("POST", u"/api/devices/checkin"_s));
    }
};

QTEST_MAIN(RootStateTest)
#include "tst_root_state.moc"
