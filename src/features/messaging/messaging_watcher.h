#pragma once

#include <QObject>

namespace quorvel {

// Watches for new chat messages while the user is signed in and keeps the total unread count for the
// chat badge.
//
// Until messaging is built it only tracks whether it runs; the count stays 0.
class MessagingWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalSeconds = 8;

    // Does nothing while running.
    virtual void start();
    // Forgets what it has seen and sets the unread count to 0.
    virtual void stop();

    bool isRunning() const { return _running; }
    int unreadCount() const { return _unread; }

Q_SIGNALS:
    void unreadCountChanged(int count);

private:
    bool _running = false;
    int _unread = 0;
};

} // namespace quorvel
