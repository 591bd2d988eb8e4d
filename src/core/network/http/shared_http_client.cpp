/*
 * Builds the HTTP client and adds its five interceptors, handing each the dependencies it uses.
 * The order of the calls below sets the chain's order, so moving one changes what the others see.
 */
#include "core/network/http/shared_http_client.h"

#include "core/network/http/cache_interceptor.h"
#include "core/network/http/diag_http_interceptor.h"
#include "core/network/http/header_interceptor.h"
#include "core/network/http/http_client.h"
#include "core/network/http/online_marker_interceptor.h"
#include "core/network/http/status_interceptor.h"

namespace quorvel {

std::shared_ptr<HttpClient> makeSharedHttpClient(SharedHttpClientDeps deps)
{
    HttpClientOptions options;
    options.baseUrl = deps.baseUrl;
    // The same bare clock pointer goes to the client and to the diagnostics; nothing here takes
    // ownership of it.
    options.clock = deps.clock;
    auto client = HttpClient::create(options);
    client->addInterceptor(std::make_shared<DiagHttpInterceptor>(deps.clock));
    client->addInterceptor(std::make_shared<HeaderInterceptor>(deps.secureStore, deps.deviceIdentity,
                                                               deps.selectedCompanyId, deps.currentScreen));
    client->addInterceptor(std::make_shared<StatusInterceptor>(deps.signOut));
    client->addInterceptor(std::make_shared<CacheInterceptor>(deps.cacheStore));
    // Passed as a function, so the controller may come into being after the client; until then it
    // returns null and no marking happens.
    client->addInterceptor(std::make_shared<OnlineMarkerInterceptor>(deps.offlineController));
    return client;
}

} // namespace quorvel
