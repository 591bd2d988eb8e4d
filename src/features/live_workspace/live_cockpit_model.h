#pragma once

#include "features/live/live_chat_message.h"
#include "features/live/live_participant.h"
#include "features/live/live_snapshot.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace quorvel {

// The pure rules of the live cockpit: which entries, buttons and badges a build shows for a snapshot and
// the workspace's state. The cockpit's widgets only draw what these answer, so the rules are tested
// without pixels.

// One entry of the cockpit's overflow menu; an entry without a value is the divider.
struct CockpitMenuEntry {
    QString text; // translated
    QString value;

    bool isDivider() const { return value.isEmpty(); }
    bool operator==(const CockpitMenuEntry&) const = default;
};

struct CockpitMenuInputs {
    bool host = false;
    // The embedded reader says it holds private annotations.
    bool hasPrivate = false;
    bool votingOn = true;
};

// The overflow menu as it opens: the reader's entries while a document is presented, the versions, the
// own devices, then the host's part after a divider.
QList<CockpitMenuEntry> cockpitMenuEntries(const LiveSnapshot& snapshot, const CockpitMenuInputs& in);

// The chat button's badge: the unseen messages clamped to 99, empty below 1.
QString chatBadgeText(int messages, int seen);

// The chat panel's rectangle in a body of `size`: along the trailing edge (42 % clamped to 340..460)
// when wide, else the bottom 84 %.
QRect chatPanelRect(const QSize& size, bool wide, bool rightToLeft);

// How the organisation lets people point ("laserPointer" of the meeting settings).
enum class LaserPolicy { anyone, presenterOnly, disabled };
LaserPolicy laserPolicyOf(const QString& setting);

// One button of the document bar.
struct DocumentBarButton {
    QString id;    // "annotate", "laser", "agenda", "follow", "take", "request", "stop", "lock", "assign",
                   // "addfile", "laserpolicy"
    QString label; // translated
    bool active = false;
    bool enabled = true;

    bool operator==(const DocumentBarButton&) const = default;
};

struct DocumentBarInputs {
    bool host = false;
    bool presenting = false; // the workspace's own claim
    bool busy = false;
    bool annotating = false;
    bool laserOn = false;
    bool screensLocked = false;
    bool addFileOn = true;
    // The laser: the switch, the client, the policy and what the hub said of this user.
    bool laserSwitchOn = true;
    bool hasLaser = false;
    LaserPolicy laserPolicy = LaserPolicy::anyone;
    bool laserCanManage = false;
    bool laserAllowParticipants = true;
};

// Whether "Laser" is offered.
bool laserAvailable(const LiveSnapshot& snapshot, const DocumentBarInputs& in);
// The presenter test used across the workspace: the own claim or the snapshot's.
bool isPresenterOf(const LiveSnapshot& snapshot, bool presenting);
// Whether the own roster entry asks to present.
bool iRequestedToPresent(const LiveSnapshot& snapshot);
// The bar's buttons, in order, with their labels and their enabling.
QList<DocumentBarButton> documentBarButtons(const LiveSnapshot& snapshot, const DocumentBarInputs& in);

// The requests the banner lists: connected participants other than the user who ask to present, in
// snapshot order; none unless the user may present.
QList<LiveParticipant> presenterRequestsOf(const LiveSnapshot& snapshot);

// The people the presenter role may go to: everyone with a session, merged; for a hand-over before
// leaving the user is left out and the connected come first.
QList<LiveParticipant> assignCandidatesOf(const LiveSnapshot& snapshot, bool handOver);

// The floating buttons are hidden while the chat, the annotation tools or the roster are open.
bool floatingButtonsShown(bool chatOpen, bool annotating, bool rosterOpen);

} // namespace quorvel
