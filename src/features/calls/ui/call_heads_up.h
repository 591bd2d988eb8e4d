#pragma once

#include "features/calls/incoming_call.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QPropertyAnimation;

namespace quorvel {

class Clock;
class ClockTimer;

// The small notice of a call that rings while the user is busy in another call or a live meeting: a
// dark card across the top of the window with the caller's initials, name and the kind of call, and
// round Decline and Accept buttons. It slides in from above and removes itself after 45 seconds
// without answering the call.
class CallHeadsUp : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTimeout{45};
    static constexpr std::chrono::milliseconds kSlide{260};
    // How many of its own heights above its place the slide starts.
    static constexpr double kSlideFrom = 1.4;

    struct Actions {
        std::function<void()> onAccept;
        std::function<void()> onDecline;
        std::function<void()> onTimeout;
    };

    // Laid over `window` (a top-level widget), which it follows when resized.
    CallHeadsUp(const IncomingCall& call, Actions actions, QWidget* window, Clock* clock = nullptr);
    ~CallHeadsUp() override;

    const IncomingCall& call() const { return _call; }
    // The letters in the circle: the upper-cased first letters of the first two words of the name.
    static QString initials(const QString& name);
    QString callerText() const;
    QString kindText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect _place() const;

    IncomingCall _call;
    Actions _actions;
    QPointer<QWidget> _window;
    ClockTimer* _timeout;
    QPropertyAnimation* _slide;
};

} // namespace quorvel
