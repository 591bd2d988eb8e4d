#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

namespace quorvel {

// When an idle session is warned and for how long the warning counts down before it signs out.
struct IdleTimeoutPlan {
    // How long the warning counts down.
    std::chrono::seconds grace;
    // How long after arming the warning appears; warnIn + grace is the whole time-out.
    std::chrono::seconds warnIn;

    bool operator==(const IdleTimeoutPlan&) const = default;
};

// The longest a warning counts down.
inline constexpr std::chrono::seconds kMaxIdleGrace{120};
// The shortest, unless the whole time-out is shorter still.
inline constexpr std::chrono::seconds kMinIdleGrace{20};

// Two minutes for a time-out longer than that; otherwise half of it in whole seconds, at least
// kMinIdleGrace and at most the whole time-out.
std::chrono::seconds idleGraceFor(std::chrono::milliseconds total);

// No plan for someone not signed in, a guest, anyone in a live meeting or call, or a time-out under
// one minute; otherwise the time-out of `minutes` split into its warning and its countdown.
std::optional<IdleTimeoutPlan> idleTimeoutPlan(bool signedIn, bool guest, bool liveSession, qint64 minutes);

// The answer of the inactivity warning.
enum class SessionTimeoutChoice { stay, signOutNow, expired };

// "SessionTimeoutChoice." and the value's name, as diagnostics lines write it.
QString sessionTimeoutChoiceText(SessionTimeoutChoice choice);

} // namespace quorvel
