#pragma once

#include "core/network/http/http_types.h"

#include <QCoroTask>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace quorvel {

class Clock;

struct TransportTimeouts {
    std::chrono::milliseconds connect{0}; // 0: no limit
    std::optional<std::chrono::milliseconds> send;
    std::optional<std::chrono::milliseconds> receive;
};

// Sends one request on a connection client and hands back whatever the server answered, any status.
// Failures without an answer (time-outs, refused or dropped connections, certificate failures,
// cancellation) throw HttpClientException with their kind.
//  - connect: from the start until the request has gone out (or its body started to);
//  - send: while the body is being sent;
//  - receive: the longest silence while waiting for and reading the answer.
QCoro::Task<HttpResponse> performRequest(QNetworkAccessManager* client, HttpRequest request,
                                         TransportTimeouts timeouts, Clock* clock);

// The body decoded as the client hands it back: JSON when the content type declares JSON, otherwise
// text; null when empty. Throws std::runtime_error for a JSON body that cannot be read.
QJsonValue decodeBody(const QByteArray& body, const QByteArray& contentType);

// Bodies from this size up are decoded on a worker thread, so that reading a large answer holds up
// no frame of the interface.
inline constexpr qsizetype kDecodeOffThreadBytes = 256 * 1024;

// decodeBody, on a worker thread for a body of kDecodeOffThreadBytes or more.
QCoro::Task<QJsonValue> decodeAnswer(QByteArray body, QByteArray contentType);

// Lets go of a body no longer needed. A large one is let go of on a worker thread: when this was its last
// holder, handing tens of megabytes back to the system takes longer than a frame.
void releaseBody(QByteArray body);

} // namespace quorvel
