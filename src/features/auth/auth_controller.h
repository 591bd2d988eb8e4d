#pragma once

#include "core/state/async_value.h"
#include "core/state/notifier_provider.h"
#include "domain/auth_state.h"
#include "features/auth/auth_services.h"
#include "features/auth/device_approval_status.h"
#include "features/auth/room_pair_result.h"
#include "features/auth/sign_in_result.h"

#include <QObject>
#include <chrono>

namespace quorvel {

// Owns the session: restores it from the OS secure store at start, opens it by one of the four ways
// in (password, saved biometric sign-in, guest invitation, room pairing) and closes it by `signOut`.
// Its state is loading until the restore has finished, then the current AuthState.
class AuthController : public Notifier<AsyncValue<AuthState>> {
public:
    // A keyring that does not answer must not keep the application on the splash screen.
    static constexpr std::chrono::milliseconds kRestoreReadLimit = std::chrono::seconds(5);

    static constexpr const char* kNoSavedSignIn = "No saved sign-in found. Use your password.";
    static constexpr const char* kGuestFailed = "Guest sign-in failed.";
    static constexpr const char* kGuestRetry = "We couldn't complete guest sign-in. Please try again.";

    explicit AuthController(AuthServices services);
    ~AuthController() override;

    // Loading; the restore starts right after the current step.
    AsyncValue<AuthState> build() override;

    // The session once restored; null while the restore runs.
    const AuthState* session() const { return state().valueOrNull(); }

    // The member and guest forms never fail: every failure is a result with a message.
    QCoro::Task<SignInResult> signIn(QString userName, QString password);
    // Only after the biometric prompt has confirmed the user.
    QCoro::Task<SignInResult> signInWithBiometricCredentials();
    QCoro::Task<SignInResult> signInAsGuest(QString email, QString securityCode, QString passcode);
    // A failure of the secure store reaches the caller; the state is then unchanged.
    QCoro::Task<> signInAsRoom(RoomPairResult pairing);
    // True when the status opened the session.
    QCoro::Task<bool> applyApprovalStatus(DeviceApprovalStatus status);
    // The one way to end a session. Fails, leaving the session open, only when the session keys
    // cannot be deleted; the later clean-up steps' failures are ignored.
    QCoro::Task<> signOut();

    // The restore at start, as the session it finds (signed out on any failure).
    QCoro::Task<AuthState> restore();

private:
    QCoro::Task<> _applySession(UserSummary user, QString accessToken, QString fallbackUserName);
    QCoro::Task<> _restoreAtStart();
    void _setSession(AuthState session);
    Clock& _clock() const;

    AuthServices _services;
    // Grows with every change of the session, so a restore that finishes after a sign-in is dropped.
    quint64 _sessionChanges = 0;
    bool _restoreStarted = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    QObject _context;
};

} // namespace quorvel
