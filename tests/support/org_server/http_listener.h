#pragma once

#include "org_server/recorded_request.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QWebSocket;

namespace quorvel {

class HttpExchange;

// The HTTP/1.1 side of the test server: turns every request into a RecordedRequest and hands it on
// with an exchange to answer (now or later). WebSocket upgrades are asked first whether they may go
// ahead; accepted ones come back as QWebSocket together with their upgrade request.
class HttpListener : public QAbstractHttpServer {
    Q_OBJECT
public:
    using RequestSink = std::function<void(const RecordedRequest&, std::shared_ptr<HttpExchange>)>;
    // Returns 0 to accept the upgrade, else the HTTP status to refuse it with.
    using UpgradeCheck = std::function<int(const RecordedRequest&)>;
    using WebSocketSink = std::function<void(QWebSocket*, const RecordedRequest&)>;

    HttpListener(RequestSink onRequest, UpgradeCheck onUpgrade, WebSocketSink onWebSocket, QObject* parent);

    // Aborts every HTTP connection the listener has seen (upgraded ones belong to their hubs).
    void abortConnections();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void _takeWebSockets();

    RequestSink _onRequest;
    UpgradeCheck _onUpgrade;
    WebSocketSink _onWebSocket;
    // Upgrades accepted but not yet delivered as QWebSocket, by the client's port.
    QHash<quint16, RecordedRequest> _pendingUpgrades;
    // Refusal statuses for upgrades handed to missingHandler, by the client's port.
    QHash<quint16, int> _refusals;
    QList<QPointer<QTcpSocket>> _sockets;
};

} // namespace quorvel
