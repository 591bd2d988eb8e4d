#pragma once

#include "core/network/proxy_config.h"
#include "core/state/notifier_provider.h"

#include <QCoroTask>

namespace quorvel {

// The proxy settings in use: those loaded at start-up, then each saved one. The shared HTTP client
// watches it, so a save makes a new client with the new settings.
class ProxyConfigNotifier : public Notifier<ProxyConfig> {
public:
    ProxyConfig build() override;
    // Stores the settings (password in the secure store), makes them current for new clients, then
    // publishes them. A failure reaches the caller and publishes nothing.
    QCoro::Task<> save(ProxyConfig config);
};

extern const NotifierProvider<ProxyConfigNotifier> proxyConfigProvider;

} // namespace quorvel
