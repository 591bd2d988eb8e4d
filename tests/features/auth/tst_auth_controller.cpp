#include "features/auth/auth_controller.h"
#include "features/auth/session_harness.h"

#include "core/state/providers.h"
#include "core/util/clock.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
namespace k = quorvel::secure_keys;

namespace {

// The controller under test; each case builds it over its own harness through an override.
const NotifierProvider<AuthController> controllerProvider([](Ref&) -> std::unique_ptr<AuthController> {
    // Runs only when a container reads the provider without an override, so a forgotten override
    // fails at once instead of testing a controller with the wrong services.
    throw std::logic_error("Build the controller through an override");
});

// An empty argument still leaves the userName field in the answer, but with no text, which is the
// case emptyServerUserNameIsStoredAsTyped needs.
QJsonObject memberAnswer(const QString& userName = u"sara"_s)
{
    return {{u"status"_s, u"Success"_s},
            {u"accessToken"_s, u"tok-member-1"_s},
            {u"expiresInSeconds"_s, 3600},
            {u"user"_s, QJsonObject{{u"id"_s, u"u-1"_s},
                                    {u"userName"_s, userName},
                                    {u"fullName"_s, u"Sara Al-Mansoori"_s},
                                    {u"email"_s, u"sara@northwind.example"_s}}}};
}

// A controller in its own provider container over a harness, recording sign-out's clean-up steps.
struct Session {
    // Kept as a reference, so the harness has to be declared before the session and outlive it.
    SessionHarness& h;
    // Names of the clean-up steps in the order they were called. Each is added before the step
    // does its work, so a step that throws is listed too.
    QStringList steps;
    // Read through a callback when the controller asks, so a case may set it after building the
    // session.
    bool deleteOfflineData = false;
    bool cacheFails = false;
    // Declared last so that it is destroyed first, while the list and flags its callbacks use
    // still exist.
    std::unique_ptr<ProviderContainer> container;

    // The callbacks capture this, so a Session has to stay at the address where it was built.
    explicit Session(SessionHarness& harness) : h(harness)
    {
        // The store and repository are looked up in the harness at each call, but the clock is
        // copied here. A case that wants its own clock must set h.clock before it builds the
        // Session.
        AuthServices services{
            .secureStore = [this] { return h.store; },
            .repository = [this] { return h.repository(); },
            .clearHttpCache = [this]() -> QCoro::Task<> {
                // Recorded ahead of the throw below, so signOutClearsInOrder can expect the same
                // list whether or not the cache step fails.
                steps << u"cache"_s;
                if (cacheFails)
                    throw std::runtime_error("cache folder is locked");
                co_await h.cache->clear();
            },
            .clearDownloads = [this]() -> QCoro::Task<> {
                steps << u"downloads"_s;
                co_return;
            },
            .deleteOfflineDataOnSignOut = [this] { return deleteOfflineData; },
            .wipeOfflineData = [this]() -> QCoro::Task<> {
                steps << u"offline"_s;
                co_return;
            },
            .clock = h.clock,
        };
        // The factory holds its own copy of the services, because the local one ends with this
        // constructor.
        container =
            std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{controllerProvider.overrideWith(
                [services](Ref&) { return std::make_unique<AuthController>(services); })});
    }

    // Goes through the container on each call, so callers always reach the controller whose state
    // value() reports.
    AuthController& controller() { return container->read(controllerProvider.notifier); }
    // Gives the state as it is now; read it again after an awaited call to see the change.
    AsyncValue<AuthState> value() { return container->read(controllerProvider); }
    // The session once the restore at start has finished.
    AuthState restored()
    {
        // Asks for the controller first so that its restore is under way before the loop tests for
        // loading.
        controller();
        // A real event loop: the keyring answers over D-Bus.
        for (int turns = 0; value().isLoading() && turns < 1000; ++turns) {
            // Each turn lets events run for about 10 ms, so 1000 turns cap the wait at roughly ten
            // seconds instead of hanging the run. This is real time, even when the controller uses
            // a manual clock.
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The first value() fetches the asynchronous wrapper and the second takes the state out of
        // it.
        return value().value();
    }
};

} // namespace

