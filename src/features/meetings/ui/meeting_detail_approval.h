#pragma once

#include "features/meetings/meeting_approval_status.h"
#include "features/meetings/ui/meeting_detail_section.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorvel {

// The meeting page's agenda-approval card: the chain's state, its stages and reviewers, the reviewer's
// decision and the organiser's submission. It keeps the approval status and tells the page when the
// card must be drawn again.
class MeetingApprovalSection : public MeetingDetailSection {
    Q_OBJECT
public:
    // `context` is the page, over which the decision sheet opens.
    MeetingApprovalSection(ProviderScope& scope, MeetingDetailHost& host, QString meetingId,
                           QWidget* context);

    const std::optional<MeetingApprovalStatus>& approval() const { return _approval; }
    // The card, or null when the meeting needs no approval.
    QWidget* build(QWidget* parent);
    QCoro::Task<> load();

private:
    QWidget* _stageTile(const ApprovalStageStatus& stage, QWidget* parent);
    QCoro::Task<> _submit();
    QCoro::Task<> _openDecideSheet(QString decision);
    QCoro::Task<> _decide(QString decision, QString comment);

    std::optional<MeetingApprovalStatus> _approval;
};

} // namespace quorvel
