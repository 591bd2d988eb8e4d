/*
 * Builds requests from the client's defaults and the caller's options, and runs each one through
 * the chain of steps around a single network call. The get, JSON and multipart methods differ in
 * the request they prepare and all end in send. There the request steps run first, then the
 * transport, then the answer or error steps, with endsRequest reading each step's verdict. An
 * exception from a step or the transport reaches the caller as an HttpClientException.
 */
#include "core/network/http/http_client.h"

#include "core/network/http/http_client_exception.h"
#include "core/network/http/http_transport.h"
#include "core/network/quorvel_http_overrides.h"
#include "core/platform/error_hooks.h"
#include "core/util/clock.h"

#include <QNetworkAccessManager>

namespace quorvel {

namespace {
// A step that throws fails the request with that failure, wrapped as the client's own.
HttpClientException asClientFailure(std::exception_ptr error, const HttpRequest& request)
{
    // An exception_ptr cannot be inspected directly, so it is rethrown here to learn its type.
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        // A client failure keeps its own kind, request and cause instead of being wrapped a second
        // time.
        return e;
    } catch (...) {
    }
    // The original exception stays attached as the cause, so causeIs can still test for its type.
    return HttpClientException(HttpErrorKind::unknown, request, ErrorHooks::describe(error), std::nullopt,
                               error);
}

// What a step decided: the answer that ends the request, a failure that ends it (thrown), or nothing
// to go on with the next step.
std::optional<HttpResponse> endsRequest(InterceptorResult& result, std::exception_ptr failure,
                                        const HttpRequest& request)
{
    // Checked before the action: a step that threw left its result at the default `next`, which
    // would otherwise let the request go on.
    if (failure)
        throw asClientFailure(failure, request);
    // A reject result must carry its error, as InterceptorResult::reject fills it.
    if (result.action == InterceptorResult::Action::reject)
        throw *result.error;
    if (result.action == InterceptorResult::Action::resolve)
        return std::move(result.response);
    return std::nullopt;
}
} // namespace

std::shared_ptr<HttpClient> HttpClient::create(HttpClientOptions options)
{
    // The constructor is private, so make_shared cannot reach it; send needs the shared owner for
    // shared_from_this.
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(options)));
}

HttpClient::HttpClient(HttpClientOptions options)
    : _options(std::move(options))
    , _connection(createHttpClient())
{
    // Settled once here, so send can pass the clock on without a null check.
    if (!_options.clock)
        _options.clock = &Clock::system();
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    _interceptors.push_back(std::move(interceptor));
}

HttpRequest HttpClient::makeRequest(QByteArray method, QString path, QueryParameters query,
                                    const HttpRequestOptions& options) const
{
    HttpRequest request;
    request.method = method.toUpper();
    request.path = std::move(path);
    request.baseUrl = _options.baseUrl;
    request.query = std::move(query);
    request.headers = _options.headers;
    for (const auto& [name, value] : options.headers)
        request.setHeader(name, value);
    request.responseType = options.responseType;
    // The caller's value wins and a missing one falls back to the client's. With the default
    // options a request without a send time-out keeps none, while its receive time-out becomes
    // 30000 ms.
    request.sendTimeout = options.sendTimeout ? options.sendTimeout : _options.sendTimeout;
    request.receiveTimeout = options.receiveTimeout ? options.receiveTimeout : _options.receiveTimeout;
    request.validateStatus = options.validateStatus ? options.validateStatus : _options.validateStatus;
    request.cancelToken = options.cancelToken;
    request.onProgress = options.onProgress;
    request.saveTo = options.saveTo;
    return request;
}

