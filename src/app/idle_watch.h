#pragma once

#include "app/idle_timeout_plan.h"
#include "core/state/async_value.h"
#include "domain/auth_state.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvel {

class Clock;
class ClockTimer;

// The organisation's session time-out as the idle watch reads it.
struct IdleTimeoutSetting {
    // 30 while the general settings have not loaded; 0 or less switches the time-out off.
    qint64 minutes = 30;
    bool loaded = false;
};

// What the idle watch reaches when it needs it.
struct IdleWatchServices {
    // The system clock when null.
    Clock* clock = nullptr;
    std::function<AsyncValue<AuthState>()> session;
    std::function<IdleTimeoutSetting()> timeout;
    // A live meeting is open (picture-in-picture controller).
    std::function<bool()> liveMeetingActive;
    // Open call screens and live workspaces.
    std::function<int()> busyScreens;
    // What the warning opens over; null while there is no navigator.
    std::function<QWidget*()> navigatorContext;
    // The warning ends (as `expired`) once `stop` is requested: the watch asks for it when it goes.
    std::function<QCoro::Task<SessionTimeoutChoice>(QWidget* context, std::chrono::seconds grace,
                                                    std::stop_token stop)>
        showWarning;
    std::function<QCoro::Task<>()> signOut;
    std::function<void(const QString& text)> showMessage;
    // Device check-in after "I'm here"; its failures are ignored.
    std::function<QCoro::Task<>()> checkin;
};

// Signs an idle member out: one timer armed for the warning's moment whenever the plan is made again
// (sign-in, activity, a call screen opening or closing, new settings), the warning with its countdown,
// and the check on returning to the foreground. Guests and anyone in a live meeting or call are never
// timed out. Writes its diagnostics lines under "idle".
class IdleWatch : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDiagTag = "idle";
    // Activity re-arms the timer at most this often.
    static constexpr std::chrono::seconds kActivityThrottle{5};
    // A warning shown on returning to the foreground counts down at least this long.
    static constexpr std::chrono::seconds kMinResumeCountdown{5};

    explicit IdleWatch(IdleWatchServices services, QObject* parent = nullptr);
    ~IdleWatch() override;

    bool warningOpen() const { return _warningOpen; }
    bool isArmed() const;
    std::optional<std::chrono::milliseconds> lastActivity() const { return _lastActivity; }

    // Records now as the last user activity.
    void recordActivity();
    // Makes the plan again and arms the timer for its warning (or leaves it off).
    void restartIdleWatch();
    void cancelIdleWatch();
    // Pointer and key activity anywhere in the application.
    void onUserInteraction();
    // On returning to the foreground: signs out, warns or re-arms by the time spent away.
    void enforceIdleOnResume();
    QCoro::Task<> showTimeoutWarning(std::chrono::seconds grace);
    QCoro::Task<> refreshSession();

private:
    bool _signedIn() const;
    bool _guest() const;
    bool _liveMeeting() const;
    void _arm(std::chrono::milliseconds in, std::chrono::seconds grace);
    QCoro::Task<> _signOut(SessionTimeoutChoice reason, bool withMessage);
    void _signedOutNotice();
    Clock& _clock() const;

    IdleWatchServices _services;
    ClockTimer* _timer = nullptr;
    std::chrono::seconds _armedGrace{0};
    std::optional<std::chrono::milliseconds> _lastActivity;
    bool _warningOpen = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // Requested when the watch goes, so a warning still open ends instead of waiting for ever.
    std::stop_source _stop;
};

} // namespace quorvel
