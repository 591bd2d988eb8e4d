#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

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

    // The bytes of a presented document, from the first source that gives them: the live download
    // (without, then with "allowWithoutJoin"), three older paths of earlier servers (skipped once the
    // live download answered 403 or 404), then the meeting's review PDF. Throws ServerRefusal
    // "Document is not available (<last status>)." (without the status when none answered).
    QCoro::Task<QByteArray> downloadDocument(QString meetingId, QString documentArchiveId,
                                             QString sessionDayId = {});

    static constexpr std::chrono::seconds kPackSendTimeout{60};
    static constexpr std::chrono::seconds kPackReceiveTimeout{130};

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
