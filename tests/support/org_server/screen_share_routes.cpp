/*
 * Plays a screen share over three HTTP routes that work on the same presenter, scope and recipient
 * list. Start fills this state, current reports it from the caller's point of view and stop resets
 * it; each handler turns the bearer token into a member to learn who calls. The {id} in the path
 * is not looked at, so all meeting ids share one state.
 */
#include "org_server/screen_share_routes.h"

#include "org_server/recorded_request.h"
#include "org_server/test_org_server.h"
#include "org_server/test_response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

// The handlers capture this object and the destructor uses the server, so the server must outlive
// it. The routes are registered without a token check, which lets unlisted tokens through to
// _caller().
ScreenShareRoutes::ScreenShareRoutes(TestOrgServer& server, QString mediaUrl, testing::LiveKitGrant grant)
    : _server(server)
    , _mediaUrl(std::move(mediaUrl))
    , _grant(std::move(grant))
{
    server.route("POST", u"/api/meetings/{id}/screenshare/start"_s, [this](const RecordedRequest& request) {
        // A body that is not a JSON object reads as an empty one, so the scope falls back to
        // "everyone".
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString scope = body.value("scope"_L1).toString(u"everyone"_s);
        if (scope != "everyone"_L1 && scope != "selected"_L1)
            return TestResponse::json(QJsonObject{{u"ok"_s, false}, {u"message"_s, u"Unknown scope."_s}},
                                      400);
        const Member caller = _caller(request.bearerToken());
        // The presenter may start again, which replaces scope and recipients. Both refusals come
        // before the state is touched, so a refused start leaves a running share as it was.
        if (active() && _presenter.identity != caller.identity)
            return TestResponse::json(
                QJsonObject{{u"ok"_s, false}, {u"message"_s, u"Someone else is presenting."_s}}, 409);
        _presenter = caller;
        _scope = scope;
        _recipients.clear();
        if (scope == "selected"_L1) {
            // Recipients are kept as identities because the current route compares identities; an
            // email that no member has is passed over without an error.
            for (const QJsonValue& email : body.value("recipientEmails"_L1).toArray()) {
                for (const Member& member : std::as_const(_members)) {
                    if (member.email.compare(email.toString(), Qt::CaseInsensitive) == 0)
                        _recipients.append(member.identity);
                }
            }
        }
        // Work on a copy so the stored grant keeps its own identity: caller "ada" gets a token for
        // "ada#screen" in the grant's room.
        testing::LiveKitGrant screen = _grant;
        screen.identity = caller.identity + u"#screen"_s;
        screen.name = caller.name;
        return TestResponse::json(
            QJsonObject{{u"ok"_s, true},
                        {u"url"_s, _mediaUrl},
                        {u"screenToken"_s, testing::mintLiveKitToken(screen)},
                        {u"roomName"_s, _grant.room},
                        {u"scope"_s, _scope},
                        {u"recipientIdentities"_s, QJsonArray::fromStringList(_recipients)}});
    });
    server.route("POST", u"/api/meetings/{id}/screenshare/stop"_s, [this](const RecordedRequest& request) {
        // A stop from someone who is not presenting changes nothing but is still answered with ok.
        if (_caller(request.bearerToken()).identity == _presenter.identity) {
            _presenter = {};
            _scope = u"everyone"_s;
            _recipients.clear();
        }
        return TestResponse::json(QJsonObject{{u"ok"_s, true}});
    });
    server.route("GET", u"/api/meetings/{id}/screenshare/current"_s, [this](const RecordedRequest& request) {
        const Member caller = _caller(request.bearerToken());
        const bool presenting = active() && caller.identity == _presenter.identity;
        // With scope "everyone" this is true for the presenter as well.
        const bool recipient = active() && (_scope == "everyone"_L1 || _recipients.contains(caller.identity));
        return TestResponse::json(QJsonObject{{u"active"_s, active()},
                                              {u"presenterIdentity"_s, _presenter.identity},
                                              {u"presenterName"_s, _presenter.name},
                                              {u"scope"_s, _scope},
                                              {u"amPresenter"_s, presenting},
                                              {u"amRecipient"_s, recipient}});
    });
}

ScreenShareRoutes::~ScreenShareRoutes()
{
    _server.removeRoute("POST", u"/api/meetings/{id}/screenshare/start"_s);
    _server.removeRoute("POST", u"/api/meetings/{id}/screenshare/stop"_s);
    _server.removeRoute("GET", u"/api/meetings/{id}/screenshare/current"_s);
}

void ScreenShareRoutes::addMember(const QString& bearer, const Member& member)
{
    _members.insert(bearer, member);
}

ScreenShareRoutes::Member ScreenShareRoutes::_caller(const QString& bearer) const
{
    // The fallback is not stored in _members, so a start request cannot pick it as a recipient by
    // email.
    return _members.value(bearer, Member{_grant.identity, _grant.name, QString()});
}

} // namespace quorvel
