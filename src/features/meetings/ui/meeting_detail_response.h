#pragma once

#include "features/meetings/meeting_response_state.h"
#include "features/meetings/ui/meeting_detail_section.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace quorvel {

// The meeting page's answer section: answering the invitation, delegating attendance and deciding on
// a delegation received. Each answer runs under the page's busy flag and reloads the answer shown.
class MeetingResponseSection : public MeetingDetailSection {
    Q_OBJECT
public:
    // `context` is the page, over which the delegation dialog opens.
    MeetingResponseSection(ProviderScope& scope, MeetingDetailHost& host, QString meetingId,
                           QWidget* context);

    // "Your response" with the answer as the server knows it.
    QWidget* build(QWidget* parent);

private:
    QWidget* _body(const MeetingResponseState& state);
    QCoro::Task<> _run(std::function<QCoro::Task<MeetingResponseState>()> action, QString successText);
    void _respond(const QString& response, const QString& label);
    QCoro::Task<> _delegate();
    void _revoke();
    void _decision(bool accept);
};

} // namespace quorvel
