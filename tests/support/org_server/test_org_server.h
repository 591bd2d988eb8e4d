#pragma once

#include "org_server/hub_server.h"
#include "org_server/livekit_token.h"
#include "org_server/recorded_request.h"
#include "org_server/route_fault.h"
#include "org_server/test_response.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace quorvel {

class HttpListener;
class HttpExchange;

// A scriptable organisation server for tests: real HTTP/1.1 and WebSockets on 127.0.0.1.
//
//   TestOrgServer server;                       // listens on a random port at once
//   server.routeJson("GET", "/License/OrganizationInfo", QJsonObject{...});
//   server.route("GET", "/api/meetings/{id}", [](const RecordedRequest& r) {
//       return TestResponse::json(QJsonObject{{"id", r.params["id"]}});
//   }, TestOrgServer::Auth::Bearer);
//   server.setFault("GET", "/api/meetings/{id}", RouteFault::withStatus(503).times(1));
//   server.hub("/hubs/call").onInvoke("Ping", ...);
//
// Patterns are paths whose "{name}" segments match one path segment each. An exact route wins over a
// pattern; otherwise the route registered first wins; registering the same method and pattern again
// replaces the route. Method "*" matches every method. Unmatched requests get 404.
class TestOrgServer : public QObject {
    Q_OBJECT
public:
    enum class Auth {
        None,   // open route
        Bearer, // needs "Authorization: Bearer <token>" with an accepted token, else 401
    };
    using Handler = std::function<TestResponse(const RecordedRequest&)>;

    // port 0: a free port chosen by the system. Throws std::runtime_error when it cannot listen.
    explicit TestOrgServer(QObject* parent = nullptr, quint16 port = 0);
    ~TestOrgServer() override;

    quint16 port() const;
    QUrl baseUrl() const; // "http://127.0.0.1:<port>"
    QUrl url(const QString& pathAndQuery) const;

    // --- routes ----------------------------------------------------------------------------------------
    void route(const QByteArray& method, const QString& pattern, Handler handler, Auth auth = Auth::None);
    void routeJson(const QByteArray& method, const QString& pattern, const QJsonValue& body, int status = 200,
                   Auth auth = Auth::None);
    void removeRoute(const QByteArray& method, const QString& pattern);
    // The media-room token routes of meetings ("/api/meetings/{id}/video/token") and calls
    // ("/api/call/token",
    // "/api/call/screen-token"): each answer names the media server at `mediaUrl` and carries a token minted
    // at that moment for `grant` (the screen token for its identity + "#screen").
    void routeMediaTokens(const QString& mediaUrl, const testing::LiveKitGrant& grant,
                          Auth auth = Auth::Bearer);

    void setAcceptedTokens(const QStringList& tokens);
    void acceptToken(const QString& token);
    QStringList acceptedTokens() const { return _tokens; }

    // --- faults: checked before routes and hubs, for every request matching method and pattern ---------
    void setFault(const QByteArray& method, const QString& pattern, const RouteFault& fault);
    void clearFault(const QByteArray& method, const QString& pattern);
    void clearFaults();

    // --- hubs --------------------------------------------------------------------------------------------
    // The hub at `path` (created on first use). Requests to path, path + "/negotiate" and WebSocket
    // upgrades at path go to it.
    HubServer& hub(const QString& path);
    QList<HubServer*> hubs() const;

    // --- request log -------------------------------------------------------------------------------------
    QList<RecordedRequest> requests() const { return _log; }
    // Requests with this method (or "*") whose decoded path matches the pattern.
    QList<RecordedRequest> requests(const QByteArray& method, const QString& pattern) const;
    // The last matching request; a default RecordedRequest (empty method) when there is none.
    RecordedRequest lastRequest(const QByteArray& method = "*", const QString& pattern = {}) const;
    // Runs the event loop until a matching request arrived (counting those already logged) or the
    // timeout passed.
    bool waitForRequest(const QByteArray& method, const QString& pattern, int count = 1,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void clearLog();

    // Closes every open connection (HTTP and WebSocket) without answering.
    void dropAllConnections();

    // --- gate: while set, a request it refuses is dropped unanswered and a hub upgrade it refuses fails,
    // before faults, routes and hubs. Null lets everything through.
    void setGate(std::function<bool(const RecordedRequest&)> gate) { _gate = std::move(gate); }

signals:
    void requestReceived(const quorvel::RecordedRequest& request);

private:
    struct Route;
    struct Fault;

    void _handle(const RecordedRequest& request, std::shared_ptr<HttpExchange> exchange);
    void _dispatch(RecordedRequest request, std::shared_ptr<HttpExchange> exchange);
    int _upgrade(const RecordedRequest& request);
    void _webSocketArrived(QWebSocket* socket, const RecordedRequest& request);
    HubServer* _hubFor(const QString& path) const;

    HttpListener* _listener;
    std::vector<std::unique_ptr<Route>> _routes;
    std::vector<std::unique_ptr<Fault>> _faults;
    std::vector<HubServer*> _hubs;
    QStringList _tokens;
    QList<RecordedRequest> _log;
    std::function<bool(const RecordedRequest&)> _gate;
};

} // namespace quorvel
