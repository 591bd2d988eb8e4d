#include "features/live/ai_service_info.h"

#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/network/http/status_group.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QCoro::Task<AiServiceInfo> askAiService(QString server, std::function<QCoro::Task<QString>()> readToken)
{
    QString token;
    if (readToken)
        token = co_await readToken();
    HttpClientOptions plain;
    plain.baseUrl = QUrl(server);
    plain.connectTimeout = kAiServiceInfoTimeout;
    plain.receiveTimeout = kAiServiceInfoTimeout;
    plain.validateStatus = [](int status) { return StatusGroup::answered().contains(status); };
    // "Accept: application/json" is among the client's own headers.
    HttpHeaders headers;
    if (!token.isEmpty())
        setHeader(headers, "Authorization", "Bearer " + token.toUtf8());
    const std::shared_ptr<HttpClient> client = HttpClient::create(plain);
    // Every answer tells whether the service is up: only one that says so in its object is.
    const ServerCall<AiServiceInfo> call{
        .path = server + u"/api/ai-service/info"_s,
        .headers = headers,
        .success = Success::anyStatus(),
        .read =
            [](const HttpResponse& answer) {
                return AiServiceInfo{
                    .serviceUp = answer.data.isObject() &&
                                 answer.data.toObject().value(u"serviceUp"_s) == QJsonValue(true),
                    .reached = true,
                    .status = answer.status,
                };
            },
    };
    co_return co_await client->call(call);
}

} // namespace

QCoro::Task<AiServiceInfo> fetchAiServiceInfo(QString server, std::function<QCoro::Task<QString>()> readToken)
{
    while (server.endsWith(u'/'))
        server.chop(1);
    // Any failure (the keyring, the connection) is a service that was not reached.
    co_return co_await orFallback(askAiService(server, std::move(readToken)), AiServiceInfo{});
}

} // namespace quorvel
