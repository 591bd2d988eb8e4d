#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class KitModalSheet;
class LiveMediaController;
struct RoomParticipant;

struct CallRosterOptions {
    // Offers "Mute" on the rows of others whose microphone is on.
    bool canMute = false;
    // What "Mute" does; the controller's mute request when not given.
    std::function<void(const RoomParticipant&)> onMute;
};

// The people in the call, rebuilt on every change of the controller: the count, then one row per
// participant with initials, name, microphone state, an "External" badge for guests and "Mute".
class CallRosterPanel : public QWidget {
    Q_OBJECT
public:
    CallRosterPanel(LiveMediaController* controller, CallRosterOptions options, QWidget* parent = nullptr);

private:
    void _rebuild();
    void _mute(const std::shared_ptr<RoomParticipant>& participant);

    QPointer<LiveMediaController> _controller;
    CallRosterOptions _options;
    QWidget* _body = nullptr;
};

// Opens the roster over the window of `context`; the sheet stays open after a mute.
KitModalSheet* showCallRoster(QWidget* context, LiveMediaController* controller,
                              CallRosterOptions options = {});

} // namespace quorvel
