/*
 * Plays a small forwarding proxy on a loopback port for network tests. Each accepted client
 * collects bytes until its request head is complete; the head is then recorded and checked for
 * credentials, and the connection turns into a two-way pipe to the target named in the request.
 * Progress is kept per client in dynamic socket properties: "head" holds a partial head and
 * "piping" marks the switch to relaying. The work runs from socket signals, so the proxy's thread
 * has to run an event loop.
 */
#include "test_proxy.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

namespace quorvel::testing {

TestProxy::TestProxy(QObject* parent) : QObject(parent)
{
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, &TestProxy::_accept);
}

void TestProxy::requireCredentials(const QByteArray& user, const QByteArray& password)
{
    // Compared byte for byte with the received header value, so the scheme is part of it: user u
    // with password p gives "Basic dTpw".
    _expectedAuthorization = "Basic " + (user + ':' + password).toBase64();
}

void TestProxy::_accept()
{
    while (QTcpSocket* client = _server.nextPendingConnection()) {
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { _readHead(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void TestProxy::_readHead(QTcpSocket* client)
{
    if (client->property("piping").toBool())
        return;
    QByteArray buffered = client->property("head").toByteArray() + client->readAll();
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        client->setProperty("head", buffered);
        return;
    }
    // Set before _pipe adds its own readyRead handler: from here on this method returns at once,
    // and later body or tunnel bytes are left for that handler to read.
    client->setProperty("piping", true);
    const QByteArray head = buffered.left(end);
    const QByteArray rest = buffered.mid(end + 4);
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    const QByteArray requestLine = lines.takeFirst();
    QByteArray authorization;
    QList<QByteArray> kept;
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("proxy-authorization:"))
            authorization = line.mid(line.indexOf(':') + 1).trimmed();
        else if (!line.toLower().startsWith("proxy-connection:") && !line.toLower().startsWith("connection:"))
            kept << line;
    }
    // Recorded before the credential check, so a request answered with 407 is listed too.
    _seen.append({requestLine, authorization});

    if (!_expectedAuthorization.isEmpty() && authorization != _expectedAuthorization) {
        client->write(
            "HTTP/1.1 407 Proxy Authentication Required\r\n"
            "Proxy-Authenticate: Basic realm=\"\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }

    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() < 3) {
        client->disconnectFromHost();
        return;
    }
    if (parts[0] == "CONNECT") {
        const QByteArray target = parts[1];
        const qsizetype colon = target.lastIndexOf(':');
        _pipe(client, target.left(colon), quint16(target.mid(colon + 1).toUInt()), rest, true);
        return;
    }
    const QUrl url(QString::fromLatin1(parts[1]));
    // The absolute URL is cut down to path and query: a request for /a?b=1 on some host goes on as
    // "GET /a?b=1 HTTP/1.1".
    QByteArray forwarded = parts[0] + ' ' + url.path(QUrl::FullyEncoded).toLatin1();
    if (url.hasQuery())
        forwarded += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    forwarded += ' ' + parts[2] + "\r\n" + kept.join("\r\n") + "\r\nConnection: close\r\n\r\n" + rest;
    _pipe(client, url.host().toLatin1(), quint16(url.port(80)), forwarded, false);
}

void TestProxy::_pipe(QTcpSocket* client, const QByteArray& host, quint16 port, const QByteArray& firstBytes,
                      bool tunnel)
{
    // A child of the client socket, so it is deleted with it, and the handlers that have it as
    // context end then too.
    auto* upstream = new QTcpSocket(client);
    QPointer<QTcpSocket> guardedClient(client);
    connect(upstream, &QTcpSocket::connected, upstream, [=] {
        if (tunnel)
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        if (!firstBytes.isEmpty())
            upstream->write(firstBytes);
    });
    connect(upstream, &QTcpSocket::readyRead, upstream, [=] {
        if (guardedClient)
            guardedClient->write(upstream->readAll());
    });
    connect(client, &QTcpSocket::readyRead, upstream, [=] { upstream->write(client->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, [=] {
        if (guardedClient)
            guardedClient->disconnectFromHost();
    });
    // A connect that fails emits no disconnected signal, so the client is closed here. An error on
    // an established connection is left to the disconnected handler above.
    connect(upstream, &QTcpSocket::errorOccurred, client, [=](QAbstractSocket::SocketError) {
        if (guardedClient && upstream->state() != QAbstractSocket::ConnectedState)
            guardedClient->disconnectFromHost();
    });
    upstream->connectToHost(QString::fromLatin1(host), port);
}

} // namespace quorvel::testing
