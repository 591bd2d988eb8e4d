#pragma once

#include <QCoroTask>
#include <memory>

namespace quorvel {

class HttpClient;

// The user's server notifications.
class NotificationsRepository {
public:
    explicit NotificationsRepository(std::shared_ptr<HttpClient> http);

    // The number of unread notifications; 0 for any answer that does not say.
    QCoro::Task<int> unreadCount();

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
