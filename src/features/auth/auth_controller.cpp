/*
 * Opens, restores and ends the session, keeping the secure store and the published AuthState in
 * step. Every way in writes the token and its own keys, clears the keys of the other kinds of
 * session and only then publishes the new state through `_setSession`. The restore at start reads
 * the same keys back and decides from them whether the session is a room's, a guest's or a
 * member's. A counter of session changes and a liveness flag keep a slow restore from overwriting
 * a newer session or touching a destroyed controller.
 */
#include "features/auth/auth_controller.h"

#include "core/errors/user_error_message.h"
#include "core/storage/secure_store.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "domain/time_limited.h"
#include "features/auth/auth_exception.h"
#include "features/auth/auth_repository.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The outer optional belongs to the time-limited read and the inner one to the stored value, so a
// read without a result, a missing key and an empty text all count as no text.
bool hasText(const std::optional<std::optional<QString>>& read)
{
    return read && *read && !(*read)->isEmpty();
}

QString textOf(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

AuthState memberSession(const UserSummary& user)
{
    AuthState session;
    session.status = AuthStatus::authenticated;
    session.user = user;
    return session;
}

} // namespace

AuthController::AuthController(AuthServices services) : _services(std::move(services))
{
}

AuthController::~AuthController()
{
    *_alive = false;
}

Clock& AuthController::_clock() const
{
    return _services.clock ? *_services.clock : Clock::system();
}

// `std::exchange` returns the old flag, so only the first call schedules a restore. The timer is
// bound to `_context`, a member, and therefore does not fire once the controller is gone.
AsyncValue<AuthState> AuthController::build()
{
    // Started after the build, so a keyring that answers at once cannot set the state while the
    // provider is still being built.
    if (!std::exchange(_restoreStarted, true))
        QTimer::singleShot(0, &_context, [this] { spawn(_restoreAtStart()); });
    return AsyncValue<AuthState>::loading();
}

QCoro::Task<> AuthController::_restoreAtStart()
{
    // Held in the coroutine's own frame: it expires when the controller, the owner of `_alive`, is
    // destroyed. After the wait it has to be tested before `_sessionChanges`, which is a member.
    const std::weak_ptr<bool> alive = _alive;
    // For example, the count is 0 here; a sign-in during the restore makes it 1, and the restored
    // session is then dropped.
    const quint64 changesBefore = _sessionChanges;
    const AuthState restored = co_await restore();
    if (alive.expired() || _sessionChanges != changesBefore)
        co_return;
    _setSession(restored);
}

QCoro::Task<AuthState> AuthController::restore()
{
    AuthState session;
    try {
        Clock& clock = _clock();
        // The clock and the store are taken into locals before the first wait, and the reads that
        // follow touch no member of the controller.
        const std::shared_ptr<SecureStore> store = _services.secureStore();
        // Each read ends at the limit, the keyring's own wait included.
        const auto limited = [&clock](auto read) {
            // Each read gets its own stop source, so stopping one that ran too long does not stop
            // the next. The limit is per read: a member's or guest's restore makes four in turn,
            // so it may take up to about 20 seconds.
            std::stop_source stop;
            return withTimeLimit(read(stop.get_token()), stop, clock, kRestoreReadLimit);
        };
        const auto token = co_await limited([&](std::stop_token s) { return store->readToken(s); });
        // Without a token there is no session, whatever else is stored, so the other keys are not
        // read.
        if (!hasText(token))
            co_return AuthState::signedOut();

        session.status = AuthStatus::authenticated;
        session.restored = true;
        const auto roomProfileId =
            co_await limited([&](std::stop_token s) { return store->readRoomProfileId(s); });
        // The room is tested before the guest, so a stored room profile decides the kind of
        // session even when guest keys exist too.
        if (hasText(roomProfileId)) {
            const auto room = co_await limited([&](std::stop_token s) { return store->readRoomInfo(s); });
            // Missing room details do not end the session; the names and the logo address are just
            // left empty.
            const StoredRoomInfo info = room.value_or(StoredRoomInfo{});
            session.isRoomDevice = true;
            session.roomProfileId = **roomProfileId;
            session.roomName = textOf(info.roomName);
            session.roomCompanyName = textOf(info.companyName);
            session.roomCompanyLogoUrl = textOf(info.companyLogoUrl);
            co_return AuthState(session);
        }

        const auto user = co_await limited([&](std::stop_token s) { return store->readUser(s); });
        const StoredUser stored = user.value_or(StoredUser{});
        session.user = UserSummary{
            .id = textOf(stored.userId),
            .userName = textOf(stored.userName),
            .fullName = textOf(stored.fullName),
            .email = textOf(stored.email),
        };
        const auto guestMeetingId =
            co_await limited([&](std::stop_token s) { return store->readGuestMeetingId(s); });
        // A guest has user details like a member; only the meeting id tells the two apart.
        if (hasText(guestMeetingId)) {
            session.isGuest = true;
            session.guestMeetingId = **guestMeetingId;
        }
    } catch (...) {
        // Drops whatever was filled in before the failure, so a half-restored session is not
        // returned.
        session = AuthState::signedOut();
    }
    co_return AuthState(session);
}

