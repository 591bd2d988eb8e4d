#pragma once

#include "features/notifications/notification_item.h"

#include <QCoroTask>
#include <memory>

namespace quorvel {

class HttpClient;

// The user's server notifications: the first page of the list, the unread count and the two marks.
// Failures of the shared client itself (no connection, time-outs, statuses of 500 and more, access
// denied) pass through.
class NotificationsRepository {
public:
    static constexpr int kPageSize = 50;

    explicit NotificationsRepository(std::shared_ptr<HttpClient> http);
    virtual ~NotificationsRepository() = default;

    // Page 1, read and unread; throws ServerRefusal "Failed to load notifications (N)." for any answer
    // but a 200 with an object.
    virtual QCoro::Task<NotificationsResponse> list(int pageSize = kPageSize);
    // The number of unread notifications: the answer's "unreadCount" when it is a JSON number, else 0.
    virtual QCoro::Task<int> unreadCount();
    // Throws ServerRefusal "Failed to mark notification read (N)." unless the server answers 200 or 204.
    virtual QCoro::Task<> markRead(QString notificationId);
    // True when the server marked everything read (200 or 204); false for any other answer, and when
    // the server has no such request (404 or 405).
    virtual QCoro::Task<bool> markAllRead();

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
