/*
 * Runs a local HTTP and WebSocket server whose answers are scripted by the test. A plain request
 * is logged and announced, then passes the gate, the faults, the hubs and the routes in that
 * order; the first stage that claims it decides the answer. A WebSocket upgrade is logged and
 * gated the same way, is checked by its hub, and the finished socket is then handed to that hub.
 * The work is driven by Qt callbacks, so the event loop must run for requests to arrive.
 */
#include "org_server/test_org_server.h"

#include "org_server/http_exchange.h"
#include "org_server/http_listener.h"
#include "org_server/route_pattern.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>
#include <QWebSocket>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

struct TestOrgServer::Route {
    QByteArray method;
    QString pattern;
    Handler handler;
    Auth auth;
};

// The copy of the fault held here is live state: its remaining count goes down as requests use it
// up.
struct TestOrgServer::Fault {
    QByteArray method;
    QString pattern;
    RouteFault fault;
};

namespace {

bool methodMatches(const QByteArray& wanted, const QByteArray& actual)
{
    return wanted == "*" || wanted.compare(actual, Qt::CaseInsensitive) == 0;
}

} // namespace

// The listener's callbacks capture this object: the first takes plain requests, the second returns
// a status for an upgrade, and the third receives the socket.
TestOrgServer::TestOrgServer(QObject* parent, quint16 port)
    : QObject(parent)
    , _listener(new HttpListener(
          [this](const RecordedRequest& r, std::shared_ptr<HttpExchange> e) { _handle(r, std::move(e)); },
          [this](const RecordedRequest& r) { return _upgrade(r); },
          [this](QWebSocket* s, const RecordedRequest& r) { _webSocketArrived(s, r); }, this))
{
    if (_listener->listen(QHostAddress::LocalHost, port) == 0)
        throw std::runtime_error("The test organisation server could not listen on 127.0.0.1:" +
                                 std::to_string(port));
}

// Hubs are created without a QObject parent, so they are deleted here by hand, and references from
// hub() end with the server.
TestOrgServer::~TestOrgServer()
{
    // Hubs first: their sockets must close while the listener still exists.
    for (HubServer* hub : _hubs)
        delete hub;
    _hubs.clear();
}

quint16 TestOrgServer::port() const
{
    return _listener->serverPorts().value(0);
}

QUrl TestOrgServer::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(port()));
}

QUrl TestOrgServer::url(const QString& pathAndQuery) const
{
    // Joined as plain text, so the argument must bring its own leading "/".
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void TestOrgServer::route(const QByteArray& method, const QString& pattern, Handler handler, Auth auth)
{
    // Replacing in place keeps the route's position, which decides between patterns that match the
    // same path. Methods are compared exactly here, although requests match them without regard to
    // case.
    for (auto& r : _routes) {
        if (r->method == method && r->pattern == pattern) {
            r->handler = std::move(handler);
            r->auth = auth;
            return;
        }
    }
    _routes.push_back(std::make_unique<Route>(Route{method, pattern, std::move(handler), auth}));
}

void TestOrgServer::routeJson(const QByteArray& method, const QString& pattern, const QJsonValue& body,
                              int status, Auth auth)
{
    route(
        method, pattern, [body, status](const RecordedRequest&) { return TestResponse::json(body, status); },
        auth);
}

void TestOrgServer::routeMediaTokens(const QString& mediaUrl, const testing::LiveKitGrant& grant, Auth auth)
{
    // Runs inside each handler, so a token is minted per request and not once at registration. The
    // URL and the grants are captured by value and may go out of scope in the caller.
    const auto answer = [mediaUrl](const testing::LiveKitGrant& g) {
        return TestResponse::json(testing::mediaTokenAnswer(mediaUrl, g));
    };
    route(
        "GET", u"/api/meetings/{id}/video/token"_s,
        [grant, answer](const RecordedRequest&) { return answer(grant); }, auth);
    route(
        "GET", u"/api/call/token"_s, [grant, answer](const RecordedRequest&) { return answer(grant); }, auth);
    testing::LiveKitGrant screen = grant;
    screen.identity += u"#screen"_s;
    route(
        "GET", u"/api/call/screen-token"_s,
        [screen, answer](const RecordedRequest&) { return answer(screen); }, auth);
}

void TestOrgServer::removeRoute(const QByteArray& method, const QString& pattern)
{
    std::erase_if(_routes, [&](const auto& r) { return r->method == method && r->pattern == pattern; });
}

void TestOrgServer::setAcceptedTokens(const QStringList& tokens)
{
    _tokens = tokens;
}

void TestOrgServer::acceptToken(const QString& token)
{
    if (!_tokens.contains(token))
        _tokens.append(token);
}

void TestOrgServer::setFault(const QByteArray& method, const QString& pattern, const RouteFault& fault)
{
    // Setting a fault again replaces it with a fresh count and moves it to the end of the list,
    // behind other faults that match the same requests.
    clearFault(method, pattern);
    _faults.push_back(std::make_unique<Fault>(Fault{method, pattern, fault}));
}

void TestOrgServer::clearFault(const QByteArray& method, const QString& pattern)
{
    std::erase_if(_faults, [&](const auto& f) { return f->method == method && f->pattern == pattern; });
}

void TestOrgServer::clearFaults()
{
    _faults.clear();
}

HubServer& TestOrgServer::hub(const QString& path)
{
    if (HubServer* existing = _hubFor(path))
        return *existing;
    // The hubs are held by pointer, so a reference handed out earlier stays valid when the vector
    // grows.
    _hubs.push_back(new HubServer(path, nullptr));
    return *_hubs.back();
}

QList<HubServer*> TestOrgServer::hubs() const
{
    return QList<HubServer*>(_hubs.begin(), _hubs.end());
}

QList<RecordedRequest> TestOrgServer::requests(const QByteArray& method, const QString& pattern) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& r : _log) {
        if (methodMatches(method, r.method) && routeMatches(pattern, r.rawPath))
            found.append(r);
    }
    return found;
}

