#pragma once

#include "features/calls/incoming_call.h"

#include <QMetaObject>
#include <QWidget>

#include <chrono>
#include <memory>

namespace quorvel {

struct CallEvent;
class CallService;
class ClockTimer;
class KitText;
class ProviderScope;
class UserAvatar;

// The full page of a call ringing for this user: who calls and how, with Decline and Accept. It rings
// from its opening until it is handled: accepted (the call's page takes its place), declined (by the
// user, or by itself after a minute), or dismissed when the call hub reports the call answered
// elsewhere or ended. The back key and gesture do not leave it.
class IncomingCallScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kAutoDecline{60};

    IncomingCallScreen(ProviderScope& scope, IncomingCall call, QWidget* parent = nullptr);
    ~IncomingCallScreen() override;

    const IncomingCall& call() const { return _call; }
    // Accepted, declined or dismissed: the buttons do nothing any more.
    bool isHandled() const { return _handled; }

    // The caller's name as shown, and the line under it.
    QString callerText() const;
    QString kindText() const;
    QString avatarInitials() const;
    // Whether the page carries a company's brand.
    bool isBranded() const { return _branded; }

    void accept();
    void decline();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _brandRow(ProviderScope& scope);
    QWidget* _caller(ProviderScope& scope);
    QWidget* _actions();
    void _cleanup();
    void _dismiss();
    void _onEvent(const CallEvent& event);
    void _close();
    bool _isCurrentPage() const;

    ProviderScope& _scope;
    IncomingCall _call;
    std::shared_ptr<CallService> _service;
    QMetaObject::Connection _eventSub;
    ClockTimer* _autoDecline;
    bool _handled = false;
    bool _branded = false;
    KitText* _name = nullptr;
    KitText* _kind = nullptr;
    UserAvatar* _avatar = nullptr;
};

} // namespace quorvel
