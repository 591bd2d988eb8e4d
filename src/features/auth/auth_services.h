#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

namespace quorvel {

class AuthRepository;
class Clock;
class SecureStore;

// What the session controller reaches at call time. The application wires these to its providers;
// tests wire them to the real keyring, the test organisation server and recording fakes.
struct AuthServices {
    std::function<std::shared_ptr<SecureStore>()> secureStore;
    std::function<std::shared_ptr<AuthRepository>()> repository;
    // Sign-out's clean-up steps, in the order they run.
    std::function<QCoro::Task<>()> clearHttpCache;
    std::function<QCoro::Task<>()> clearDownloads;
    // True only when the organisation's security settings are loaded and ask for the offline data to
    // go with the session.
    std::function<bool()> deleteOfflineDataOnSignOut;
    std::function<QCoro::Task<>()> wipeOfflineData;
    // Times the keyring reads of the restore at start; the system clock when null.
    Clock* clock = nullptr;
};

} // namespace quorvel
