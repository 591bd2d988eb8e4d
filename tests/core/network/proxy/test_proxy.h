#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace quorvel::testing {

// A tiny HTTP proxy on 127.0.0.1: forwards absolute-form requests and tunnels CONNECT, one request per
// client connection. It records each request line and its Proxy-Authorization, and can demand Basic
// credentials.
class TestProxy : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QByteArray requestLine;
        QByteArray proxyAuthorization;
    };

    explicit TestProxy(QObject* parent = nullptr);

    quint16 port() const { return _server.serverPort(); }
    // When set, requests without "Proxy-Authorization: Basic <base64(user:password)>" get 407.
    void requireCredentials(const QByteArray& user, const QByteArray& password);
    QList<Seen> seen() const { return _seen; }

private:
    void _accept();
    void _readHead(QTcpSocket* client);
    void _pipe(QTcpSocket* client, const QByteArray& host, quint16 port, const QByteArray& firstBytes,
               bool tunnel);

    QTcpServer _server;
    QByteArray _expectedAuthorization;
    QList<Seen> _seen;
};

} // namespace quorvel::testing
