#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/calls/busy_screens.h"

namespace quorvel {

// The in-call screen. While it is open it counts as a busy screen, so the idle time-out leaves the
// session alone.
//
// Until the calls feature brings the call itself, the page only names the call it stands for.
class CallScreen : public PageScaffold {
    Q_OBJECT
public:
    CallScreen(QString callId, QString threadId, QString callerName, bool video, QWidget* parent = nullptr);

    QString callId() const { return _callId; }
    QString threadId() const { return _threadId; }
    QString callerName() const { return _callerName; }
    bool video() const { return _video; }

private:
    QString _callId;
    QString _threadId;
    QString _callerName;
    bool _video;
    BusyScreenGuard _busy;
};

} // namespace quorvel
