/*
 * Turns a live snapshot and the workspace's inputs into the values the cockpit draws: menu
 * entries, badge text, panel rectangle, bar buttons and lists of people. The functions are free
 * and keep no state between calls. The presenter test feeds both the laser rule and the button
 * bar, and the laser rule then decides one button of that bar. Labels go through the translator
 * while ids and values stay fixed, so code that reacts to a choice must match on the latter.
 */
#include "features/live_workspace/live_cockpit_model.h"

#include "core/l10n/l10n.h"
#include "features/live_workspace/live_workspace_controller.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kChatWideShare = 0.42;
constexpr int kChatMinWidth = 340;
constexpr int kChatMaxWidth = 460;
constexpr double kChatNarrowTapShare = 0.16;
constexpr int kBadgeMax = 99;

} // namespace

QList<CockpitMenuEntry> cockpitMenuEntries(const LiveSnapshot& snapshot, const CockpitMenuInputs& in)
{
    QList<CockpitMenuEntry> entries;
    const bool presented = snapshot.hasPresentedDocument();
    if (presented)
        entries.append({L10n::t(u"Annotations list"_s), u"annotations"_s});
    if (presented && in.hasPrivate)
        entries.append({L10n::t(u"Delete my private annotations"_s), u"delprivate"_s});
    entries.append({L10n::t(u"Document versions"_s), u"versions"_s});
    if (presented)
        entries.append({L10n::t(u"Mark document as read"_s), u"markread"_s});
    if (snapshot.hasMultipleDevices())
        entries.append({L10n::t(u"Your devices"_s), u"devices"_s});
    if (!in.host)
        return entries;
    // The empty value is what isDivider tests. It is appended after the host check, so other
    // users' menus never end in a divider, and the versions entry above keeps it from coming
    // first.
    entries.append({QString(), QString()});
    if (snapshot.isStarted() && !snapshot.openLiveVote() && in.votingOn)
        entries.append({L10n::t(u"Start vote"_s), u"startvote"_s});
    entries.append({L10n::t(u"Record decision"_s), u"decision"_s});
    entries.append({L10n::t(u"End meeting"_s), u"end"_s});
    return entries;
}

QString chatBadgeText(int messages, int seen)
{
    // The lower bound covers a seen count above the message count: 5 messages with 7 seen gives
    // -2, clamped to 0, so no badge. 250 messages with 3 seen shows "99".
    const int unseen = std::clamp(messages - seen, 0, kBadgeMax);
    return unseen < 1 ? QString() : QString::number(unseen);
}

QRect chatPanelRect(const QSize& size, bool wide, bool rightToLeft)
{
    if (!wide) {
        // The height is what remains after the truncated top, so both parts add up exactly: a
        // height of 810 gives a top of 129 and a panel of 681.
        const int top = int(size.height() * kChatNarrowTapShare);
        return {0, top, size.width(), size.height() - top};
    }
    // A width of 1010 gives 424, 700 is raised from 294 to 340, and 1400 is cut from 588 to 460.
    // The outer minimum matters below 340, where the clamp alone would make the panel wider than
    // its body.
    const int width =
        std::min(size.width(), std::clamp(int(size.width() * kChatWideShare), kChatMinWidth, kChatMaxWidth));
    // The trailing edge: the right in English, the left in Arabic.
    const int left = rightToLeft ? 0 : size.width() - width;
    return {left, 0, width, size.height()};
}

LaserPolicy laserPolicyOf(const QString& setting)
{
    if (setting == u"Disabled"_s)
        return LaserPolicy::disabled;
    if (setting == u"PresenterOnly"_s)
        return LaserPolicy::presenterOnly;
    // Every text other than the two exact spellings above, an empty one included, lands here.
    return LaserPolicy::anyone;
}

bool isPresenterOf(const LiveSnapshot& snapshot, bool presenting)
{
    return presenting || snapshot.iAmController();
}

bool iRequestedToPresent(const LiveSnapshot& snapshot)
{
    for (const LiveParticipant& p : snapshot.participants) {
        if (p.sessionId == snapshot.participantSessionId)
            return p.hasRequestedToPresent;
    }
    // A user who is not in the roster counts as not having asked.
    return false;
}