// The session controller over the real OS keyring and the test organisation server: the four ways in,
// the restore at start with its time limits, and sign-out's order.
class AuthControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these slots in declaration order and calls the one ending in _data to fill the
    // table for the test of the same name. Any other private slot added here would run as a test.
    void passwordSignInStoresTheSession();
    void signInOutcomes_data();
    void signInOutcomes();
    void emptyServerUserNameIsStoredAsTyped();
    void restore_data();
    void restore();
    void restartRestoresTheSession();
    void restoreReadLimits_data();
    void restoreReadLimits();
    void signOutClearsInOrder_data();
    void signOutClearsInOrder();
    void signOutStopsWhenKeysStay();
    void signOutForgetsWhatWasReadFromTheKeyring();
    void guestSignIn_data();
    void guestSignIn();
    void roomSignIn();
    void approvalOpensTheSession();
    void biometricSignIn();
};

void AuthControllerTest::passwordSignInStoresTheSession()
{
    SessionHarness h(SessionHarness::Keyring::real);
    // Leftovers of a guest and a room session, plus saved biometric credentials. The sign-in has
    // to remove the first three and keep the other two.
    h.put(k::kGuestMeetingId, u"m-old"_s);
    h.put(k::kRoomProfileId, u"room-old"_s);
    h.put(k::kRoomName, u"Board room"_s);
    h.put(k::kBiometricUser, u"sara"_s);
    h.put(k::kBiometricPassword, u"pw"_s);
    h.server->routeJson("POST", u"/api/account/login"_s, memberAnswer());
    Session s(h);
    // Guest and room entries without an access token do not make a session.
    QCOMPARE(s.restored(), AuthState::signedOut());

    // The spaces show that the two fields are treated differently: "  sara  " is sent as "sara",
    // while " pw " goes out unchanged, since spaces can be part of a password.
    const SignInResult result = waitTask(s.controller().signIn(u"  sara  "_s, u" pw "_s));
    QVERIFY(result.isSuccess());
    const QJsonObject sent = h.server->lastRequest("POST", u"/api/account/login"_s).json().toObject();
    QCOMPARE(sent.value("userName"_L1).toString(), u"sara"_s);
    QCOMPARE(sent.value("password"_L1).toString(), u" pw "_s);

    QCOMPARE(h.stored(k::kAccessToken), u"tok-member-1"_s);
    QCOMPARE(h.stored(k::kUserId), u"u-1"_s);
    QCOMPARE(h.stored(k::kUserName), u"sara"_s);
    QCOMPARE(h.stored(k::kFullName), u"Sara Al-Mansoori"_s);
    QCOMPARE(h.stored(k::kEmail), u"sara@northwind.example"_s);
    // A room id left behind would win over the member at the next start, as the room row of
    // restore_data shows.
    QCOMPARE(h.stored(k::kGuestMeetingId), std::nullopt);
    QCOMPARE(h.stored(k::kRoomProfileId), std::nullopt);
    QCOMPARE(h.stored(k::kRoomName), std::nullopt);
    QCOMPARE(h.stored(k::kBiometricPassword), u"pw"_s);

    const AuthState state = s.value().value();
    QVERIFY(state.isAuthenticated());
    // The restored flag is false after a fresh sign-in and true only for a session read back from
    // the keyring.
    QVERIFY(!state.restored && !state.isGuest && !state.isRoomDevice);
    QCOMPARE(state.user->id, u"u-1"_s);
    QCOMPARE(state.user->fullName, u"Sara Al-Mansoori"_s);
}

