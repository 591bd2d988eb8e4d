#include "core/network/http/http_cache_store_provider.h"

#include "core/network/http/cache_backend.h"

namespace quorvel {

const Provider<std::shared_ptr<HttpCacheStore>> httpCacheStoreProvider([](Ref&) {
    return std::make_shared<HttpCacheStore>(std::make_shared<CacheBackend>(CacheBackend::defaultFolder()));
});

} // namespace quorvel