RecordedRequest TestOrgServer::lastRequest(const QByteArray& method, const QString& pattern) const
{
    const QList<RecordedRequest> found = requests(method, pattern);
    return found.isEmpty() ? RecordedRequest{} : found.last();
}

bool TestOrgServer::waitForRequest(const QByteArray& method, const QString& pattern, int count,
                                   std::chrono::milliseconds timeout)
{
    // Requests already logged count, so a test may wait after the request has come in without
    // missing it.
    if (requests(method, pattern).size() >= count)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the loop as context, the connection ends when the loop is destroyed, before the
    // captured arguments go away.
    connect(this, &TestOrgServer::requestReceived, &loop, [&] {
        if (requests(method, pattern).size() >= count)
            loop.quit();
    });
    timer.start(timeout);
    loop.exec();
    // Counted again, since the loop ends both on success and on timeout.
    return requests(method, pattern).size() >= count;
}

void TestOrgServer::clearLog()
{
    _log.clear();
}

void TestOrgServer::dropAllConnections()
{
    for (HubServer* hub : _hubs)
        hub->dropAll();
    _listener->abortConnections();
}

void TestOrgServer::_handle(const RecordedRequest& request, std::shared_ptr<HttpExchange> exchange)
{
    // Log before the signal: waitForRequest() counts the log when the signal fires and would miss
    // this request otherwise.
    _log.append(request);
    emit requestReceived(request);

    if (_gate && !_gate(request)) {
        exchange->drop();
        return;
    }
    for (auto& f : _faults) {
        // A used-up fault stays in the list but is skipped, so a later fault or the normal answer
        // takes over. With times(1) the first request lowers the count from 1 to 0 and the second
        // passes by; -1 is never lowered.
        if (f->fault.remaining == 0 || !methodMatches(f->method, request.method) ||
            !routeMatches(f->pattern, request.rawPath))
            continue;
        if (f->fault.remaining > 0)
            --f->fault.remaining;
        // Copied because the fault may be cleared or replaced before the delay has passed.
        const RouteFault fault = f->fault;
        if (fault.action == RouteFault::Action::Hang) {
            // Nothing is ever written; the socket stays open until the client gives up.
            return;
        }
        // Even a zero delay goes through the timer, so the answer comes from a later turn of the
        // event loop. With this object as context, nothing fires after the server is destroyed.
        QTimer::singleShot(fault.delay, this, [this, fault, request, exchange] {
            if (fault.action == RouteFault::Action::Drop)
                exchange->drop();
            else if (fault.status != 0)
                exchange->respond(TestResponse::empty(fault.status));
            else
                _dispatch(request, exchange);
        });
        return;
    }
    _dispatch(request, std::move(exchange));
}

// Takes the request by value because the path parameters are written into it before the handler
// sees it.
void TestOrgServer::_dispatch(RecordedRequest request, std::shared_ptr<HttpExchange> exchange)
{
    if (HubServer* hub = _hubFor(request.path)) {
        hub->handleHttp(request, std::move(exchange));
        return;
    }

    const Route* match = nullptr;
    for (const auto& r : _routes) {
        if (!methodMatches(r->method, request.method) || !routeMatches(r->pattern, request.rawPath))
            continue;
        // An exact route ends the search, while a pattern is only remembered: with
        // "/api/meetings/{id}" registered before "/api/meetings/now", a request for the latter
        // still reaches the exact route.
        if (!isPattern(r->pattern)) {
            match = r.get();
            break;
        }
        if (!match)
            match = r.get();
    }
    if (!match) {
        exchange->respond(TestResponse::empty(404));
        return;
    }
    if (match->auth == Auth::Bearer && !_tokens.contains(request.bearerToken())) {
        exchange->respond(TestResponse::empty(401).withHeader("WWW-Authenticate", "Bearer"));
        return;
    }
    // The search above passed no params, so the chosen pattern is matched once more to fill them.
    routeMatches(match->pattern, request.rawPath, &request.params);
    // Keep the handler alive while it runs: it may re-register its own route.
    const Handler handler = match->handler;
    TestResponse response;
    // A std::exception from a handler becomes a 500 with its message, so the client gets an answer
    // and the test can see the cause.
    try {
        response = handler(request);
    } catch (const std::exception& e) {
        response = TestResponse::text(QByteArray("Handler failed: ") + e.what(), 500);
    }
    exchange->respond(response);
}

int TestOrgServer::_upgrade(const RecordedRequest& request)
{
    _log.append(request);
    emit requestReceived(request);
    // An upgrade has no exchange to drop, so a refusal by the gate is given as a status.
    if (_gate && !_gate(request))
        return 503;
    HubServer* hub = _hubFor(request.path);
    return hub ? hub->checkUpgrade(request) : 404;
}

void TestOrgServer::_webSocketArrived(QWebSocket* socket, const RecordedRequest& request)
{
    if (HubServer* hub = _hubFor(request.path)) {
        hub->adoptWebSocket(socket, request);
        return;
    }
    // No hub claims this path, so the socket is closed at once and its deletion left to the event
    // loop.
    socket->abort();
    socket->deleteLater();
}

HubServer* TestOrgServer::_hubFor(const QString& path) const
{
    for (HubServer* hub : _hubs) {
        // A hub at "/hubs/call" also takes "/hubs/call/negotiate", but no other path below it.
        if (path == hub->path() || path == hub->path() + u"/negotiate"_s)
            return hub;
    }
    return nullptr;
}

} // namespace quorvel