// Each row is an answer that must not open a session, whether it asks for approval or reports a
// failure.
void AuthControllerTest::signInOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("message"); // "<none>" when there is no message
    QTest::addColumn<QString>("approvalId");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("blocked");

    const QString none = u"<none>"_s;
    // Needing approval is not an error, so there is no message; the result carries the approval id
    // and the reference instead.
    QTest::newRow("approval needed") << 200
                                     << QJsonObject{{u"status"_s, u"NeedsDeviceApproval"_s},
                                                    {u"pendingApprovalId"_s, u"ap-1"_s},
                                                    {u"registrationRefNo"_s, u"REG-7"_s}}
                                     << none << u"ap-1"_s << u"REG-7"_s << false;
    // The status is matched without regard to case, the number 77 becomes the text "77", and the
    // absent reference arrives as an empty string rather than as no value.
    QTest::newRow("approval in lower case, no reference")
        << 200 << QJsonObject{{u"status"_s, u"needsdeviceapproval"_s}, {u"pendingApprovalId"_s, 77}} << none
        << u"77"_s << QString() << false;
    // An approval without an id cannot be followed up, so it counts as a failed login, and the
    // message quotes the status in the server's own spelling.
    QTest::newRow("approval in upper case with an empty id")
        << 200 << QJsonObject{{u"status"_s, u"NEEDSDEVICEAPPROVAL"_s}, {u"pendingApprovalId"_s, u""_s}}
        << u"Login failed (NEEDSDEVICEAPPROVAL)."_s << none << none << false;
    // A success status alone is not enough; without a token the login is reported as failed.
    QTest::newRow("success without a token") << 200 << QJsonObject{{u"status"_s, u"Success"_s}}
                                             << u"Login failed (Success)."_s << none << none << false;
    QTest::newRow("locked out") << 200 << QJsonObject{{u"status"_s, u"LockedOut"_s}}
                                << u"Login failed (LockedOut)."_s << none << none << false;
    // The device_blocked code sets the blocked flag, and the server's own text is shown.
    QTest::newRow("blocked device") << 403
                                    << QJsonObject{{u"code"_s, u"device_blocked"_s},
                                                   {u"message"_s, u"This PC is blocked."_s}}
                                    << u"This PC is blocked."_s << none << none << true;
    QTest::newRow("wrong password") << 401 << QJsonObject{{u"message"_s, u"Invalid credentials"_s}}
                                    << u"Invalid credentials"_s << none << none << false;
}

void AuthControllerTest::signInOutcomes()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, answer);
    QFETCH(QString, message);
    QFETCH(QString, approvalId);
    QFETCH(QString, reference);
    QFETCH(bool, blocked);
    SessionHarness h;
    h.server->routeJson("POST", u"/api/account/login"_s, answer, status);
    Session s(h);
    s.restored();

    const SignInResult result = waitTask(s.controller().signIn(u"sara"_s, u"pw"_s));
    QCOMPARE(result.message.value_or(u"<none>"_s), message);
    QCOMPARE(result.pendingApprovalId.value_or(u"<none>"_s), approvalId);
    QCOMPARE(result.registrationRefNo.value_or(u"<none>"_s), reference);
    QCOMPARE(result.deviceBlocked, blocked);
    // Holds for the approval rows too: the session opens only later, through applyApprovalStatus.
    QCOMPARE(s.value().value(), AuthState::signedOut());
    QCOMPARE(h.stored(k::kAccessToken), std::nullopt);
}

// The keyring and the state differ on purpose here: the typed name, trimmed to "sara.typed", is
// stored, while the state keeps the empty name the server sent.
void AuthControllerTest::emptyServerUserNameIsStoredAsTyped()
{
    SessionHarness h;
    h.server->routeJson("POST", u"/api/account/login"_s, memberAnswer(QString()));
    Session s(h);
    s.restored();
    QVERIFY(waitTask(s.controller().signIn(u" sara.typed "_s, u"pw"_s)).isSuccess());
    QCOMPARE(h.stored(k::kUserName), u"sara.typed"_s);
    QCOMPARE(s.value().value().user->userName, QString());
}

