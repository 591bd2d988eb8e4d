#pragma once

#include "domain/additional_access_grant.h"
#include "domain/meeting_invitation.h"
#include "features/meetings/delegate_candidate.h"
#include "features/meetings/meeting_approval_status.h"
#include "features/meetings/meeting_response_state.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// What the meeting page shows and offers, decided from the meeting, its answer state and its agenda
// approval: the rules a test reaches without the page. Texts come back in the interface language.
namespace quorvel::meeting_detail {

// The app bar's title: the meeting's title, or "Meeting".
QString pageTitle(const MeetingInvitation& m);
bool isOrganizer(const MeetingInvitation& m);
// The transcript and the draft minutes exist: the meeting is over, and not because its first session
// was called off.
bool meetingEnded(const MeetingInvitation& m);
// Whether a session offers Start or Join.
bool canActOnSession(const MeetingInvitation& m, const MeetingSession& session);
// "Mon, 14 Dec 2026 • 9:00 AM", else the session's title, else "Session".
QString sessionHeading(const MeetingSession& session);
// The view-only pill: the grant's access type, or "Observer" without a grant.
QString viewOnlyLabel(const std::optional<AdditionalAccessGrant>& grant);
// The organiser's publish box shows for a draft or a meeting in review of an organiser.
bool showsPublishBox(const MeetingInvitation& m);

// What the publish box ends with.
enum class PublishGate {
    none,          // the meeting cannot be published yet
    button,        // "Publish to participants"
    approvalFirst, // "Complete agenda approval below before publishing."
};
PublishGate publishGate(const MeetingInvitation& m, const std::optional<MeetingApprovalStatus>& approval);

// The address the venue row opens: the map address (with "https://" in front when it names no scheme),
// else a web map search for the venue. None when there is nothing to open, and for any scheme but
// http and https: a meeting's data must not make the desktop run another kind of link.
std::optional<QUrl> locationAddress(const MeetingInvitation& m);
// The subject of a shared link: "Quorvel — Meeting: {title}".
QString shareSubject(const MeetingInvitation& m);

// --- answering and delegation ------------------------------------------------------------------------

struct ResponseView {
    enum class Kind {
        notice,            // only `text`
        pendingDelegation, // `text`, `note`, "Accept delegation" and "Reject"
        delegation,        // `text`, and "Revoke delegation" when `canRevoke`
        answers,           // `current` (may be empty), the three answers and "Delegate to another member"
    };
    Kind kind = Kind::notice;
    QString text;
    QString note;
    bool canRevoke = false;
    QString current;
};
ResponseView responseView(const MeetingResponseState& state, const MeetingInvitation& m);
// How the delegate dialog lists a member: "name · role", the name alone, or the e-mail.
QString delegateCandidateLabel(const DelegateCandidate& candidate);

// --- agenda approval ---------------------------------------------------------------------------------

struct Chip {
    QString text;
    std::optional<QColor> color; // none: the muted colour
};
Chip approvalChip(const QString& status);
// "{chain} · all reviewers must approve" or "{chain} · reviewers approve in order"; empty without a
// chain name.
QString approvalChainLine(const MeetingApprovalStatus& approval);
QString approvalHeadline(const MeetingApprovalStatus& approval, const MeetingInvitation& m);
QString stageTitle(const ApprovalStageStatus& stage);
// Every reviewer by name, role code or e-mail, with ✓ or ✗ for a decision taken; empty without reviewers.
QString stageReviewersLine(const ApprovalStageStatus& stage);
// "“comment” — name" for each reviewer who left a comment.
QStringList stageCommentLines(const ApprovalStageStatus& stage);
// "Your decision · {stage}" or "Your decision".
QString decisionHeading(const MeetingApprovalStatus& approval);
QString submitLabel(const MeetingApprovalStatus& approval);
// The message after a decision was recorded.
QString decisionDoneMessage(const QString& decision);

} // namespace quorvel::meeting_detail
