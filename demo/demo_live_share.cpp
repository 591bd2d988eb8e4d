/*
 * Serves three bearer-authenticated routes that tell who is sharing a screen in a meeting and that
 * start and stop the signed-in member's own share. The current state is worked out afresh for each
 * request: from the stored share if one is running, otherwise from a schedule read off a clock
 * that starts with the object. One share and one clock serve all the listed meetings. The route
 * handlers hold `this`, so the object must outlive the server's use of them.
 */
#include "demo_live_share.h"

#include "org_server/recorded_request.h"
#include "org_server/test_org_server.h"
#include "org_server/test_response.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quorvel {

DemoLiveShare::DemoLiveShare(TestOrgServer& server, const QList<DemoUser>& users, QStringList meetings,
                             QString presenterEmail, Mint mint, QObject* parent)
    : QObject(parent)
    , _users(users)
    , _meetings(std::move(meetings))
    , _presenterEmail(std::move(presenterEmail))
    , _mint(std::move(mint))
{
    // The schedule in _current counts from here, so requests within the first minute fall in phase
    // 0.
    _clock.start();
    for (const DemoUser& user : users) {
        if (user.email.compare(_presenterEmail, Qt::CaseInsensitive) == 0)
            _presenterName = user.fullName;
    }
    const auto unknown = [] { return TestResponse::json(QJsonObject{{u"message"_s, u"Not found."_s}}, 404); };
    server.route(
        "GET", u"/api/meetings/{id}/screenshare/current"_s,
        [this](const RecordedRequest& r) {
            if (!_meetings.contains(r.params.value(u"id"_s)))
                return TestResponse::json(QJsonObject{{u"active"_s, false}});
            return TestResponse::json(_current(r));
        },
        TestOrgServer::Auth::Bearer);
    server.route(
        "POST", u"/api/meetings/{id}/screenshare/start"_s,
        [this, unknown](const RecordedRequest& r) {
            if (!_meetings.contains(r.params.value(u"id"_s)))
                return unknown();
            const std::optional<QJsonObject> minted = _mint(r.bearerToken(), u"#screen"_s);
            // Both lookups must succeed: the minted answer supplies the url and token, the user
            // the identity that _current reports.
            const DemoUser* user = demoUserWithToken(_users, r.bearerToken());
            if (!minted || !user)
                return TestResponse::json(QJsonObject{{u"message"_s, u"Unauthorized."_s}}, 401);
            const QJsonObject body = r.json().toObject();
            _scope = body.value(u"scope"_s).toString(u"everyone"_s);
            // A non-empty _sharerEmail is what marks the share as running in _current; a second
            // start replaces the first.
            _sharerEmail = user->email;
            _sharerName = user->fullName;
            QJsonArray recipients;
            // Normalised for this answer alone; _current judges recipients by _scope.
            for (const QJsonValue& email : body.value(u"recipientEmails"_s).toArray())
                recipients.append(email.toString().trimmed().toLower());
            return TestResponse::json(QJsonObject{{u"url"_s, minted->value(u"url"_s)},
                                                  {u"screenToken"_s, minted->value(u"token"_s)},
                                                  {u"roomName"_s, minted->value(u"roomName"_s)},
                                                  {u"scope"_s, _scope},
                                                  {u"recipientIdentities"_s, recipients}});
        },
        TestOrgServer::Auth::Bearer);
    server.route(
        "POST", u"/api/meetings/{id}/screenshare/stop"_s,
        [this](const RecordedRequest&) {
            _sharerEmail.clear();
            _sharerName.clear();
            return TestResponse::json(QJsonObject{{u"success"_s, true}});
        },
        TestOrgServer::Auth::Bearer);
}

QJsonObject DemoLiveShare::_current(const RecordedRequest& request) const
{
    const DemoUser* caller = demoUserWithToken(_users, request.bearerToken());
    // An unknown bearer leaves this empty, so it cannot equal the non-empty _sharerEmail below.
    const QString me = caller ? caller->email : QString();
    if (!_sharerEmail.isEmpty()) {
        const bool mine = _sharerEmail.compare(me, Qt::CaseInsensitive) == 0;
        return {{u"active"_s, true},
                {u"presenterIdentity"_s, _sharerEmail},
                {u"presenterName"_s, _sharerName},
                {u"scope"_s, _scope},
                {u"amPresenter"_s, mine},
                {u"amRecipient"_s, mine || _scope == u"everyone"_s}};
    }
    // Whole minutes since construction, wrapped at three: 130000 ms gives 2, while 200000 ms gives
    // 3 and so phase 0 again.
    const qint64 phase = (_clock.elapsed() / kPhaseMs) % 3;
    // The scripted presenter gets the inactive answer in all phases, since amPresenter below is
    // fixed to false.
    if (phase == 0 || _presenterEmail.compare(me, Qt::CaseInsensitive) == 0)
        return {{u"active"_s, false}};
    return {{u"active"_s, true},
            {u"presenterIdentity"_s, _presenterEmail},
            {u"presenterName"_s, _presenterName},
            {u"scope"_s, u"selected"_s},
            {u"amPresenter"_s, false},
            {u"amRecipient"_s, phase == 2}};
}

} // namespace quorvel
