#pragma once

namespace quorvel {

// The application's one picture-in-picture controller. Its live-meeting flag is set by the live
// meeting workspace while a meeting is open; the idle time-out and the app lock only read it.
class PipController {
public:
    static PipController& instance();

    // True while a live meeting is open with picture-in-picture allowed.
    bool active() const { return _active; }
    // Setting it to false also ends the picture-in-picture mode. The desktop host has no native side
    // for it, so nothing else happens here.
    void setLiveMeeting(bool active) { _active = active; }

private:
    PipController() = default;

    bool _active = false;
};

} // namespace quorvel
