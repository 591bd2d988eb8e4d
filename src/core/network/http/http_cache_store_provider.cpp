/*
 * Joins a file backend on the default cache folder and the watched offline cipher into the shared
 * store that the provider hands out.
 */
#include "core/network/http/http_cache_store_provider.h"

#include "core/network/http/cache_backend.h"
#include "core/offline/offline_store_providers.h"

namespace quorvel {

const Provider<std::shared_ptr<HttpCacheStore>> httpCacheStoreProvider([](Ref& ref) {
    return std::make_shared<HttpCacheStore>(std::make_shared<CacheBackend>(CacheBackend::defaultFolder()),
                                            ref.watch(offlineCryptoProvider));
});

} // namespace quorvel
