#include "app/idle_timeout_plan.h"

#include <algorithm>

using namespace std::chrono;
using namespace Qt::StringLiterals;

namespace quorvel {

seconds idleGraceFor(milliseconds total)
{
    if (total > kMaxIdleGrace)
        return kMaxIdleGrace;
    const seconds whole = duration_cast<seconds>(total);
    return std::min(std::max(whole / 2, kMinIdleGrace), whole);
}

std::optional<IdleTimeoutPlan> idleTimeoutPlan(bool signedIn, bool guest, bool liveSession, qint64 minutes)
{
    if (!signedIn || guest || liveSession || minutes < 1)
        return std::nullopt;
    const seconds total = duration_cast<seconds>(std::chrono::minutes(minutes));
    const seconds grace = idleGraceFor(total);
    return IdleTimeoutPlan{.grace = grace, .warnIn = total - grace};
}

QString sessionTimeoutChoiceText(SessionTimeoutChoice choice)
{
    switch (choice) {
    case SessionTimeoutChoice::stay:
        return u"SessionTimeoutChoice.stay"_s;
    case SessionTimeoutChoice::signOutNow:
        return u"SessionTimeoutChoice.signOutNow"_s;
    case SessionTimeoutChoice::expired:
        break;
    }
    return u"SessionTimeoutChoice.expired"_s;
}

} // namespace quorvel
