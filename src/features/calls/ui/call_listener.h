#pragma once

#include "features/calls/call_event.h"
#include "features/calls/incoming_call.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorvel {

class CallHeadsUp;
class CallService;
class ProviderScope;

// Wraps the home shell and shows the calls that ring for the user: the full incoming-call page when
// the user is free (one at a time; a call that rings while it is up is not shown), or a small notice
// over the window while the user is in a call or a live meeting. It brings the window to the front
// first.
class CallListener : public QWidget {
    Q_OBJECT
public:
    CallListener(ProviderScope& scope, QWidget* child, QWidget* parent = nullptr);
    ~CallListener() override;

    QWidget* child() const { return _child; }
    // The notice shown now, or null.
    CallHeadsUp* headsUp() const;
    bool isFullScreenShown() const { return _fullScreenShown; }

private:
    void _listen(const std::shared_ptr<CallService>& service);
    QCoro::Task<> _onIncoming(IncomingCall call);
    void _onEvent(const CallEvent& event);
    void _showHeadsUp(const IncomingCall& call);
    void _removeHeadsUp();
    void _acceptFromHeadsUp(const IncomingCall& call);
    QCoro::Task<> _declineFromHeadsUp(IncomingCall call);

    ProviderScope& _scope;
    QWidget* _child;
    std::shared_ptr<CallService> _service;
    QMetaObject::Connection _incomingSub;
    QMetaObject::Connection _eventSub;
    bool _fullScreenShown = false;
    QPointer<CallHeadsUp> _headsUp;
    std::optional<QString> _headsUpCallId;
};

} // namespace quorvel
