/*
 * Publishes the process-wide proxy settings as observable state: it starts from QuorvelProxy, and
 * a save reaches storage before its watchers.
 */
#include "core/network/proxy_config_provider.h"

#include "core/config/shared_preferences_provider.h"
#include "core/network/quorvel_proxy.h"
#include "core/platform/preference_store.h"
#include "core/storage/secure_store_provider.h"

namespace quorvel {

const NotifierProvider<ProxyConfigNotifier> proxyConfigProvider;

ProxyConfig ProxyConfigNotifier::build()
{
    return QuorvelProxy::current();
}

QCoro::Task<> ProxyConfigNotifier::save(ProxyConfig config)
{
    // These shared pointers keep both stores alive while the save is suspended; saveTo() takes the
    // preferences only by reference.
    const std::shared_ptr<PreferenceStore> preferences = ref().read(sharedPreferencesProvider);
    const std::shared_ptr<SecureStore> secureStore = ref().read(secureStoreProvider);
    co_await QuorvelProxy::saveTo(*preferences, config, secureStore);
    setState(config);
}

} // namespace quorvel