void AuthControllerTest::restore_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("room");
    QTest::addColumn<bool>("guest");
    QTest::addColumn<QString>("shownName"); // the user's full name, or the room's name

    // The later maps are copies that add to this one, so a row differs from its base only in the
    // keys inserted after the copy.
    const QVariantMap user{{u"user_id"_s, u"u-1"_s},
                           {u"user_name"_s, u"sara"_s},
                           {u"full_name"_s, u"Sara Al-Mansoori"_s},
                           {u"email"_s, u"sara@northwind.example"_s}};
    QVariantMap member = user;
    member.insert(u"access_token"_s, u"tok"_s);
    QTest::newRow("member") << member << true << false << false << u"Sara Al-Mansoori"_s;

    QVariantMap guest = member;
    // An empty id counts as no id, so the guest meeting decides.
    guest.insert(u"room_profile_id"_s, QString());
    guest.insert(u"guest_meeting_id"_s, u"m-42"_s);
    QTest::newRow("empty room id and a guest meeting: guest")
        << guest << true << false << true << u"Sara Al-Mansoori"_s;

    QVariantMap emptyGuest = member;
    emptyGuest.insert(u"guest_meeting_id"_s, QString());
    QTest::newRow("empty guest meeting: member")
        << emptyGuest << true << false << false << u"Sara Al-Mansoori"_s;

    // Starts from the guest map and so holds user, guest and room entries at once. The insert
    // replaces the empty room id with "rp-3", which then takes precedence.
    QVariantMap room = guest;
    room.insert(u"room_profile_id"_s, u"rp-3"_s);
    room.insert(u"room_name"_s, u"Boardroom A"_s);
    QTest::newRow("room id wins over guest and user") << room << true << true << false << u"Boardroom A"_s;

    // The token decides whether there is a session; user details without one are ignored.
    QVariantMap emptyToken = user;
    emptyToken.insert(u"access_token"_s, QString());
    QTest::newRow("empty token with user keys") << emptyToken << false << false << false << QString();
    QTest::newRow("nothing stored") << QVariantMap() << false << false << false << QString();
}

void AuthControllerTest::restore()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, signedIn);
    QFETCH(bool, room);
    QFETCH(bool, guest);
    QFETCH(QString, shownName);
    // The entries are written before the Session is built, so the controller finds them when it
    // starts.
    SessionHarness h(SessionHarness::Keyring::real);
    for (auto it = stored.begin(); it != stored.end(); ++it)
        h.put(it.key(), it.value().toString());

    Session s(h);
    // Has to be checked before restored() runs the event loop, which lets the keyring reads
    // finish.
    QVERIFY(s.value().isLoading());
    const AuthState state = s.restored();
    if (!signedIn) {
        // Compares the whole state, so user details from the empty token row may not leak into it.
        QCOMPARE(state, AuthState::signedOut());
        return;
    }
    QVERIFY(state.isAuthenticated());
    QVERIFY(state.restored);
    QCOMPARE(state.isRoomDevice, room);
    QCOMPARE(state.isGuest, guest);
    if (room) {
        QCOMPARE(state.roomProfileId, u"rp-3"_s);
        QCOMPARE(state.roomName, shownName);
        // The room row also stored a user and a guest meeting; neither may appear in a room
        // session.
        QCOMPARE(state.user, std::nullopt);
        QCOMPARE(state.guestMeetingId, std::nullopt);
        return;
    }
    QCOMPARE(state.user->fullName, shownName);
    QCOMPARE(state.user->email, u"sara@northwind.example"_s);
    // The empty guest meeting row must give no value here, not an empty string.
    QCOMPARE(state.guestMeetingId, guest ? std::optional<QString>(u"m-42"_s) : std::nullopt);
}

void AuthControllerTest::restartRestoresTheSession()
{
    SessionHarness h(SessionHarness::Keyring::real);
    h.server->routeJson("POST", u"/api/account/login"_s, memberAnswer());
    // Declared outside the block because the first controller is gone at its closing brace, before
    // the second one starts.
    AuthState signedIn;
    {
        Session first(h);
        first.restored();
        QVERIFY(waitTask(first.controller().signIn(u"sara"_s, u"pw"_s)).isSuccess());
        signedIn = first.value().value();
    }
    // A new process starts with nothing of the keyring in memory.
    h.store = std::make_shared<SecureStore>(h.storage);
    Session second(h);
    // Only the restored flag may differ, so a field that sign-in sets but does not store, or that
    // the restore does not read back, fails the comparison.
    AuthState expected = signedIn;
    expected.restored = true;
    QCOMPARE(second.restored(), expected);
}

