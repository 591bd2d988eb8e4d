#include "features/notifications/notifications_repository.h"

#include "core/network/http/http_client.h"

using namespace Qt::StringLiterals;

namespace quorvel {

NotificationsRepository::NotificationsRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<int> NotificationsRepository::unreadCount()
{
    // One item of the first page: only the count that comes with it is wanted.
    QueryParameters query;
    query << qMakePair(u"page"_s, u"1"_s) << qMakePair(u"pageSize"_s, u"1"_s)
          << qMakePair(u"unreadOnly"_s, u"false"_s);
    const HttpResponse r = co_await _http->get(u"/api/notifications"_s, query);
    if (r.status != 200 || !r.data.isObject())
        co_return 0;
    const QJsonValue count = r.data.toObject().value(u"unreadCount"_s);
    co_return count.isDouble() ? int(count.toDouble()) : 0;
}

} // namespace quorvel
