/*
 * Builds HTTP clients for the test server and pairs one with a fresh server for a fixture. The
 * client's base address comes from the running server, so the server has to exist first.
 */
#include "support/org_client.h"

#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "support/request_recorder.h"

namespace quorvel::testing {

std::shared_ptr<HttpClient> orgClient(const TestOrgServer& server, const OrgClientOptions& options)
{
    HttpClientOptions client;
    client.baseUrl = server.baseUrl();
    client.clock = options.clock;
    if (!options.bearer.isEmpty())
        client.headers.append({"Authorization", "Bearer " + options.bearer.toUtf8()});
    auto http = HttpClient::create(std::move(client));
    // Added before the status rules, so the order here decides who sees a request first.
    if (options.recorder)
        http->addInterceptor(options.recorder);
    if (options.statusRules)
        http->addInterceptor(std::make_shared<StatusInterceptor>([] {}));
    return http;
}

void OrgServerFixture::startOrg(const OrgClientOptions& options)
{
    _server = std::make_unique<TestOrgServer>();
    _http = orgClient(*_server, options);
}

void OrgServerFixture::stopOrg()
{
    _http.reset();
    _server.reset();
}

} // namespace quorvel::testing
