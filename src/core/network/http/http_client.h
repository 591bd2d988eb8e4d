#pragma once

#include "core/network/http/http_interceptor.h"
#include "core/network/http/http_types.h"
#include "core/network/http/server_call.h"
#include "core/util/off_thread.h"

#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace quorvel {

class Clock;

struct HttpClientOptions {
    QUrl baseUrl;
    std::chrono::milliseconds connectTimeout{12000};
    std::chrono::milliseconds receiveTimeout{30000};
    std::optional<std::chrono::milliseconds> sendTimeout; // none
    HttpHeaders headers{{"Accept", "application/json"}};
    // A status that is present and at most 499 comes back as an answer.
    std::function<bool(int status)> validateStatus = [](int status) { return status > 0 && status <= 499; };
    Clock* clock = nullptr; // the system clock when null
};

// An HTTP client with a base address, default headers, time-outs and an ordered chain of steps.
// Its connection client comes from the process-wide factory, so it keeps the proxy settings that were
// current when it was made. Made only as a shared object: a request keeps its client alive until it
// ends, so replacing the shared client never cuts a running request.
class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    static std::shared_ptr<HttpClient> create(HttpClientOptions options = {});
    ~HttpClient();

    const QUrl& baseUrl() const { return _options.baseUrl; }
    const HttpClientOptions& options() const { return _options; }
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    // A request with the client's defaults and the caller's options.
    HttpRequest makeRequest(QByteArray method, QString path, QueryParameters query = {},
                            const HttpRequestOptions& options = {}) const;
    // Runs a request through the chain. Answers (after the steps) are returned; failures throw
    // HttpClientException.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    QCoro::Task<HttpResponse> get(QString path, QueryParameters query = {}, HttpRequestOptions options = {});
    // A request with a JSON body (none when undefined).
    QCoro::Task<HttpResponse> sendJson(QByteArray method, QString path,
                                       QJsonValue body = QJsonValue(QJsonValue::Undefined),
                                       HttpRequestOptions options = {}, QueryParameters query = {});
    QCoro::Task<HttpResponse> post(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined),
                                   HttpRequestOptions options = {}, QueryParameters query = {})
    {
        return sendJson("POST", std::move(path), std::move(body), std::move(options), std::move(query));
    }
    QCoro::Task<HttpResponse> put(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined),
                                  HttpRequestOptions options = {}, QueryParameters query = {})
    {
        return sendJson("PUT", std::move(path), std::move(body), std::move(options), std::move(query));
    }
    QCoro::Task<HttpResponse> patch(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined),
                                    HttpRequestOptions options = {}, QueryParameters query = {})
    {
        return sendJson("PATCH", std::move(path), std::move(body), std::move(options), std::move(query));
    }
    QCoro::Task<HttpResponse> del(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined),
                                  HttpRequestOptions options = {}, QueryParameters query = {})
    {
        return sendJson("DELETE", std::move(path), std::move(body), std::move(options), std::move(query));
    }
    QCoro::Task<HttpResponse> postMultipart(QString path, QList<MultipartField> fields,
                                            HttpRequestOptions options = {});
    // GET whose answer is handed back as raw bytes (`HttpResponse::bytes`).
    QCoro::Task<HttpResponse> getBytes(QString path, QueryParameters query = {},
                                       HttpRequestOptions options = {});

    // Runs one described call: its answer under the call's rules (server_call.h).
    template <class T> QCoro::Task<T> call(ServerCall<T> description)
    {
        HttpResponse response = co_await send(requestOf(description));
        if (description.olderPath && response.status == kNotFound) {
            description.path = *std::exchange(description.olderPath, std::nullopt);
            response = co_await send(requestOf(description));
        }
        if (description.onAnswer)
            description.onAnswer(response);
        if (!description.readOffThread)
            co_return description.outcome(response);
        // The answer goes to the worker whole, so that its decoded tree is also freed there.
        std::function<T()> read = [description, answer = std::move(response)] {
            return description.outcome(answer);
        };
        co_return co_await offThread(std::move(read));
    }

    // The request a described call sends.
    template <class T> HttpRequest requestOf(const ServerCall<T>& c) const
    {
        HttpRequest request =
            _callRequest(c.method, c.path, c.query, c.body, c.jsonText, c.receiveTimeout, c.answer);
        for (const auto& [name, value] : c.headers)
            request.setHeader(name, value);
        if (c.multipart) {
            request.json = QJsonValue(QJsonValue::Undefined);
            request.rawBody.reset();
            request.multipart = c.multipart;
        }
        if (c.sendTimeout)
            request.sendTimeout = c.sendTimeout;
        request.onProgress = c.onProgress;
        request.cancelToken = c.cancelToken;
        request.saveTo = c.saveTo;
        if (c.readText) {
            request.readText = [readText = c.readText](const QByteArray& json) -> std::any {
                std::optional<T> record = readText(json);
                return record ? std::any(std::move(*record)) : std::any();
            };
        }
        return request;
    }

private:
    static constexpr int kNotFound = 404;

    explicit HttpClient(HttpClientOptions options);

    HttpRequest _callRequest(const QByteArray& method, const QString& path, const QueryParameters& query,
                             const QJsonValue& body, const std::optional<QByteArray>& jsonText,
                             std::optional<std::chrono::milliseconds> receiveTimeout,
                             ResponseType answer) const;

    HttpClientOptions _options;
    std::unique_ptr<QNetworkAccessManager> _connection;
    std::vector<std::shared_ptr<HttpInterceptor>> _interceptors;
};

} // namespace quorvel