void AuthControllerTest::restoreReadLimits_data()
{
    QTest::addColumn<QString>("hangingKey");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("room");
    QTest::addColumn<bool>("guest");
    QTest::addColumn<QString>("fullName");
    // Without a token there is no session to restore, so giving up on this read ends signed out.
    QTest::newRow("token read hangs: signed out")
        << u"access_token"_s << false << false << false << QString();
    // The other reads still count: the token keeps the session and "m-1" keeps it a guest, only
    // without a name.
    QTest::newRow("user group hangs: empty texts") << u"full_name"_s << true << false << true << QString();
    QTest::newRow("guest id hangs: member") << u"guest_meeting_id"_s << true << false << false << u"Sara"_s;
    // The room id is treated as absent, and the stored "m-1" still sets the guest flag.
    QTest::newRow("room id hangs: member") << u"room_profile_id"_s << true << false << true << u"Sara"_s;
}

void AuthControllerTest::restoreReadLimits()
{
    QFETCH(QString, hangingKey);
    QFETCH(bool, signedIn);
    QFETCH(bool, room);
    QFETCH(bool, guest);
    QFETCH(QString, fullName);
    auto storage = std::make_shared<HangingSecureStorage>();
    storage->values = {{u"access_token"_s, u"tok"_s},
                       {u"user_id"_s, u"u-1"_s},
                       {u"full_name"_s, u"Sara"_s},
                       {u"guest_meeting_id"_s, u"m-1"_s}};
    storage->hangingKeys = {hangingKey};
    // Declared before the harness and the session, which use its address and so must be destroyed
    // first.
    ManualClock clock;
    SessionHarness h(SessionHarness::Keyring::fake, storage);
    h.clock = &clock;
    Session s(h);
    s.controller();
    // Lets the restore reach the hanging read before the manual time moves. Otherwise the limit
    // could begin after the advance and the timing below would be off.
    QTest::qWait(20);
    // Stops one millisecond short of the limit, where the restore must still be waiting; the next
    // advance reaches it exactly.
    clock.advance(AuthController::kRestoreReadLimit - std::chrono::milliseconds(1));
    QTest::qWait(20);
    QVERIFY(s.value().isLoading());
    clock.advance(std::chrono::milliseconds(1));
    const AuthState state = s.restored();
    // The read given up on has ended, so nothing waits on the keyring any more.
    QTRY_COMPARE(storage->waiting, 0);
    QCOMPARE(state.isAuthenticated(), signedIn);
    // A signed-out state has no user to look into, so the checks below would not apply.
    if (!signedIn)
        return;
    QCOMPARE(state.isRoomDevice, room);
    QCOMPARE(state.isGuest, guest);
    QCOMPARE(state.user->fullName, fullName);
}

void AuthControllerTest::signOutClearsInOrder_data()
{
    QTest::addColumn<bool>("deleteOfflineData");
    QTest::addColumn<QStringList>("steps");
    // The lists are compared with their order, and the offline step comes last and only when the
    // flag is set.
    QTest::newRow("offline data kept") << false << QStringList{u"cache"_s, u"downloads"_s};
    QTest::newRow("organisation asks to delete offline data")
        << true << QStringList{u"cache"_s, u"downloads"_s, u"offline"_s};
}

