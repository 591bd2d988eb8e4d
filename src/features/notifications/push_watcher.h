#pragma once

namespace quorvel {

// Polls the organisation's notifications while the user is signed in and shows the unseen ones as
// desktop notifications.
//
// Until notifications are built it only tracks whether it runs.
class PushWatcher {
public:
    static constexpr int kPollIntervalSeconds = 25;

    virtual ~PushWatcher() = default;

    // Does nothing while running.
    virtual void start() { _running = true; }
    // Does nothing while stopped.
    virtual void stop() { _running = false; }

    bool isRunning() const { return _running; }

private:
    bool _running = false;
};

} // namespace quorvel
