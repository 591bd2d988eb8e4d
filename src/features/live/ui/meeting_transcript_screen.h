#pragma once

#include "core/widgets/page_scaffold.h"

namespace quorvel {

// The transcript of a meeting that has ended.
//
// Stand-in, until the live workspace's part of it is built: a page titled with the meeting that says
// what will be shown here.
class MeetingTranscriptScreen : public PageScaffold {
    Q_OBJECT
public:
    MeetingTranscriptScreen(QString meetingId, QString meetingTitle, QWidget* parent = nullptr);

    const QString& meetingId() const { return _meetingId; }

private:
    QString _meetingId;
};

} // namespace quorvel
