#pragma once

#include "core/network/http/http_cache_store.h"
#include "core/state/provider.h"

namespace quorvel {

// The GET cache in "api_cache" of the application's cache folder, sealed with the offline store's cipher.
extern const Provider<std::shared_ptr<HttpCacheStore>> httpCacheStoreProvider;

} // namespace quorvel
