#pragma once

#include <QCoroTask>
#include <QWidget>
#include <chrono>

class QPushButton;

namespace quorvel {

class Clock;
class KitText;
class ProgressSpinner;
class ProviderScope;

// The red bar across the top while the client is offline: "You're offline", a line on the changes
// waiting, and "Reconnect". A tap anywhere else opens the offline meetings.
class OfflineBar : public QWidget {
    Q_OBJECT
public:
    // How long the spinner stays after a reconnect, so a quick answer does not flicker.
    static constexpr std::chrono::milliseconds kSettle{600};

    // The system clock when `clock` is null.
    explicit OfflineBar(ProviderScope& scope, Clock* clock = nullptr, QWidget* parent = nullptr);

    QPushButton* reconnectButton() const { return _reconnectButton; }
    bool isBusy() const { return _busy; }

    // "Reconnect": one at a time; the controller's reconnect, then kSettle.
    QCoro::Task<> reconnect();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _showPending(int pending);
    void _openOfflineMeetings();
    void _setBusy(bool busy);

    ProviderScope& _scope;
    Clock& _clock;
    KitText* _line;
    QPushButton* _reconnectButton;
    ProgressSpinner* _spinner;
    bool _busy = false;
};

} // namespace quorvel
