#include "app/idle_watch.h"

#include "core/diag/diag.h"
#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "router/app_redirect.h"

using namespace std::chrono;
using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

void idleLine(const QString& event, const QString& detail = {})
{
    diag(QString::fromLatin1(IdleWatch::kDiagTag), event, detail);
}

QString secondsText(milliseconds duration)
{
    return QString::number(duration_cast<seconds>(duration).count()) + u's';
}

QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

IdleWatch::IdleWatch(IdleWatchServices services, QObject* parent)
    : QObject(parent)
    , _services(std::move(services))
{
    _timer = _clock().createTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &ClockTimer::timeout, this, [this] { spawn(showTimeoutWarning(_armedGrace)); });
}

IdleWatch::~IdleWatch()
{
    *_alive = false;
    _stop.request_stop();
}

Clock& IdleWatch::_clock() const
{
    return _services.clock ? *_services.clock : Clock::system();
}

bool IdleWatch::isArmed() const
{
    return _timer->isActive();
}

bool IdleWatch::_signedIn() const
{
    return isSignedIn(_services.session());
}

bool IdleWatch::_guest() const
{
    const AsyncValue<AuthState> session = _services.session();
    const AuthState* state = session.valueOrNull();
    return state && state->isGuest;
}

bool IdleWatch::_liveMeeting() const
{
    return _services.liveMeetingActive && _services.liveMeetingActive();
}

void IdleWatch::recordActivity()
{
    _lastActivity = _clock().elapsed();
}

void IdleWatch::cancelIdleWatch()
{
    _timer->stop();
}

void IdleWatch::_arm(milliseconds in, seconds grace)
{
    _timer->stop();
    _armedGrace = grace;
    _timer->start(in);
}

void IdleWatch::restartIdleWatch()
{
    cancelIdleWatch();
    if (_warningOpen)
        return;
    const bool signedIn = _signedIn();
    const bool guest = _guest();
    const bool live = _liveMeeting() || (_services.busyScreens && _services.busyScreens() > 0);
    const IdleTimeoutSetting setting = _services.timeout ? _services.timeout() : IdleTimeoutSetting{};
    const std::optional<IdleTimeoutPlan> plan = idleTimeoutPlan(signedIn, guest, live, setting.minutes);
    if (plan) {
        _arm(plan->warnIn, plan->grace);
        idleLine(u"arm"_s,
                 u"minutes=%1 warnIn=%2 grace=%3 loaded=%4"_s.arg(setting.minutes)
                     .arg(secondsText(plan->warnIn), secondsText(plan->grace), boolText(setting.loaded)));
        return;
    }
    QString reason;
    if (!signedIn)
        reason = u"not-authenticated"_s;
    else if (guest)
        reason = u"guest-session"_s;
    else if (live)
        reason = u"live-session-active (meeting/call)"_s;
    else
        reason = u"disabled minutes=%1 loaded=%2"_s.arg(setting.minutes).arg(boolText(setting.loaded));
    idleLine(u"skip"_s, reason);
}

void IdleWatch::onUserInteraction()
{
    if (_warningOpen)
        return;
    const milliseconds now = _clock().elapsed();
    if (_lastActivity && now - *_lastActivity < kActivityThrottle)
        return;
    _lastActivity = now;
    restartIdleWatch();
}

QCoro::Task<> IdleWatch::showTimeoutWarning(seconds grace)
{
    idleLine(u"fire"_s, u"grace="_s + secondsText(grace));
    if (_warningOpen || !_signedIn())
        co_return;
    if (_liveMeeting()) {
        idleLine(u"fire-skip"_s, u"live-meeting-active"_s);
        restartIdleWatch();
        co_return;
    }
    QWidget* context = _services.navigatorContext ? _services.navigatorContext() : nullptr;
    if (!context) {
        idleLine(u"fire-skip"_s, u"no-navigator-context"_s);
        restartIdleWatch();
        co_return;
    }
    _warningOpen = true;
    cancelIdleWatch();
    idleLine(u"warn-shown"_s);

    const std::weak_ptr<bool> alive = _alive;
    SessionTimeoutChoice choice = SessionTimeoutChoice::expired;
    std::optional<QString> failure;
    try {
        choice = co_await _services.showWarning(context, grace, _stop.get_token());
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = u"unknown error"_s;
    }
    if (alive.expired())
        co_return;
    if (failure) {
        idleLine(u"warn-error"_s, *failure);
        choice = SessionTimeoutChoice::expired;
    }
    _warningOpen = false;
    idleLine(u"warn-choice"_s, sessionTimeoutChoiceText(choice));

    if (choice == SessionTimeoutChoice::stay) {
        co_await refreshSession();
        co_return;
    }
    if (_liveMeeting()) {
        restartIdleWatch();
        co_return;
    }
    idleLine(u"signout"_s, sessionTimeoutChoiceText(choice));
    co_await _signOut(choice, choice == SessionTimeoutChoice::expired);
}

QCoro::Task<> IdleWatch::_signOut(SessionTimeoutChoice reason, bool withMessage)
{
    Q_UNUSED(reason);
    const std::weak_ptr<bool> alive = _alive;
    if (_services.signOut)
        co_await _services.signOut();
    if (withMessage && !alive.expired())
        _signedOutNotice();
}

void IdleWatch::_signedOutNotice()
{
    if (_services.showMessage)
        _services.showMessage(L10n::t(u"Signed out after a period of inactivity."_s));
}

QCoro::Task<> IdleWatch::refreshSession()
{
    recordActivity();
    restartIdleWatch();
    if (!_services.checkin)
        co_return;
    try {
        co_await _services.checkin();
    } catch (...) {
    }
}

void IdleWatch::enforceIdleOnResume()
{
    if (_warningOpen || !_signedIn() || _guest())
        return;
    if (_liveMeeting()) {
        restartIdleWatch();
        return;
    }
    const IdleTimeoutSetting setting = _services.timeout ? _services.timeout() : IdleTimeoutSetting{};
    if (setting.minutes <= 0) {
        restartIdleWatch();
        return;
    }
    if (!_lastActivity) {
        recordActivity();
        restartIdleWatch();
        return;
    }
    const milliseconds idle = _clock().elapsed() - *_lastActivity;
    const milliseconds total = duration_cast<milliseconds>(minutes(setting.minutes));
    idleLine(u"resume"_s, u"idle=%1 total=%2"_s.arg(secondsText(idle), secondsText(total)));
    if (idle >= total) {
        idleLine(u"signout"_s, u"resume-expired"_s);
        spawn(_signOut(SessionTimeoutChoice::expired, true));
        return;
    }
    const seconds grace = idleGraceFor(total);
    if (idle < total - grace) {
        const milliseconds warnIn = total - grace - idle;
        cancelIdleWatch();
        _arm(warnIn, grace);
        idleLine(u"resume-arm"_s, u"warnIn="_s + secondsText(warnIn));
        return;
    }
    const seconds left = std::max(duration_cast<seconds>(total - idle), kMinResumeCountdown);
    spawn(showTimeoutWarning(left));
}

} // namespace quorvel
