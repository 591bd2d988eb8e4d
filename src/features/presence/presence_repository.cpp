/*
 * Turns three presence operations into JSON posts and hides their failures from callers. Each
 * request goes through `orFallback`, which gives an empty result in place of a failure. The
 * heartbeat and the manual status share one helper that ignores the answer, while the query reads
 * a map out of it.
 */
#include "features/presence/presence_repository.h"

#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A post whose answer nobody reads: any status will do, and failures of the client are dropped.
QCoro::Task<NoResult> postIgnoringAnswer(std::shared_ptr<HttpClient> http, QString path, QJsonObject body)
{
    // The client pointer is this coroutine's own copy, so the client lives until the post ends.
    const ServerCall<NoResult> call{
        .method = "POST",
        .path = path,
        .body = body,
        .success = Success::anyStatus(),
    };
    co_return co_await http->call(call);
}

QHash<QString, QString> statusesOf(const HttpResponse& r)
{
    QHash<QString, QString> statuses;
    // A body that is not an object turns into an empty one here, so a missing map and a wrong body
    // both give no statuses.
    const QJsonValue all = r.data.toObject().value(u"statuses"_s);
    if (!all.isObject())
        return statuses;
    const QJsonObject map = all.toObject();
    for (auto it = map.begin(); it != map.end(); ++it)
        statuses.insert(it.key(), json::text(it.value()));
    return statuses;
}

} // namespace

PresenceRepository::PresenceRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<> PresenceRepository::heartbeat(QString activity, QString manualStatus)
{
    const QJsonObject body{{u"activity"_s, activity}, {u"manualStatus"_s, manualStatus}};
    QCoro::Task<NoResult> post = postIgnoringAnswer(_http, u"/api/presence/heartbeat"_s, body);
    const NoResult none{};
    co_await orFallback(std::move(post), none);
}

QCoro::Task<QHash<QString, QString>> PresenceRepository::query(QStringList userIds)
{
    if (userIds.isEmpty())
        co_return {};
    // The status of the answer is not looked at: any answer carrying statuses is taken.
    const ServerCall<QHash<QString, QString>> call{
        .method = "POST",
        .path = u"/api/presence/query"_s,
        .body = QJsonObject{{u"userIds"_s, QJsonArray::fromStringList(userIds)}},
        .success = Success::anyStatus(),
        .read = &statusesOf,
    };
    QCoro::Task<QHash<QString, QString>> sent = _http->call(call);
    // The same empty map stands for a failure and for an answer without statuses, so callers
    // cannot tell them apart.
    const QHash<QString, QString> none;
    co_return co_await orFallback(std::move(sent), none);
}

QCoro::Task<> PresenceRepository::setStatus(QString manualStatus)
{
    const QJsonObject body{{u"manualStatus"_s, manualStatus}};
    QCoro::Task<NoResult> post = postIgnoringAnswer(_http, u"/api/presence/status"_s, body);
    const NoResult none{};
    co_await orFallback(std::move(post), none);
}

} // namespace quorvel
