#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>
#include <stop_token>

namespace quorvel {

// A failure of the OS credential store (locked, no service, access refused). Distinct from a key that
// holds nothing, which reads as an empty optional.
class SecureStorageException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The OS secure credential store: one text value per key, for the current OS user.
// Every operation completes when the store has answered and throws SecureStorageException on failure.
class SecureStorage : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "secure_storage";
    using PlatformPlugin::PlatformPlugin;

    // Nothing when the key was never written (or was deleted); a written empty text reads as empty.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // `read` that a caller which stops waiting can end: once `stop` is requested it throws
    // SecureStorageException, so nothing keeps waiting on a store that never answers. A store that
    // cannot end a read early finishes it.
    virtual QCoro::Task<std::optional<QString>> readUnlessStopped(QString key, std::stop_token stop)
    {
        (void)stop;
        co_return co_await read(key);
    }
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace quorvel
