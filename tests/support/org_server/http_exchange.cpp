/*
 * Writes HTTP/1.1 answers by hand onto a raw socket, at most one per exchange. respond() builds
 * the head, then either sends it together with an in-memory body or starts a BodyPump that fetches
 * a streamed body piece by piece. The pump is driven by the socket's bytesWritten signal and can
 * outlive the exchange: the connected lambda shares ownership of it until finish() cuts the
 * connection or the socket is destroyed.
 */
#include "org_server/http_exchange.h"

#include <memory>

namespace quorvel {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Writes a streamed body as the connection takes it, keeping only a little of it queued at a time.
struct BodyPump {
    static constexpr qint64 kPiece = 256 * 1024;
    static constexpr qint64 kQueued = 1024 * 1024;

    QPointer<QTcpSocket> socket;
    TestResponse response;
    bool keepAlive = true;
    qint64 offset = 0;
    QMetaObject::Connection onWritten;

    void run()
    {
        // With holdAt set below streamedSize the body stalls: for holdAt 100 and streamedSize 300
        // the head announces 300 bytes, 100 are sent, and finish() is not reached, so the client
        // is left waiting on an open connection.
        const qint64 end =
            response.holdAt >= 0 ? std::min(response.holdAt, response.streamedSize) : response.streamedSize;
        // The limit is tested before each piece, so the queue may pass 1 MiB by up to one 256 KiB
        // piece. The next bytesWritten signal resumes from offset.
        while (socket && socket->bytesToWrite() < kQueued && offset < end) {
            const qint64 length = std::min(kPiece, end - offset);
            const QByteArray piece = response.piece(offset, length);
            socket->write(piece);
            offset += piece.size();
            // The head already promised the full length, so a short piece can only be ended by
            // closing, even on a keep-alive connection.
            if (piece.size() < length) {
                finish(false);
                return;
            }
        }
        if (offset >= response.streamedSize)
            finish(keepAlive);
    }

    void finish(bool keepOpen)
    {
        // The slot being run goes with the connection; what it still needs is kept by the caller.
        QObject::disconnect(onWritten);
        // disconnectFromHost() still sends what is queued before it closes.
        if (socket && !keepOpen)
            socket->disconnectFromHost();
    }
};

} // namespace

HttpExchange::HttpExchange(QTcpSocket* socket, bool keepAlive) : _socket(socket), _keepAlive(keepAlive)
{
}

bool HttpExchange::isOpen() const
{
    return !_done && _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

void HttpExchange::respond(const TestResponse& response)
{
    if (!isOpen())
        return;
    // Set before anything is written, so a second respond() or a later drop() does nothing; a body
    // still streaming is not cut off by drop().
    _done = true;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    const qint64 length = response.piece ? response.streamedSize : response.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (!_keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    if (response.piece) {
        _socket->write(head);
        auto pump = std::make_shared<BodyPump>(BodyPump{_socket, response, _keepAlive, 0, {}});
        // Connected before the first run, because a small body finishes inside that run and
        // finish() needs a connection to cut. Otherwise the lambda would hold the pump as long as
        // the socket lives.
        pump->onWritten = QObject::connect(_socket, &QTcpSocket::bytesWritten, _socket, [pump] {
            const std::shared_ptr<BodyPump> running = pump;
            running->run();
        });
        pump->run();
        return;
    }
    // One write: head and body as two writes leave the body waiting for the head's acknowledgement
    // (Nagle's algorithm against delayed ACKs), some 40 ms per answer.
    _socket->write(head + response.body);
    if (!_keepAlive)
        _socket->disconnectFromHost();
}

void HttpExchange::drop()
{
    if (_done)
        return;
    _done = true;
    if (_socket)
        _socket->abort();
}

} // namespace quorvel