void AuthControllerTest::signOutClearsInOrder()
{
    QFETCH(bool, deleteOfflineData);
    QFETCH(QStringList, steps);
    SessionHarness h(SessionHarness::Keyring::real);
    h.server->routeJson("POST", u"/api/account/login"_s, memberAnswer());
    h.put(k::kBiometricUser, u"sara"_s);
    h.put(k::kBiometricPassword, u"pw"_s);
    const QString fingerprint = h.fingerprint();
    Session s(h);
    s.restored();
    QVERIFY(waitTask(s.controller().signIn(u"sara"_s, u"pw"_s)).isSuccess());
    // Added after the sign-in because signing in as a member removes such entries.
    h.put(k::kGuestMeetingId, u"m-1"_s);
    h.put(k::kRoomName, u"Boardroom"_s);
    s.deleteOfflineData = deleteOfflineData;
    // Counted after the login, so only a request made by the sign-out itself could change the
    // number.
    const int requestsBefore = h.server->requests().size();

    waitTask(s.controller().signOut());
    QCOMPARE(s.steps, steps);
    QCOMPARE(s.value().value(), AuthState::signedOut());
    for (const QLatin1String key : {k::kAccessToken, k::kUserId, k::kUserName, k::kFullName, k::kEmail,
                                    k::kGuestMeetingId, k::kRoomName})
        QCOMPARE(h.stored(key), std::nullopt);
    // The biometric credentials and the device fingerprint outlive the session, so the next
    // sign-in can still use them.
    QCOMPARE(h.stored(k::kBiometricUser), u"sara"_s);
    QCOMPARE(h.stored(k::kBiometricPassword), u"pw"_s);
    QCOMPARE(h.stored(k::kDeviceFingerprint), fingerprint);
    QCOMPARE(h.server->requests().size(), requestsBefore); // the server is not told

    // A clean-up step that fails does not stop the sign-out.
    QVERIFY(waitTask(s.controller().signIn(u"sara"_s, u"pw"_s)).isSuccess());
    // Drops the steps of the first sign-out so that the list shows only the second.
    s.steps.clear();
    s.cacheFails = true;
    waitTask(s.controller().signOut());
    // The cache step throws this time, yet the steps after it still run and the full list is
    // expected.
    QCOMPARE(s.steps, steps);
    QCOMPARE(s.value().value(), AuthState::signedOut());
}

void AuthControllerTest::signOutStopsWhenKeysStay()
{
    SessionHarness h;
    // A token alone is enough for an authenticated session.
    h.fake->values.insert(u"access_token"_s, u"tok"_s);
    Session s(h);
    QVERIFY(s.restored().isAuthenticated());
    // Set after the restore, so that the failure hits the sign-out and not the start.
    h.fake->failingKeys = {u"user_name"_s};
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(s.controller().signOut()));
    // The keys are removed before the clean-up and before the state changes. When that fails, the
    // exception reaches the caller, the user stays signed in and no clean-up step has run.
    QVERIFY(s.value().value().isAuthenticated());
    QVERIFY(s.steps.isEmpty());
}

void AuthControllerTest::signOutForgetsWhatWasReadFromTheKeyring()
{
    SessionHarness h;
    h.server->routeJson("POST", u"/api/account/login"_s, memberAnswer());
    h.fake->values.insert(QString(k::kBiometricUser), u"sara"_s);
    h.fake->values.insert(QString(k::kBiometricPassword), u"pw-1"_s);
    Session s(h);
    s.restored();
    // Counts reads at the fake storage, beneath the SecureStore, so a value answered from memory
    // does not add to the count.
    const auto passwordReads = [&] { return h.fake->calls.count(u"read:"_s + k::kBiometricPassword); };
    QVERIFY(waitTask(s.controller().signInWithBiometricCredentials()).isSuccess());
    QVERIFY(waitTask(s.controller().signInWithBiometricCredentials()).isSuccess());
    // Two sign-ins but one read: the second took the password from memory.
    QCOMPARE(passwordReads(), 1);

    waitTask(s.controller().signOut());
    // Changed in the keyring meanwhile (by the user's keyring manager, say): the next sign-in must
    // read it there, not reuse what the signed-out session had read.
    h.fake->values.insert(QString(k::kBiometricPassword), u"pw-2"_s);
    QVERIFY(waitTask(s.controller().signInWithBiometricCredentials()).isSuccess());
    // The count rises from 1 to 2 because sign-out dropped the remembered value, and the request
    // below carries "pw-2".
    QCOMPARE(passwordReads(), 2);
    const QJsonObject sent = h.server->lastRequest("POST", u"/api/account/login"_s).json().toObject();
    QCOMPARE(sent.value("password"_L1).toString(), u"pw-2"_s);
}

