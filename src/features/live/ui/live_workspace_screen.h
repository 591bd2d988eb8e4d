#pragma once

#include "core/widgets/page_scaffold.h"

namespace quorvel {

// The live-meeting page of one meeting.
//
// Until the live workspace is built: a page titled with the meeting that says so.
class LiveWorkspaceScreen : public PageScaffold {
    Q_OBJECT
public:
    LiveWorkspaceScreen(QString meetingId, QString meetingTitle, QString organizerName,
                        QWidget* parent = nullptr);

    const QString& meetingId() const { return _meetingId; }
    const QString& organizerName() const { return _organizerName; }

private:
    QString _meetingId;
    QString _organizerName;
};

} // namespace quorvel
