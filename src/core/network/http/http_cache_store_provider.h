#pragma once

#include "core/network/http/http_cache_store.h"
#include "core/state/provider.h"

namespace quorvel {

// The GET cache in the documents folder's "api_cache".
extern const Provider<std::shared_ptr<HttpCacheStore>> httpCacheStoreProvider;

} // namespace quorvel
