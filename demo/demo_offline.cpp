#include "demo_offline.h"

#include "org_server/test_org_server.h"

#include <QJsonObject>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

DemoOffline::DemoOffline(TestOrgServer& server) : _server(server)
{
    // The server listens on 127.0.0.1 only, so these switches are reachable from this computer alone.
    _server.setGate(
        [this](const RecordedRequest& request) { return !_down || request.path.startsWith(u"/_demo/"); });
    _server.route("POST", u"/_demo/down"_s, [this](const RecordedRequest&) {
        _down = true;
        // Open connections (hubs included) go too, as they would with the server; just after this
        // answer has gone out.
        QTimer::singleShot(std::chrono::milliseconds(100), &_server,
                           [this] { _server.dropAllConnections(); });
        return TestResponse::json(QJsonObject{{u"down"_s, true}});
    });
    _server.route("POST", u"/_demo/up"_s, [this](const RecordedRequest&) {
        _down = false;
        return TestResponse::json(QJsonObject{{u"down"_s, false}});
    });

    // Annotations and private notes are the pack's (demo_pack.cpp), votes the resolutions'
    // (demo_resolutions.cpp); comments are served here.
    const auto bearer = TestOrgServer::Auth::Bearer;
    _server.route(
        "POST", u"/api/live-workspace/{meetingId}/comments"_s,
        [this](const RecordedRequest& request) {
            QJsonObject comment = request.json().toObject();
            comment.insert(u"commentId"_s, u"demo-comment-%1"_s.arg(_nextId++));
            return TestResponse::json(QJsonObject{{u"data"_s, comment}});
        },
        bearer);
}

} // namespace quorvel
