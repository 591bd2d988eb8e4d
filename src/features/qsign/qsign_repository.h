#pragma once

#include "core/errors/or_fallback.h"
#include "features/qsign/qsign_records.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// The client's access to the organisation server's qualified signing. The four reads never fail: an
// answer other than a 200 object gives the fallback unreported; any error (no connection, a failing
// read) is handed to `reportSilently` and gives the fallback too. Starting a signing passes every
// failure on to its caller.
class QsignRepository {
public:
    explicit QsignRepository(std::shared_ptr<HttpClient> http, FailureReport reportSilently = {});

    // Whether the organisation offers qualified signing.
    QCoro::Task<bool> enabled();
    QCoro::Task<std::optional<QsignIdentity>> myIdentity();
    // The meeting's latest envelope, whether or not it `exists`: the caller decides.
    QCoro::Task<std::optional<QsignStatus>> latest(QString meetingId);
    QCoro::Task<std::optional<QsignStatus>> status(QString envelopeId);
    // Sends one meeting document for signing. A refused answer throws ServerRefusal "Could not start
    // signing (<status>)."; errors of the client itself and a failing read pass through.
    QCoro::Task<QsignStartResult> start(QString meetingId, QString mediaId, QString title);

private:
    QCoro::Task<std::optional<QsignStatus>> _envelope(QString path);

    std::shared_ptr<HttpClient> _http;
    FailureReport _reportSilently;
};

} // namespace quorvel
