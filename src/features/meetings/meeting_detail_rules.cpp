/*
 * Decides the texts, colours and choices of the meeting page from plain values, without changing
 * any of them. The first group deals with the meeting itself, its sessions, publishing and its
 * place; the second with the user's answer and delegation; the third with the approval chain. Most
 * functions are a ladder of cases in which the first match wins, so the order of the tests is part
 * of the rule.
 */
#include "features/meetings/meeting_detail_rules.h"

#include "core/l10n/l10n.h"
#include "domain/meeting_dates.h"
#include "domain/meetings_filters.h"

#include <QRegularExpression>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace quorvel::meeting_detail {

namespace {

// The public web map search that a venue without a map address opens.
const QString kMapSearch = u"https://www.google.com/maps/search/"_s;

// These three states close a meeting for good here: sessions lose their actions and responseView
// offers no answer or delegation.
bool isOver(MeetingLifecycleStatus status)
{
    return status == MeetingLifecycleStatus::cancelled || status == MeetingLifecycleStatus::completed ||
           status == MeetingLifecycleStatus::deleted;
}

} // namespace

QString pageTitle(const MeetingInvitation& m)
{
    return m.meetingTitle.isEmpty() ? L10n::t(u"Meeting"_s) : m.meetingTitle;
}

// Case is ignored, so "Organizer" and "ORGANIZER" both match.
bool isOrganizer(const MeetingInvitation& m)
{
    return m.participantRole.toLower() == "organizer"_L1;
}

// Both spellings of the cancelled word are tested, as either may arrive. A terminal meeting with
// any other first session word counts as ended.
bool meetingEnded(const MeetingInvitation& m)
{
    const QString word = m.firstSessionWord();
    return meetingIsTerminal(m) && word != "cancelled"_L1 && word != "canceled"_L1;
}

// The meeting and the session must both still be open. The session's word is trimmed and
// lower-cased first, so " Ended " blocks the action, while an empty status does not.
bool canActOnSession(const MeetingInvitation& m, const MeetingSession& session)
{
    static const QStringList kOver{u"closed"_s,   u"completed"_s, u"ended"_s,
                                   u"finished"_s, u"cancelled"_s, u"canceled"_s};
    return !m.isAccessOnly() && !isOver(m.status()) && !kOver.contains(session.status.trimmed().toLower());
}

QString sessionHeading(const MeetingSession& session)
{
    if (session.sessionStart.isValid())
        return meeting_dates::cardDate(session.sessionStart);
    return session.sessionTitle.isEmpty() ? L10n::t(u"Session"_s) : session.sessionTitle;
}

QString viewOnlyLabel(const std::optional<AdditionalAccessGrant>& grant)
{
    return L10n::f(u"View only · {0}"_s, {grant ? grant->accessType : L10n::t(u"Observer"_s)});
}

// View-only access outweighs the role: even an organiser gets no box on an access-only meeting.
bool showsPublishBox(const MeetingInvitation& m)
{
    const MeetingLifecycleStatus status = m.status();
    return isOrganizer(m) && !m.isAccessOnly() &&
           (status == MeetingLifecycleStatus::draft || status == MeetingLifecycleStatus::inReview);
}

// The meeting's own canPublish() is asked first, so approval data cannot open the gate alone.
// Without approval data the button is offered; with it, the approval's canPublish flag chooses
// between the button and the hint.
PublishGate publishGate(const MeetingInvitation& m, const std::optional<MeetingApprovalStatus>& approval)
{
    if (!m.canPublish())
        return PublishGate::none;
    return !approval || approval->canPublish ? PublishGate::button : PublishGate::approvalFirst;
}

