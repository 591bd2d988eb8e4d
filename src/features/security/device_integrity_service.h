#pragma once

#include <QCoroTask>

namespace quorvel {

// What an integrity evaluation found; nothing on this platform.
struct DeviceIntegrityResult {
    bool rooted = false;
    bool screenOverlay = false;
    bool tampered = false;

    bool operator==(const DeviceIntegrityResult&) const = default;
};

// Looks for a rooted device and screen overlays. A desktop has neither check, so every evaluation
// finds nothing, whatever it is asked.
class DeviceIntegrityService {
public:
    virtual ~DeviceIntegrityService() = default;
    virtual QCoro::Task<DeviceIntegrityResult> evaluate(bool checkScreenOverlay, bool checkRoot);
};

} // namespace quorvel
