/*
 * Saves good JSON answers on their way back and puts a saved copy in place of a failure to reach
 * the server. Both directions build the key with HttpCacheStore::keyFor from the request, so a
 * failed GET finds what an earlier matching one saved. Without a store, both handlers just pass
 * things on.
 */
#include "core/network/http/cache_interceptor.h"

#include "core/diag/diag.h"
#include "core/network/http/http_cache_store.h"
#include "core/util/async.h"

namespace quorvel {

namespace {
const QString kCacheTag = QStringLiteral("cache");

// A failure of another kind is passed on as it is, so a stored copy does not hide it.
bool servesFromCache(HttpErrorKind kind)
{
    return kind == HttpErrorKind::connectionError || kind == HttpErrorKind::connectionTimeout ||
           kind == HttpErrorKind::receiveTimeout || kind == HttpErrorKind::sendTimeout;
}
} // namespace

CacheInterceptor::CacheInterceptor(std::shared_ptr<HttpCacheStore> store) : _store(std::move(store))
{
}

QCoro::Task<InterceptorResult> CacheInterceptor::onResponse(HttpResponse* response)
{
    const HttpRequest& request = response->request;
    if (_store && isGet(request) && request.responseType != ResponseType::bytes && response->status == 200 &&
        response->isJsonObject()) {
        // The save is spawned, not awaited here: the answer goes on without its result.
        diag(kCacheTag, QStringLiteral("save"), request.path);
        // The body as it arrived is already valid JSON: kept without being written out again.
        if (!response->bytes.isEmpty())
            spawn(_store->saveJsonText(HttpCacheStore::keyFor(request), response->bytes));
        else
            spawn(_store->save(HttpCacheStore::keyFor(request), response->data));
    }
    co_return InterceptorResult::next();
}

QCoro::Task<InterceptorResult> CacheInterceptor::onError(HttpClientException* error)
{
    const HttpRequest& request = error->request();
    if (!_store || !isGet(request) || !servesFromCache(error->kind()))
        co_return InterceptorResult::next();
    const QString reason = QStringLiteral("  reason=") + httpErrorKindName(error->kind());
    const std::optional<QJsonValue> stored = co_await _store->read(HttpCacheStore::keyFor(request));
    if (!stored) {
        diag(kCacheTag, QStringLiteral("miss"), request.path + reason + QStringLiteral(" (no cached copy)"));
        co_return InterceptorResult::next();
    }
    diag(kCacheTag, QStringLiteral("SERVE-STALE"), request.path + reason);
    // The stored copy is a parsed value, so it goes into data and bytes is not set. With status
    // 200 it looks like a live answer; the fromCache entry in extra is what tells them apart.
    HttpResponse served;
    served.status = 200;
    served.data = *stored;
    served.request = request;
    served.extra.insert(QStringLiteral("fromCache"), true);
    co_return InterceptorResult::resolve(std::move(served));
}

} // namespace quorvel