void AuthControllerTest::guestSignIn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("message"); // "<none>" on success
    QTest::addColumn<QString>("fullName");

    const QJsonObject full{{u"accessToken"_s, u"tok-guest"_s},
                           {u"meetingId"_s, u"m-9"_s},
                           {u"email"_s, u"guest@partner.example"_s},
                           {u"name"_s, u"Omar Guest"_s}};
    QTest::newRow("full answer") << 200 << full << u"<none>"_s << u"Omar Guest"_s;
    QJsonObject noName = full;
    noName.remove(u"name"_s);
    QTest::newRow("no name: the e-mail is the full name")
        << 200 << noName << u"<none>"_s << u"guest@partner.example"_s;
    // A guest session needs its meeting, so an answer without the id fails even with status 200
    // and a token.
    QJsonObject noMeeting = full;
    noMeeting.remove(u"meetingId"_s);
    QTest::newRow("no meeting id") << 200 << noMeeting << u"Guest sign-in failed."_s << QString();
    // The answer is empty, so the expected text has to come from the client.
    QTest::newRow("unknown invitation")
        << 401 << QJsonObject()
        << u"Invalid or expired invitation. Check the security code and passcode from your invitation email, and that you selected the right organisation."_s
        << QString();
}

void AuthControllerTest::guestSignIn()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, answer);
    QFETCH(QString, message);
    QFETCH(QString, fullName);
    SessionHarness h(SessionHarness::Keyring::real);
    // Marks whether the keyring was touched: it must survive a refused sign-in and be gone after a
    // successful one.
    h.put(k::kRoomProfileId, u"rp-1"_s);
    h.server->routeJson("POST", u"/api/account/guest-login"_s, answer, status);
    Session s(h);
    s.restored();

    const SignInResult result =
        waitTask(s.controller().signInAsGuest(u" guest@partner.example "_s, u"123"_s, u"456"_s));
    QCOMPARE(result.message.value_or(u"<none>"_s), message);
    if (result.message) {
        QCOMPARE(s.value().value(), AuthState::signedOut());
        QCOMPARE(h.stored(k::kAccessToken), std::nullopt);
        QCOMPARE(h.stored(k::kRoomProfileId), u"rp-1"_s);
        return;
    }
    QCOMPARE(h.stored(k::kAccessToken), u"tok-guest"_s);
    // The answer has no user id, so an empty string is stored. That is not the same as no entry,
    // which would read as nullopt.
    QCOMPARE(h.stored(k::kUserId), QString());
    QCOMPARE(h.stored(k::kUserName), u"guest@partner.example"_s);
    QCOMPARE(h.stored(k::kFullName), fullName);
    QCOMPARE(h.stored(k::kGuestMeetingId), u"m-9"_s);
    QCOMPARE(h.stored(k::kRoomProfileId), std::nullopt);
    const AuthState state = s.value().value();
    QVERIFY(state.isGuest && state.isAuthenticated() && !state.restored);
    QCOMPARE(state.guestMeetingId, u"m-9"_s);
    QCOMPARE(state.user->fullName, fullName);
    QCOMPARE(state.user->id, QString());
}

