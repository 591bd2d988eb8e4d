#pragma once

#include "features/announcements/announcement_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace quorvel {

class HttpClient;

// The client of the organisation's announcements: the lists and the attached files. It keeps nothing
// between calls.
class AnnouncementsRepository {
public:
    explicit AnnouncementsRepository(std::shared_ptr<HttpClient> http);

    // status: "current", "archived" or "all".
    QCoro::Task<AnnouncementsResponse> list(QString status);
    // The bytes of one attached file; only a 200 answer with a body is a file.
    QCoro::Task<QByteArray> downloadAttachment(QString id, qint64 index);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
