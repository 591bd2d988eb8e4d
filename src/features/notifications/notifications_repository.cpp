/*
 * Describes each request as a ServerCall value and leaves the sending and the status checks to the
 * shared HTTP client. List and count read the same address and differ in page size and in what
 * they take from the answer. Refusals are handled in two ways: listing and marking one item report
 * them as errors, while the count and the bulk mark turn them into a plain 0 or false.
 */
#include "features/notifications/notifications_repository.h"

#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/server_call.h"
#include "core/network/http/status_group.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kNotifications = u"/api/notifications"_s;
// A server without the bulk operation: nothing was marked, which is no failure.
const StatusGroup kNotOffered{404, 405};

QueryParameters firstPage(int pageSize)
{
    return {qMakePair(u"page"_s, u"1"_s), qMakePair(u"pageSize"_s, QString::number(pageSize)),
            qMakePair(u"unreadOnly"_s, u"false"_s)};
}

// A missing key or an answer that is no object also gives 0, since toObject and value then return
// empty values. An unreadCount of 7 gives 7, and a fraction is cut: 7.9 gives 7.
int unreadOf(const HttpResponse& r)
{
    // Only a JSON number counts: a count sent as text is no count.
    const QJsonValue count = r.data.toObject().value(u"unreadCount"_s);
    return count.isDouble() ? int(count.toDouble()) : 0;
}

} // namespace

NotificationsRepository::NotificationsRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<NotificationsResponse> NotificationsRepository::list(int pageSize)
{
    const ServerCall<NotificationsResponse> call{
        .path = kNotifications,
        .query = firstPage(pageSize),
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load notifications"_s),
        .read = objectOf(json::Reader<NotificationsResponse>(&NotificationsResponse::fromJson)),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<int> NotificationsRepository::unreadCount()
{
    // One item of the first page: only the count that comes with it is wanted.
    const ServerCall<int> call{
        .path = kNotifications,
        .query = firstPage(1),
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = 0,
        .read = &unreadOf,
    };
    co_return co_await _http->call(call);
}

QCoro::Task<> NotificationsRepository::markRead(QString notificationId)
{
    const ServerCall<NoResult> call{
        .method = "POST",
        .path = kNotifications + u'/' + path::seg(notificationId) + u"/mark-read"_s,
        .success = Success::ok200or204(),
        .failure = FailureText::fixed(u"Failed to mark notification read"_s),
    };
    co_await _http->call(call);
}

QCoro::Task<bool> NotificationsRepository::markAllRead()
{
    // The read function ignores the answer, because a 204 has no body; reaching it already means
    // success.
    const ServerCall<bool> call{
        .method = "POST",
        .path = kNotifications + u"/mark-all-read"_s,
        .success = Success::ok200or204(),
        .otherwise = false,
        .read = [](const HttpResponse&) { return true; },
    };
    try {
        co_return co_await _http->call(call);
    } catch (const HttpClientException& e) {
        if (!kNotOffered.contains(e.status()))
            throw;
    }
    // Reached only after a swallowed 404 or 405; other exceptions have left through the rethrow.
    co_return false;
}

} // namespace quorvel
