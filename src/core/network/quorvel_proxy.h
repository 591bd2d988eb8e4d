#pragma once

#include "core/network/proxy_config.h"

#include <QCoroTask>
#include <QNetworkProxy>
#include <memory>

namespace quorvel {

class PreferenceStore;
class SecureStore;

// The process-wide proxy settings that every new connection client takes. The password lives in the
// OS secure store; the other fields in the preferences.
class QuorvelProxy {
public:
    static const ProxyConfig& current();
    static void setCurrent(const ProxyConfig& config);

    // Reads the stored settings (absent values read as empty), makes them current and returns them.
    // A password an older version left in the preferences moves to the secure store. A secure store
    // that cannot be read leaves the password empty: the proxy settings never stop start-up.
    static QCoro::Task<ProxyConfig> loadFrom(PreferenceStore& preferences);
    static QCoro::Task<ProxyConfig> loadFrom(PreferenceStore& preferences,
                                             std::shared_ptr<SecureStore> secureStore);
    // Writes the fields (host and user trimmed), then the password to the secure store, then makes
    // `config` current. A failure reaches the caller.
    static QCoro::Task<> saveTo(PreferenceStore& preferences, ProxyConfig config,
                                std::shared_ptr<SecureStore> secureStore);

    // Every address through the proxy, no direct fallback (secure ones tunnelled with CONNECT), with
    // the user's credentials when it has a user name; no proxy when the settings are not active.
    static QNetworkProxy networkProxy(const ProxyConfig& config);
};

} // namespace quorvel
