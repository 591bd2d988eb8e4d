#pragma once

#include "app/idle_timeout_plan.h"
#include "core/network/signalr/deferred.h"

#include <QCoroTask>
#include <QDialog>
#include <chrono>
#include <optional>
#include <stop_token>

class QLabel;
class QPushButton;

namespace quorvel {

class Clock;
class ClockTimer;
class KitText;

// The inactivity warning: counts down from the grace time once a second and closes itself with
// `expired` at zero, unless the user answers "I'm here" (`stay`) or "Sign out now" (`signOutNow`).
// Escape and the window's close do not close it.
class SessionTimeoutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;
    static constexpr std::chrono::seconds kTick{1};
    // At or under this much time left the countdown takes the urgent style.
    static constexpr std::chrono::seconds kUrgentFrom{30};

    SessionTimeoutDialog(std::chrono::seconds grace, Clock& clock, QWidget* parent = nullptr);
    ~SessionTimeoutDialog() override;

    std::chrono::seconds remaining() const { return _remaining; }
    QString remainingText() const;
    bool isUrgent() const { return _remaining <= kUrgentFrom; }
    std::optional<SessionTimeoutChoice> choice() const { return _choice; }
    QPushButton* stayButton() const { return _stay; }
    QPushButton* signOutButton() const { return _signOut; }

    // Settles with the answer, or `expired` when the dialog goes away without one.
    Deferred<SessionTimeoutChoice> answer() const { return _answer; }

    // Two-digit minutes, a colon and two-digit seconds.
    static QString formatRemaining(std::chrono::seconds remaining);

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _tick();
    void _choose(SessionTimeoutChoice choice);
    void _render();
    void _retranslate();

    std::chrono::seconds _remaining;
    std::optional<SessionTimeoutChoice> _choice;
    Deferred<SessionTimeoutChoice> _answer;
    ClockTimer* _ticker;
    QWidget* _countdownBox;
    KitText* _title;
    KitText* _message;
    QLabel* _countdownLabel;
    QLabel* _countdown;
    QPushButton* _stay;
    QPushButton* _signOut;
};

// Shows the warning over the window of `context` and answers the user's choice; a warning closed
// without an answer counts as `expired`, and so does one closed because `stop` was requested. Throws
// when there is no context to show it over.
QCoro::Task<SessionTimeoutChoice> showSessionTimeoutWarning(QWidget* context, std::chrono::seconds grace,
                                                            Clock& clock, std::stop_token stop = {});

} // namespace quorvel
