#pragma once

#include "core/util/flag_notifier.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <memory>

namespace quorvel {

class PipChannel;

// The application's one picture-in-picture controller. Its live-meeting flag is set by the live
// meeting workspace while a meeting is open; the idle time-out, the app lock and presence only read
// it. The native side may show the window in picture-in-picture mode and tells the controller when it
// does; the desktop host has no native side, so there the mode never starts.
class PipController {
public:
    static PipController& instance();

    // True while a live meeting is open with picture-in-picture allowed.
    bool active() const { return _active; }
    // True while the window is shown in picture-in-picture mode; tells its listeners on every change.
    const FlagNotifier& inPip() const { return _inPip; }

    // Stores the flag at once (false also ends the picture-in-picture mode), then tells the native side
    // and waits for its answer. Never fails: a native side that cannot be reached is ignored.
    QCoro::Task<> setLiveMeeting(bool active);

private:
    explicit PipController(std::shared_ptr<PipChannel> channel);

    void _onNativeCall(const QString& method, const QVariant& argument);

    std::shared_ptr<PipChannel> _channel;
    bool _active = false;
    FlagNotifier _inPip;
};

} // namespace quorvel