void AuthControllerTest::roomSignIn()
{
    SessionHarness h(SessionHarness::Keyring::real);
    // The guest meeting has to go, while the previous member's name stays; a stored room id takes
    // precedence at restore anyway.
    h.put(k::kGuestMeetingId, u"m-1"_s);
    h.put(k::kUserName, u"previous.member"_s);
    Session s(h);
    s.restored();
    const RoomPairResult pairing = RoomPairResult::fromJson(QJsonObject{
        {u"accessToken"_s, u"tok-room"_s},
        {u"roomDeviceId"_s, u"dev-1"_s},
        {u"room"_s, QJsonObject{{u"roomProfileId"_s, u"rp-5"_s},
                                {u"roomName"_s, u"Boardroom B"_s},
                                {u"companyName"_s, u"Northwind"_s},
                                {u"companyLogoUrl"_s, u"https://northwind.example/logo.png"_s}}}});
    waitTask(s.controller().signInAsRoom(pairing));
    QCOMPARE(h.stored(k::kAccessToken), u"tok-room"_s);
    QCOMPARE(h.stored(k::kRoomProfileId), u"rp-5"_s);
    QCOMPARE(h.stored(k::kRoomCompanyLogo), u"https://northwind.example/logo.png"_s);
    QCOMPARE(h.stored(k::kGuestMeetingId), std::nullopt);
    QCOMPARE(h.stored(k::kUserName), u"previous.member"_s);
    const AuthState state = s.value().value();
    QVERIFY(state.isRoomDevice && !state.restored && !state.isGuest);
    QCOMPARE(state.roomCompanyName, u"Northwind"_s);
    // The member name still in the keyring does not give the room session a user.
    QCOMPARE(state.user, std::nullopt);

    // A keyring that refuses leaves the state as it was.
    SessionHarness failing;
    // Set before the session is built, so the restore also meets the failing keyring and is
    // expected to end signed out rather than stuck loading.
    failing.fake->failEverything = true;
    Session f(failing);
    f.restored();
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, waitTask(f.controller().signInAsRoom(pairing)));
    QCOMPARE(f.value().value(), AuthState::signedOut());
}

void AuthControllerTest::approvalOpensTheSession()
{
    SessionHarness h;
    Session s(h);
    s.restored();
    // False means the approval has not opened a session, so the state stays signed out.
    QVERIFY(!waitTask(s.controller().applyApprovalStatus(DeviceApprovalStatus::pending())));
    QCOMPARE(s.value().value(), AuthState::signedOut());

    // The user has no userName on purpose. Unlike a password sign-in there is no typed name to
    // fall back on, so an empty one is stored.
    DeviceApprovalStatus approved = DeviceApprovalStatus::fromJson(
        QJsonObject{{u"status"_s, u"Success"_s},
                    {u"accessToken"_s, u"tok-approved"_s},
                    {u"user"_s, QJsonObject{{u"id"_s, u"u-2"_s}, {u"fullName"_s, u"Daniel"_s}}}});
    // Put in after the restore as a leftover that opening the session has to remove.
    h.fake->values.insert(u"guest_meeting_id"_s, u"m-1"_s);
    QVERIFY(waitTask(s.controller().applyApprovalStatus(approved)));
    QCOMPARE(h.stored(k::kAccessToken), u"tok-approved"_s);
    QCOMPARE(h.stored(k::kUserName), QString());
    QCOMPARE(h.stored(k::kGuestMeetingId), std::nullopt);
    QCOMPARE(s.value().value().user->fullName, u"Daniel"_s);
}

void AuthControllerTest::biometricSignIn()
{
    SessionHarness h(SessionHarness::Keyring::real);
    h.server->routeJson("POST", u"/api/account/login"_s, memberAnswer());
    Session s(h);
    s.restored();
    // Only half of the pair is saved, so the sign-in must give up with a message before it sends
    // any request.
    h.put(k::kBiometricUser, u"sara"_s);
    const SignInResult missing = waitTask(s.controller().signInWithBiometricCredentials());
    QCOMPARE(missing.message, u"No saved sign-in found. Use your password."_s);
    QVERIFY(h.server->requests().isEmpty());

    // The leading space shows that a saved password reaches the server unchanged, like a typed
    // one.
    h.put(k::kBiometricPassword, u" saved pw"_s);
    QVERIFY(waitTask(s.controller().signInWithBiometricCredentials()).isSuccess());
    const QJsonObject sent = h.server->lastRequest("POST", u"/api/account/login"_s).json().toObject();
    QCOMPARE(sent.value("userName"_L1).toString(), u"sara"_s);
    QCOMPARE(sent.value("password"_L1).toString(), u" saved pw"_s);
    QVERIFY(s.value().value().isAuthenticated());
}

// Provides an application object without a GUI, which the event loops and timers above need. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AuthControllerTest)
#include "tst_auth_controller.moc"
