#pragma once

#include "features/documents/search/doc_search_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace quorvel {

class Clock;
class HttpClient;

// Full-text search over the documents of the user's meetings, and the merged pack a match opens in.
// Every search writes one "search" diagnostics line with how long the server took.
class DocSearchRepository {
public:
    static constexpr int kTake = 60;
    static constexpr std::chrono::seconds kSearchTimeout{60};
    static constexpr std::chrono::seconds kPackTimeout{130};

    // `clock` times the searches.
    explicit DocSearchRepository(std::shared_ptr<HttpClient> http, Clock* clock = nullptr);

    // The server's hits for the trimmed query; a blank query asks nothing and finds nothing.
    QCoro::Task<DocSearchResponse> search(QString query);
    // The bytes of a meeting's merged review pack (of one session day when given).
    QCoro::Task<QByteArray> packPdf(QString meetingId, QString sessionDayId);

private:
    std::shared_ptr<HttpClient> _http;
    Clock& _clock;
};

} // namespace quorvel
