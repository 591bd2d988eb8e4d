#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace quorvel {

class HttpClient;

// The live meeting workspace's requests to the organisation's server.
class LiveRepository {
public:
    explicit LiveRepository(std::shared_ptr<HttpClient> http);

    // Tells the server the page the presenter shows of document `documentId`, so that followers turn
    // with it. Throws ServerRefusal when the server refuses, also in a 200 or 204 answer whose body says
    // so ("success" or "status" false, or an error code of 400 or more).
    QCoro::Task<> syncPage(QString meetingId, int pageNo, QString documentId, QString sessionDayId = {});

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
