#pragma once

#include "core/platform/secure_storage.h"

namespace quorvel {

class PluginRegistrar;

// The OS credential store through QtKeychain: the Secret Service on Linux desktops, the protected
// per-user store on Windows. Never falls back to a plain file.
class KeychainSecureStorage : public SecureStorage {
    Q_OBJECT
public:
    static constexpr const char* kDefaultService = "Quorvel";

    explicit KeychainSecureStorage(QString service = QString::fromLatin1(kDefaultService));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<std::optional<QString>> readUnlessStopped(QString key, std::stop_token stop) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString _service;
};

void RegisterSecureStoragePlugin(PluginRegistrar* registrar);

} // namespace quorvel
