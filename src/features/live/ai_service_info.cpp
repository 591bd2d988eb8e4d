#include "features/live/ai_service_info.h"

#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"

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
    plain.validateStatus = [](int status) { return status > 0; };
    HttpRequestOptions options;
    // "Accept: application/json" is among the client's own headers.
    if (!token.isEmpty())
        setHeader(options.headers, "Authorization", "Bearer " + token.toUtf8());
    const std::shared_ptr<HttpClient> client = HttpClient::create(plain);
    const QString path = server + u"/api/ai-service/info"_s;
    const HttpResponse answer = co_await client->get(path, {}, options);
    co_return AiServiceInfo{
        .serviceUp =
            answer.data.isObject() && answer.data.toObject().value(u"serviceUp"_s) == QJsonValue(true),
        .reached = true,
        .status = answer.status,
    };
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
