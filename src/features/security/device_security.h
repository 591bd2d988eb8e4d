#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

namespace quorvel {

class HttpClient;
struct AuthState;

// What device security reaches at call time.
struct DeviceSecurityServices {
    // The shared client of the organisation's server.
    std::function<std::shared_ptr<HttpClient>()> httpClient;
    // The session; null while it is still being restored.
    std::function<const AuthState*()> session;
    // Erases this installation's offline data; throws when the erase did not succeed.
    std::function<QCoro::Task<>()> eraseLocalData;
    std::function<QCoro::Task<>()> signOut;
};

// Reports the signed-in device to the organisation's server and erases the local data when the server
// asks for it, in the check-in's answer or by a device command. A check-in and a wipe never run at the
// same time; a wipe asked for meanwhile runs as soon as the running one has finished, while a second
// check-in is dropped.
class DeviceSecurity {
public:
    static constexpr const char* kCheckinPath = "/api/devices/checkin";
    static constexpr const char* kWipeConfirmPath = "/api/devices/wipe-confirm";
    static constexpr const char* kDiagTag = "deviceSecurity";

    explicit DeviceSecurity(DeviceSecurityServices services);
    ~DeviceSecurity();

    // Whether a check-in or a wipe is running.
    bool busy() const { return _busy; }
    // Whether a wipe waits for the running check-in or wipe.
    bool wipeQueued() const { return _wipeQueued; }

    // Never fails. Members and room displays check in; guests and signed-out sessions do not.
    QCoro::Task<> checkin(bool sync = false);
    // Never fails.
    QCoro::Task<> wipeNow();
    // Erase, then confirm to the server only when the erase succeeded, then sign out; each step runs
    // whatever happened to the one before.
    QCoro::Task<> _performWipe(std::shared_ptr<HttpClient> client);

private:
    void _finish();
    static void _reportEraseFailure(std::exception_ptr error);

    DeviceSecurityServices _services;
    bool _busy = false;
    bool _wipeQueued = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
