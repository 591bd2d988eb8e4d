/*
 * Turns an HTTP exchange into an awaitable result: request() sends the message, notes the reply in
 * _active and suspends on a Deferred that the reply's finished handler settles. A time-out and
 * abortAll() both work by aborting the reply, so these endings reach the same handler, where a
 * shared flag tells them apart.
 */
#include "core/network/signalr/hub_http.h"

#include "core/network/quorvel_http_overrides.h"
#include "core/network/signalr/deferred.h"
#include "core/network/signalr/hub_exception.h"
#include "core/util/clock.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel {

using namespace std::chrono_literals;

namespace {
HubException failureOf(const QNetworkReply& reply, bool timedOut, std::chrono::milliseconds timeout)
{
    // Tested first because the time-out ends a request through abort(), which leaves the reply
    // with the same OperationCanceledError as a deliberate cancel.
    if (timedOut) {
        return HubException(QStringLiteral("The request timed out after %1 ms.").arg(timeout.count()),
                            HubException::Reason::TimedOut);
    }
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return HubException(QStringLiteral("The request was canceled."), HubException::Reason::Canceled);
    // errorString() names the URL: use the error's name instead.
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    return HubException(QStringLiteral("The request failed (%1).").arg(QString::fromLatin1(name)));
}
} // namespace

HubHttp::HubHttp(Clock& clock, QObject* parent)
    : QObject(parent)
    , _clock(clock)
    , _manager(createHttpClient(this))
{
}

HubHttp::~HubHttp()
{
    // abort() emits finished while this object's connections still exist, so waiting callers are
    // rejected rather than left suspended.
    abortAll();
}

QCoro::Task<HubHttpResponse> HubHttp::request(QByteArray verb, QUrl url, QString accessToken, QByteArray body,
                                              std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    request.setRawHeader("Accept", "*/*");
    if (!accessToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    if (verb == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));

    QNetworkReply* reply = nullptr;
    if (verb == "GET")
        reply = _manager->get(request);
    else if (verb == "DELETE")
        reply = _manager->deleteResource(request);
    else
        reply = _manager->sendCustomRequest(request, verb, body);
    _active.insert(reply);

    Deferred<HubHttpResponse> done;
    auto timedOut = std::make_shared<bool>(false);
    if (timeout > 0ms) {
        // Owned by the reply, so deleting the reply also ends a timer that has not fired.
        ClockTimer* timer = _clock.createTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &ClockTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        timer->start(timeout);
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, done, timedOut, timeout] {
        _active.remove(reply);
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A 404 sets an error as well as a status and still resolves. A status alone is not
        // enough, since the headers may have arrived before an abort.
        if (status.isValid() && !*timedOut && reply->error() != QNetworkReply::OperationCanceledError)
            done.resolve(HubHttpResponse{status.toInt(), reply->readAll()});
        else
            done.reject(failureOf(*reply, *timedOut, timeout));
    });
    co_return co_await done;
}

void HubHttp::abortAll()
{
    // Emptied first: abort() can run the finished handler at once, which removes from _active and
    // would disturb a loop over it.
    const QSet<QNetworkReply*> active = std::exchange(_active, {});
    for (QNetworkReply* reply : active)
        reply->abort();
}

} // namespace quorvel