// The count and the state change together here. Setting the state elsewhere without the count
// would let a pending restore replace it.
void AuthController::_setSession(AuthState session)
{
    ++_sessionChanges;
    setState(AsyncValue<AuthState>::data(std::move(session)));
}

// The result stays at its default when the session opens. A device awaiting approval gets the
// approval id in the result and no session; `applyApprovalStatus` opens that one later.
QCoro::Task<SignInResult> AuthController::signIn(QString userName, QString password)
{
    const QString trimmed = userName.trimmed();
    SignInResult result;
    std::exception_ptr unexpected;
    try {
        const LoginResult answer = co_await _services.repository()->login(trimmed, password);
        if (answer.isSuccess()) {
            // Inside the try block, so a secure store that fails to write also ends as a failed
            // result.
            co_await _applySession(answer.user, answer.accessToken, trimmed);
        } else if (answer.status.compare("needsdeviceapproval"_L1, Qt::CaseInsensitive) == 0 &&
                   answer.pendingApprovalId && !answer.pendingApprovalId->isEmpty()) {
            // Reached only with a usable approval id. The same status without one falls to the
            // last branch and reads "Login failed (needsdeviceapproval).", in the server's own
            // letter case.
            result.pendingApprovalId = answer.pendingApprovalId;
            result.registrationRefNo = answer.registrationRefNo;
        } else {
            result = SignInResult::failure(u"Login failed ("_s + answer.status + u")."_s);
        }
    } catch (const AuthException& e) {
        result = SignInResult::failure(e.message(), e.deviceBlocked(), e.serverUnreachable());
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (unexpected)
        result = SignInResult::failure(userErrorMessage(unexpected));
    co_return SignInResult(result);
}

// Reads the saved pair and hands it to `signIn`, so device approval, blocking and failures turn
// out as they do for a typed password.
QCoro::Task<SignInResult> AuthController::signInWithBiometricCredentials()
{
    std::optional<BiometricCredentials> saved;
    std::exception_ptr unexpected;
    try {
        saved = co_await _services.secureStore()->readBiometricCredentials();
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (unexpected)
        co_return SignInResult::failure(userErrorMessage(unexpected));
    if (!saved)
        co_return SignInResult::failure(QString::fromLatin1(kNoSavedSignIn));
    co_return co_await signIn(saved->userName, saved->password);
}

QCoro::Task<SignInResult> AuthController::signInAsGuest(QString email, QString securityCode, QString passcode)
{
    SignInResult result;
    try {
        const GuestLoginResult answer =
            co_await _services.repository()->guestLogin(email.trimmed(), securityCode, passcode);
        if (!answer.isSuccess()) {
            result = SignInResult::failure(QString::fromLatin1(kGuestFailed));
        } else {
            // The e-mail address stands in for a missing name, and below for the user name as
            // well; a guest has no user id.
            const QString fullName = answer.name.isEmpty() ? answer.email : answer.name;
            const std::shared_ptr<SecureStore> store = _services.secureStore();
            co_await store->writeToken(answer.accessToken);
            co_await store->writeUser(QString(), answer.email, fullName, answer.email);
            co_await store->writeGuestSession(answer.meetingId);
            // `restore` looks for a room first, so a room profile left behind would bring this
            // guest back as a room device at the next start.
            co_await store->clearRoomScope();

            AuthState session;
            session.status = AuthStatus::authenticated;
            session.user =
                UserSummary{.id = {}, .userName = answer.email, .fullName = fullName, .email = answer.email};
            session.isGuest = true;
            session.guestMeetingId = answer.meetingId;
            // Comes after all the writes: when one of them throws, the published state stays as it
            // was.
            _setSession(session);
        }
    } catch (const AuthException& e) {
        result = SignInResult::failure(e.message());
    } catch (...) {
        result = SignInResult::failure(QString::fromLatin1(kGuestRetry));
    }
    co_return SignInResult(result);
}

// `pairing` is taken by value and lives in the coroutine's frame, which keeps the `room` reference
// valid across the waits.
QCoro::Task<> AuthController::signInAsRoom(RoomPairResult pairing)
{
    const std::shared_ptr<SecureStore> store = _services.secureStore();
    const RoomInfo& room = pairing.room;
    co_await store->writeToken(pairing.accessToken);
    co_await store->writeRoomSession(room.companyLogoUrl, room.companyName, room.roomName,
                                     room.roomProfileId);
    co_await store->clearGuestScope();

    AuthState session;
    session.status = AuthStatus::authenticated;
    session.isRoomDevice = true;
    session.roomProfileId = room.roomProfileId;
    session.roomName = room.roomName;
    session.roomCompanyName = room.companyName;
    session.roomCompanyLogoUrl = room.companyLogoUrl;
    _setSession(session);
}

// Any status other than success changes nothing, so it can be called with each answer while an
// approval is pending.
QCoro::Task<bool> AuthController::applyApprovalStatus(DeviceApprovalStatus status)
{
    if (!status.isSuccess())
        co_return false;
    co_await _applySession(status.user, status.accessToken, QString());
    co_return true;
}

// Shared by the password sign-in and the device approval. The stored user name is the server's, or
// the fallback where the server sent none; an approval has no typed name and passes an empty one.
QCoro::Task<> AuthController::_applySession(UserSummary user, QString accessToken, QString fallbackUserName)
{
    const std::shared_ptr<SecureStore> store = _services.secureStore();
    co_await store->writeToken(accessToken);
    co_await store->writeUser(user.id, user.userName.isEmpty() ? fallbackUserName : user.userName,
                              user.fullName, user.email);
    // Both scopes are cleared because a leftover key of either would make `restore` take this
    // member for a guest or a room.
    co_await store->clearGuestScope();
    co_await store->clearRoomScope();
    _setSession(memberSession(user));
}

QCoro::Task<> AuthController::signOut()
{
    co_await _services.secureStore()->clearSession();
    // Each clean-up step has its own try block, so a failure in one does not keep the next from
    // running.
    try {
        co_await _services.clearHttpCache();
    } catch (...) {
    }
    try {
        co_await _services.clearDownloads();
    } catch (...) {
    }
    try {
        if (_services.deleteOfflineDataOnSignOut())
            co_await _services.wipeOfflineData();
    } catch (...) {
    }
    // Published last, so listeners see the signed-out state only after the clean-up steps have
    // ended.
    _setSession(AuthState::signedOut());
}

} // namespace quorvel