std::optional<QUrl> locationAddress(const MeetingInvitation& m)
{
    static const QRegularExpression scheme(u"^[a-z][a-z0-9+.\\-]*://"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    QUrl address;
    const QString map = m.venueMapUrl.trimmed();
    if (!map.isEmpty()) {
        address = QUrl(scheme.match(map).hasMatch() ? map : u"https://"_s + map, QUrl::TolerantMode);
    } else if (!m.venue.trimmed().isEmpty()) {
        address = QUrl(kMapSearch);
        QUrlQuery query;
        query.addQueryItem(u"api"_s, u"1"_s);
        // Encoding the venue first keeps its special characters inside the query value: "R&D Hall"
        // becomes "R%26D%20Hall", where a bare "&" would start a new parameter. The encoded bytes
        // are plain ASCII, so the Latin-1 conversion loses nothing.
        query.addQueryItem(u"query"_s, QString::fromLatin1(QUrl::toPercentEncoding(m.venue.trimmed())));
        address.setQuery(query);
    }
    const QString kind = address.scheme().toLower();
    // Every path ends in this test. With neither map address nor venue the address is still the
    // empty QUrl, which is invalid and gives none.
    if (!address.isValid() || address.host().isEmpty() || (kind != "http"_L1 && kind != "https"_L1))
        return std::nullopt;
    return address;
}

// Using pageTitle() means an untitled meeting is still named, as "Quorvel — Meeting: Meeting" in
// English.
QString shareSubject(const MeetingInvitation& m)
{
    return L10n::f(u"Quorvel — Meeting: {0}"_s, {pageTitle(m)});
}

// --- answering and delegation --------------------------------------------------------------------------

ResponseView responseView(const MeetingResponseState& state, const MeetingInvitation& m)
{
    using Kind = ResponseView::Kind;
    // The view starts as a notice, so the branches that set only a text can return it without
    // naming a kind.
    ResponseView view;
    const std::optional<ParticipantState> me = state.self();
    if (!me) {
        view.text = isOrganizer(m) ? L10n::t(u"You are the organiser of this meeting — no RSVP needed."_s)
                                   : L10n::t(u"You are not on the participant list for this meeting."_s);
        return view;
    }
    // This stands before the delegation cases so that a finished meeting shows the recorded
    // response at most, and never accept, reject, revoke or answer buttons.
    if (isOver(m.status())) {
        view.text = me->responseStatusLabel.isEmpty()
                        ? L10n::t(u"This meeting has ended."_s)
                        : L10n::f(u"Your response: {0}"_s, {me->responseStatusLabel});
        return view;
    }
    // The entry found may belong to someone who delegated to the user. The isCurrentUser test
    // keeps the user's own entry out of this case and the next, so it goes on to the delegation
    // and answer cases.
    if (!me->isCurrentUser && me->isPendingDelegate) {
        view.kind = Kind::pendingDelegation;
        view.text = L10n::t(u"A participant has delegated their attendance to you."_s);
        if (!me->delegationNote.isEmpty())
            view.note = L10n::f(u"Note: {0}"_s, {me->delegationNote});
        return view;
    }
    if (!me->isCurrentUser && me->isActiveDelegate) {
        view.text = L10n::t(u"You are attending on behalf of another participant."_s);
        return view;
    }
    // Status 5 always lands here, but 4 only when a delegate's name is known; 4 with just an
    // e-mail goes on to the answers. The e-mail fallback below therefore serves status 5 alone,
    // and the "Delegated to" text always has a name to show.
    if (me->responseStatus == 5 || (me->responseStatus == 4 && !me->delegatedToName.isEmpty())) {
        const QString delegate = me->delegatedToName.isEmpty() ? me->delegatedToEmail : me->delegatedToName;
        view.kind = Kind::delegation;
        if (me->responseStatus == 4)
            view.text = L10n::f(u"Delegated to {0}."_s, {delegate});
        else if (delegate.isEmpty())
            view.text = L10n::t(u"Delegation pending."_s);
        else
            view.text = L10n::f(u"Delegation pending to {0}."_s, {delegate});
        view.canRevoke = me->canRevokeDelegation;
        return view;
    }
    view.kind = Kind::answers;
    if (!me->responseStatusLabel.isEmpty())
        view.current = L10n::f(u"Current: {0}"_s, {me->responseStatusLabel});
    return view;
}

// Without a name the role is dropped too, and the e-mail stands alone.
QString delegateCandidateLabel(const DelegateCandidate& candidate)
{
    if (candidate.name.isEmpty())
        return candidate.email;
    return candidate.role.isEmpty() ? candidate.name : candidate.name + u" · "_s + candidate.role;
}

// --- agenda approval -----------------------------------------------------------------------------------

Chip approvalChip(const QString& status)
{
    // The words are matched exactly. Anything else, "None" and an empty status included, ends as
    // "Not submitted" without a colour. The colours are ARGB values whose leading FF makes them
    // opaque.
    if (status == "Approved"_L1)
        return {L10n::t(u"Approved"_s), QColor::fromRgba(0xFF1F7D32)};
    if (status == "InProgress"_L1)
        return {L10n::t(u"In review"_s), QColor::fromRgba(0xFF0078AE)};
    if (status == "ChangesRequested"_L1)
        return {L10n::t(u"Changes requested"_s), QColor::fromRgba(0xFFE08600)};
    if (status == "Rejected"_L1)
        return {L10n::t(u"Rejected"_s), QColor::fromRgba(0xFFB3261E)};
    return {L10n::t(u"Not submitted"_s), std::nullopt};
}

QString approvalChainLine(const MeetingApprovalStatus& approval)
{
    if (approval.chainName.isEmpty())
        return {};
    // Only "Parallel" gives the all-reviewers wording; any other type reads as in order, which
    // agrees with the "Sequential" default set when parsing.
    return approval.approvalType == "Parallel"_L1
               ? L10n::f(u"{0} · all reviewers must approve"_s, {approval.chainName})
               : L10n::f(u"{0} · reviewers approve in order"_s, {approval.chainName});
}

// Each test removes one state, so the last return is reached only while a review is in progress.
QString approvalHeadline(const MeetingApprovalStatus& approval, const MeetingInvitation& m)
{
    if (approval.isApproved()) {
        // Only an organiser whose meeting is still unpublished is invited to publish; everyone
        // else just learns of the approval.
        return approval.isOrganiser && !m.isPublished
                   ? L10n::t(u"Approved — you can publish this meeting now."_s)
                   : L10n::t(u"The agenda has been approved."_s);
    }
    if (approval.isRejected())
        return L10n::t(u"Rejected. Review the comments, make changes, then resubmit."_s);
    if (approval.isChangesRequested())
        return L10n::t(u"Changes requested. Update the agenda, then resubmit."_s);
    // Besides "None" this also catches a status word that no check recognises, which is then shown
    // as not yet submitted.
    if (!approval.isInProgress()) {
        return approval.isOrganiser
                   ? L10n::t(u"This meeting needs agenda approval before it can be published."_s)
                   : L10n::t(u"This meeting requires agenda approval before publishing."_s);
    }
    return approval.submittedByName.isEmpty()
               ? L10n::t(u"Awaiting review."_s)
               : L10n::f(u"Awaiting review. Submitted by {0}."_s, {approval.submittedByName});
}

// The order number is shown as it comes, so an unnamed stage with order 2 is "Stage 2".
QString stageTitle(const ApprovalStageStatus& stage)
{
    return stage.stageName.isEmpty() ? L10n::f(u"Stage {0}"_s, {QString::number(stage.stageOrder)})
                                     : stage.stageName;
}

QString stageReviewersLine(const ApprovalStageStatus& stage)
{
    QStringList reviewers;
    for (const ApprovalReviewerStatus& r : stage.reviewers) {
        QString who = !r.name.isEmpty() ? r.name : !r.roleCode.isEmpty() ? r.roleCode : r.email;
        // A request for changes and a rejection share the ✗, and any other decision leaves the
        // name unmarked: "Ann ✓, Ben ✗, Cy".
        if (r.decision == "Approved"_L1)
            who += u" ✓"_s;
        else if (r.decision == "ChangesRequested"_L1 || r.decision == "Rejected"_L1)
            who += u" ✗"_s;
        reviewers.append(who);
    }
    return reviewers.join(u", "_s);
}

QStringList stageCommentLines(const ApprovalStageStatus& stage)
{
    QStringList lines;
    for (const ApprovalReviewerStatus& r : stage.reviewers) {
        // Trimming comes first so that a comment of spaces alone yields no line. The author falls
        // back from name straight to e-mail, without the role code that the reviewers line tries
        // in between.
        const QString comment = r.comment.trimmed();
        if (!comment.isEmpty())
            lines.append(u"“"_s + comment + u"” — "_s + (r.name.isEmpty() ? r.email : r.name));
    }
    return lines;
}

QString decisionHeading(const MeetingApprovalStatus& approval)
{
    return approval.myActionableStageName.isEmpty()
               ? L10n::t(u"Your decision"_s)
               : L10n::f(u"Your decision · {0}"_s, {approval.myActionableStageName});
}

// Both outcomes that send the agenda back count as a second round; every other status gets the
// first-time label.
QString submitLabel(const MeetingApprovalStatus& approval)
{
    return approval.isChangesRequested() || approval.isRejected() ? L10n::t(u"Resubmit for approval"_s)
                                                                  : L10n::t(u"Submit for approval"_s);
}

// Expects the word of a decision just taken. Whatever is neither "Approved" nor "Rejected" is
// reported as a request for changes.
QString decisionDoneMessage(const QString& decision)
{
    if (decision == "Approved"_L1)
        return L10n::t(u"Approved."_s);
    if (decision == "Rejected"_L1)
        return L10n::t(u"Rejected."_s);
    return L10n::t(u"Changes requested."_s);
}

} // namespace quorvel::meeting_detail
