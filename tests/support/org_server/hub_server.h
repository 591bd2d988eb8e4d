#pragma once

#include "org_server/hub_invocation.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class QWebSocket;
class QTimer;

namespace quorvel {

class HttpExchange;
struct RecordedRequest;

// The server side of one SignalR hub (JSON hub protocol) at one path, e.g. "/hubs/call".
// Speaks negotiate (v0 and v1), WebSockets and long polling. Owned by TestOrgServer.
class HubServer : public QObject {
    Q_OBJECT
public:
    enum class Transport { WebSockets, LongPolling };

    // A hub method. Its return value is the Completion's result (a null QJsonValue for a void method:
    // no "result" key). Throwing (any std::exception) answers an error Completion with what().
    using MethodHandler = std::function<QJsonValue(const QJsonArray& arguments, const QString& connectionId)>;

    // Thrown by awaitable client invocations when the connection goes before the client answered.
    class ConnectionLost : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Thrown by a method handler that leaves the invocation unanswered (a server that hangs).
    class NoAnswer : public std::exception {};

    ~HubServer() override;

    QString path() const { return _path; }

    // --- scripting the server's behaviour ---------------------------------------------------------
    void onInvoke(const QString& target, MethodHandler handler);
    void removeMethod(const QString& target);

    // Keep-alive Pings to every connected client; zero switches them off. Default 15 s.
    void setPingInterval(std::chrono::milliseconds interval);
    // How long a long poll is held before it is answered with an empty 200. Default 5 s.
    void setLongPollHoldTimeout(std::chrono::milliseconds timeout);
    // Refused WebSocket upgrades are answered 403 while negotiate still offers WebSockets, so a client
    // tries it first and falls back to long polling.
    void setWebSocketsRefused(bool refused);
    // The transports negotiate offers (default both, WebSockets first).
    void setOfferedTransports(const QList<Transport>& transports);
    // When not empty, negotiate and every transport request need one of these tokens, either as
    // "Authorization: Bearer" or as the "access_token" query item; 401 otherwise.
    void setAcceptedTokens(const QStringList& tokens);
    // Negotiate answers {"url":url,"accessToken":token} instead of a connection.
    void setNegotiateRedirect(const QUrl& url, const QString& accessToken);
    // Negotiate answers {"error":message}.
    void setNegotiateError(const QString& message);
    // Back to answering negotiate with a connection.
    void clearNegotiateOverride();
    // The handshake is answered with {"error":message} and the connection closed.
    void setHandshakeError(const QString& message);

    // --- talking to clients -----------------------------------------------------------------------
    // Non-blocking invocation (no invocationId) to every connected client.
    void sendToAll(const QString& target, const QJsonArray& arguments);
    void send(const QString& connectionId, const QString& target, const QJsonArray& arguments);
    // Several records in one WebSocket frame (or one poll answer), joined with 0x1E.
    void sendRecords(const QString& connectionId, const QList<QJsonObject>& messages);
    // Bytes as they are (for malformed input); nothing is appended.
    void sendRaw(const QString& connectionId, const QByteArray& bytes);
    // WebSocket messages go out in frames of at most `bytes` from now on (Qt's default: 512 KiB).
    void setFrameSize(const QString& connectionId, quint64 bytes);

    // Invocation with an id: the client must answer with a Completion. Returns the invocation id; the
    // Completion arrives through clientCompletion().
    QString startClientInvocation(const QString& connectionId, const QString& target,
                                  const QJsonArray& arguments);
    // Awaitable form: the Completion record itself ("result" or "error" as the client sent them).
    // Throws ConnectionLost when the connection closes first.
    QCoro::Task<QJsonObject> invokeClient(QString connectionId, QString target, QJsonArray arguments);

    // Sends Close ({"type":7} with "error" when not empty and "allowReconnect" when set) and closes.
    void closeConnection(const QString& connectionId, const QString& error = {}, bool allowReconnect = false);
    // Ends the transport without any Close record: the socket is aborted, a held long poll is cut off
    // and later requests with the connection's id get 404.
    void dropConnection(const QString& connectionId);
    void dropAll();

    // --- inspecting ---------------------------------------------------------------------------------
    // Connections whose handshake completed and which are still open.
    int connectionCount() const;
    QStringList connectionIds() const;
    // Every connection that completed its handshake, in that order, closed ones included.
    QStringList allConnectionIds() const;
    Transport transport(const QString& connectionId) const;
    // The token the connection presented on its transport (query "access_token" or bearer header).
    QString accessToken(const QString& connectionId) const;
    // What clients invoked or sent (every target when target is empty), oldest first.
    QList<HubInvocation> invocations(const QString& target = {}) const;
    // Every record clients sent after the handshake, pings included.
    QList<QJsonObject> receivedMessages(const QString& connectionId = {}) const;
    int pingsReceived(const QString& connectionId = {}) const;
    void clearLog();

signals:
    void clientConnected(const QString& connectionId); // handshake completed
    void clientDisconnected(const QString& connectionId);
    void messageReceived(const QString& connectionId, const QJsonObject& message);
    void invocationReceived(const quorvel::HubInvocation& invocation);
    void clientCompletion(const QString& connectionId, const QJsonObject& completion);

private:
    friend class TestOrgServer;
    struct Connection;
    enum class Ending { Graceful, Abrupt };

    HubServer(const QString& path, QObject* parent);

    // Requests at path() and path() + "/negotiate", passed on by TestOrgServer.
    void handleHttp(const RecordedRequest& request, std::shared_ptr<HttpExchange> exchange);
    // 0 when a WebSocket upgrade at path() may go ahead, else the status that refuses it.
    int checkUpgrade(const RecordedRequest& request) const;
    void adoptWebSocket(QWebSocket* socket, const RecordedRequest& upgradeRequest);

    void _negotiate(const RecordedRequest& request, HttpExchange& exchange);
    void _poll(Connection& c, const RecordedRequest& request, std::shared_ptr<HttpExchange> exchange);
    void _receive(Connection& c, const QByteArray& data);
    void _handleRecord(Connection& c, const QByteArray& record);
    void _handshake(Connection& c, const QJsonObject& message);
    void _handleInvocation(Connection& c, const QJsonObject& message);
    void _completeWaiter(const QString& invocationId, const QJsonObject& completion, bool lost);
    void _deliver(Connection& c, const QByteArray& bytes);
    void _flushPoll(Connection& c);
    void _endAfterDelivery(Connection& c);
    void _finish(Connection& c, Ending ending);
    void _ping();
    Connection& _newConnection(bool withToken);
    Connection* _byKey(const QString& key) const;
    Connection* _byId(const QString& connectionId) const;
    Connection& _open(const QString& connectionId) const;
    bool _authorised(const RecordedRequest& request) const;

    QString _path;
    QHash<QString, MethodHandler> _methods;
    std::chrono::milliseconds _holdTimeout{5000};
    bool _webSocketsRefused = false;
    QList<Transport> _offered{Transport::WebSockets, Transport::LongPolling};
    QStringList _acceptedTokens;
    QJsonObject _negotiateOverride;
    QString _handshakeError;
    QTimer* _pingTimer;
    std::vector<std::unique_ptr<Connection>> _connections;
    QStringList _handshakeOrder;
    QList<HubInvocation> _invocations;
    QList<QPair<QString, QJsonObject>> _received;
    // Client invocations awaited through invokeClient(): invocation id -> (connection id, waiter).
    QHash<QString, QPair<QString, QObject*>> _waiters;
    int _nextInvocation = 1;
};

} // namespace quorvel