bool laserAvailable(const LiveSnapshot& snapshot, const DocumentBarInputs& in)
{
    if (!in.laserSwitchOn || !in.hasLaser || in.laserPolicy == LaserPolicy::disabled)
        return false;
    // The participants' allowance is not consulted under this policy; a host or a managing user
    // passes without presenting.
    if (in.laserPolicy == LaserPolicy::presenterOnly)
        return isPresenterOf(snapshot, in.presenting) || in.host || in.laserCanManage;
    // Being host or presenter does not help here: without laserCanManage, the allowance alone
    // decides.
    return in.laserCanManage || in.laserAllowParticipants;
}

QList<DocumentBarButton> documentBarButtons(const LiveSnapshot& snapshot, const DocumentBarInputs& in)
{
    const bool presenter = isPresenterOf(snapshot, in.presenting);
    const bool mayTake = in.host || snapshot.canControlSync;
    QList<DocumentBarButton> rows;
    rows.append({u"annotate"_s, L10n::t(u"Annotate"_s), in.annotating, true});
    if (laserAvailable(snapshot, in))
        rows.append({u"laser"_s, L10n::t(u"Laser"_s), in.laserOn, true});
    rows.append({u"agenda"_s, L10n::t(u"Agenda"_s), false, true});
    // Follow, take and request exclude stop and lock. Take wins over request, and a user with
    // neither the right to take nor a session id gets only follow.
    if (!presenter) {
        rows.append({u"follow"_s, L10n::t(u"Follow"_s), false, true});
        if (mayTake)
            rows.append({u"take"_s, L10n::t(u"Take control"_s), false, !in.busy});
        else if (!snapshot.participantSessionId.isEmpty())
            rows.append({u"request"_s,
                         iRequestedToPresent(snapshot) ? L10n::t(u"Requested"_s) : L10n::t(u"Request"_s),
                         false, true});
    } else {
        rows.append({u"stop"_s, L10n::t(u"Stop"_s), false, !in.busy});
        rows.append(
            {u"lock"_s, in.screensLocked ? L10n::t(u"Unlock"_s) : L10n::t(u"Lock"_s), false, !in.busy});
    }
    if (presenter || in.host)
        rows.append({u"assign"_s, L10n::t(u"Assign"_s), false, !in.busy});
    if (in.host && in.addFileOn)
        rows.append({u"addfile"_s, L10n::t(u"Add file"_s), false, !in.busy});
    // Limited to the one policy under which laserAvailable reads laserAllowParticipants; under the
    // others the toggle would not alter its answer.
    if (in.host && in.hasLaser && in.laserPolicy == LaserPolicy::anyone)
        rows.append({u"laserpolicy"_s,
                     in.laserAllowParticipants ? L10n::t(u"Block laser"_s) : L10n::t(u"Allow laser"_s), false,
                     true});
    return rows;
}

QList<LiveParticipant> presenterRequestsOf(const LiveSnapshot& snapshot)
{
    QList<LiveParticipant> requests;
    if (!snapshot.canPresent())
        return requests;
    for (const LiveParticipant& p : snapshot.participants) {
        if (p.hasRequestedToPresent && p.connected && p.sessionId != snapshot.participantSessionId)
            requests.append(p);
    }
    return requests;
}

QList<LiveParticipant> assignCandidatesOf(const LiveSnapshot& snapshot, bool handOver)
{
    QList<LiveParticipant> withSession;
    for (const LiveParticipant& p : snapshot.participants) {
        if (p.sessionId.isEmpty() || (handOver && p.sessionId == snapshot.participantSessionId))
            continue;
        withSession.append(p);
    }
    // Filtering comes before merging, so entries without a session, and the user's own on a
    // hand-over, cannot influence the merged result.
    QList<LiveParticipant> merged =
        LiveWorkspaceController::dedupPeople(withSession, snapshot.participantSessionId);
    // Equal entries must keep their merged order, hence the stable sort: A offline, B connected, C
    // offline, D connected becomes B, D, A, C.
    if (handOver)
        std::stable_sort(
            merged.begin(), merged.end(),
            [](const LiveParticipant& a, const LiveParticipant& b) { return a.connected && !b.connected; });
    return merged;
}

bool floatingButtonsShown(bool chatOpen, bool annotating, bool rosterOpen)
{
    return !chatOpen && !annotating && !rosterOpen;
}

} // namespace quorvel