HttpRequest HttpClient::_callRequest(const QByteArray& method, const QString& path,
                                     const QueryParameters& query, const QJsonValue& body,
                                     const std::optional<QByteArray>& jsonText,
                                     std::optional<std::chrono::milliseconds> receiveTimeout,
                                     ResponseType answer) const
{
    HttpRequestOptions options;
    options.responseType = answer;
    options.receiveTimeout = receiveTimeout;
    // JSON text travels as raw bytes, so its content type is named here; the body argument is then
    // ignored.
    if (jsonText)
        options.headers = {{"Content-Type", "application/json"}};
    HttpRequest request = makeRequest(method, path, query, options);
    if (jsonText)
        request.rawBody = *jsonText;
    else
        request.json = body;
    return request;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // The coroutine uses the client's options and connection after it resumes, when the caller may
    // have dropped its own pointer.
    const std::shared_ptr<HttpClient> self = shared_from_this();
    const auto interceptors = _interceptors; // a step added meanwhile does not join a running request

    for (const auto& step : interceptors) {
        InterceptorResult result;
        std::exception_ptr failure;
        try {
            result = co_await step->onRequest(&request);
        } catch (...) {
            // Only stored here, because a handler cannot co_await and endsRequest treats thrown
            // and returned failures alike.
            failure = std::current_exception();
        }
        // An end at this stage skips the network and the answer and error steps too: a resolved
        // answer goes straight to the caller, and a failure never reaches onError.
        if (std::optional<HttpResponse> answer = endsRequest(result, failure, request))
            co_return std::move(*answer);
    }

    std::optional<HttpResponse> response;
    std::optional<HttpClientException> error;
    try {
        const TransportTimeouts timeouts{.connect = _options.connectTimeout,
                                         .send = request.sendTimeout,
                                         .receive = request.receiveTimeout};
        HttpResponse answer = co_await performRequest(_connection.get(), request, timeouts, _options.clock);
        // send also takes requests that makeRequest did not build, which may have no status rule
        // of their own.
        const auto accepts = request.validateStatus ? request.validateStatus : _options.validateStatus;
        // Under the default rule a 404 is an answer and runs the onResponse steps, while a 503
        // becomes a badResponse error, with the answer attached, and runs the onError steps.
        if (accepts(answer.status))
            response = std::move(answer);
        else
            error.emplace(HttpErrorKind::badResponse, request,
                          QStringLiteral("The server answered with status %1.").arg(answer.status), answer);
    } catch (...) {
        error.emplace(asClientFailure(std::current_exception(), request));
    }

    // Same order as on the way out, not reversed. Either response or error is set by now, and that
    // choice holds for the whole loop: a step that throws in onResponse ends the request without
    // any onError being called.
    for (const auto& step : interceptors) {
        InterceptorResult result;
        std::exception_ptr failure;
        try {
            if (response)
                result = co_await step->onResponse(&*response);
            else
                result = co_await step->onError(&*error);
        } catch (...) {
            failure = std::current_exception();
        }
        // An onError step that resolves turns the failure into a success for the caller.
        if (std::optional<HttpResponse> answer = endsRequest(result, failure, request))
            co_return std::move(*answer);
    }
    // No step ended the request, so the error is thrown with whatever changes the steps made to
    // it.
    if (error)
        throw *error;
    // A decoded answer goes back as its value only: the body's text beside it would keep a second copy
    // of a large answer alive for as long as the caller holds the answer.
    if (response->request.responseType == ResponseType::json)
        releaseBody(std::exchange(response->bytes, QByteArray()));
    co_return std::move(*response);
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QueryParameters query, HttpRequestOptions options)
{
    co_return co_await send(makeRequest("GET", path, query, options));
}

QCoro::Task<HttpResponse> HttpClient::getBytes(QString path, QueryParameters query,
                                               HttpRequestOptions options)
{
    // Replaces the response type in the caller's options, whatever it was.
    options.responseType = ResponseType::bytes;
    co_return co_await send(makeRequest("GET", path, query, options));
}

QCoro::Task<HttpResponse> HttpClient::sendJson(QByteArray method, QString path, QJsonValue body,
                                               HttpRequestOptions options, QueryParameters query)
{
    HttpRequest request = makeRequest(method, path, query, options);
    request.json = body;
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::postMultipart(QString path, QList<MultipartField> fields,
                                                    HttpRequestOptions options)
{
    HttpRequest request = makeRequest("POST", path, {}, options);
    request.multipart = std::move(fields);
    co_return co_await send(std::move(request));
}

} // namespace quorvel
