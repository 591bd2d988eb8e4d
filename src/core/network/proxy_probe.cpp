/*
 * Tests unsaved proxy settings with one GET to the server address through a client of its own, and
 * turns the outcome into nothing or a readable message. Neither the current settings nor other
 * clients change.
 */
#include "core/network/proxy_probe.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/network/http/http_transport.h"
#include "core/network/quorvel_http_overrides.h"
#include "core/network/quorvel_proxy.h"
#include "core/util/clock.h"

#include <QNetworkAccessManager>

namespace quorvel {

namespace {
constexpr std::chrono::seconds kConnectTimeout{12};
constexpr std::chrono::seconds kOpenAndSendTimeout{14};
} // namespace

QCoro::Task<std::optional<QString>> probeProxy(ProxyConfig form, QUrl serverAddress, Clock* clock)
{
    // Without a parent, the client belongs to this pointer in the coroutine's frame, so it lives
    // through the request and goes when the probe ends.
    std::unique_ptr<QNetworkAccessManager> client(createHttpClient());
    if (form.isActive())
        client->setProxy(QuorvelProxy::networkProxy(form));

    HttpRequest request;
    request.method = "GET";
    request.baseUrl = serverAddress;
    request.path = serverAddress.toString();
    request.responseType = ResponseType::bytes;
    std::exception_ptr failure;
    try {
        co_await performRequest(
            client.get(), request,
            {.connect = kConnectTimeout, .send = kOpenAndSendTimeout, .receive = kOpenAndSendTimeout},
            clock ? clock : &Clock::system());
    } catch (...) {
        // The exception becomes the returned text below, so a failed request does not throw at the
        // caller.
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    co_return L10n::f(QStringLiteral("Could not reach the server: {0}"), {userErrorMessage(failure)});
}

} // namespace quorvel
