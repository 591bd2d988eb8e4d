#include "org_server/http_exchange.h"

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
    _done = true;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!_keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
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
