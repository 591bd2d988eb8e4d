#pragma once

#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel::testing {

// A guest's ticket in a call's lobby: "scheduled" (early), "pending", "admitted" or "denied".
struct GuestCallTicket {
    QString id = {};
    QString name = {};
    QString status = QStringLiteral("pending");
    QDateTime createdOnUtc = {};
    int polls = 0; // how often the guest has asked
};

// An invitee of a planned call: a member ("internal") or an e-mail address ("external").
struct GuestCallRecipient {
    QString id = {};
    QString kind = QStringLiteral("external");
    QString userId = {};
    QString email = {};
    QString name = {};
    QString lang = {};

    // An invitee as a request lists it ("kind", "userId", "email", "name", "lang"), with `lang` when it
    // names none; its id is left to the call.
    static GuestCallRecipient fromJson(const QJsonObject& o, const QString& lang = {});
};

// One guest call as the organisation keeps it: an instant or planned call, its invitation (PIN and
// link code), its lobby and its invitees.
struct GuestCall {
    QString inviteId = {};  // made when empty
    QString pin = {};       // six digits, made when empty
    QString linkCode = {};  // made when empty
    QString roomName = {};  // made when empty
    QString hostEmail = {}; // whose call it is; empty: anyone signed in may host it
    QString hostName = {};
    QString hostIdentity = {}; // the host's media identity; made from the host's e-mail when empty
    QString title = {};
    QString targetKind = {};
    QString targetId = {};
    QString agenda = {};
    QString timeZoneId = QStringLiteral("UTC");
    bool lobbyEnabled = true;
    bool scheduled = false;
    std::optional<QDateTime> scheduledStartUtc = {};
    int durationMinutes = 60;
    QDateTime createdOnUtc = {};              // now when invalid
    std::optional<QDateTime> startedUtc = {}; // a call without a start waits for its host
    std::optional<QDateTime> endedUtc = {};
    bool revoked = false;
    QList<GuestCallTicket> tickets = {};
    QList<GuestCallRecipient> recipients = {};
    QStringList muted = {};                     // identities the host muted, in order
    QList<QPair<QString, QString>> mailed = {}; // e-mail address and language of each invitation sent
    // A host who lets every waiting guest in on the guest's this many-th poll (the demo's scripted host);
    // none: the lobby waits for the host's requests.
    std::optional<int> admitOnPoll = {};

    bool isLive() const { return startedUtc && !endedUtc && !revoked; }
    bool isOver() const { return endedUtc || revoked; }
};

// Who asks: the signed-in member's e-mail and name, from the request.
struct GuestCallMember {
    QString email = {};
    QString name = {};
};

struct GuestCallsOptions {
    // The media server that host sessions and admitted tickets name, and the key its tokens are minted
    // with.
    QString mediaUrl = QStringLiteral("ws://127.0.0.1:7880");
    QString apiKey = QStringLiteral("devkey");
    QString apiSecret = QStringLiteral("secret");
    // The one room of a media server that holds a single room: every token names it. Empty: each call
    // meets in its own room.
    QString mediaRoom = {};
    // The member's routes; the guest's are always open.
    TestOrgServer::Auth memberAuth = TestOrgServer::Auth::Bearer;
    std::function<GuestCallMember(const RecordedRequest&)> member = {};
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Told of each call a member's request makes (an invitation or an instant host session).
    std::function<void(const GuestCall&)> created = {};
    // Told of each guest let in: by the host, by a scripted host or, without a lobby, at once.
    std::function<void(const GuestCall&, const GuestCallTicket&)> admitted = {};
};

// The organisation's guest calls, kept in memory and changed by the requests, on every route of the
// member's side ("/api/call-invite/…") and the guest's ("/api/guest/…"):
//
//     GuestCalls calls(server, {.memberAuth = TestOrgServer::Auth::None});
//     const GuestCall call = calls.add({.title = u"Audit prep"_s, .lobbyEnabled = false});
//     ... a guest joins with call.pin, the host lists the lobby, admits, mutes ...
//     QCOMPARE(calls.call(call.inviteId)->tickets.first().status, u"admitted"_s);
//
// Host sessions and admitted tickets carry media-room tokens minted for the configured server: the
// host as its identity, its screen as that identity + "#screen", each guest as "guest_" + ticket id.
// A test's own route or fault on the same path takes over, as on any route of the test server.
class GuestCalls {
public:
    explicit GuestCalls(TestOrgServer& server, GuestCallsOptions options = {});

    // The media server that tokens are minted for from now on (for its one room `room` when given).
    void setMediaServer(const QString& url, const QString& apiKey, const QString& apiSecret,
                        const QString& room = {});

    // Keeps the call, making what it lacks; a copy of the kept call.
    GuestCall add(GuestCall call);
    const GuestCall* call(const QString& inviteId) const;
    const QList<GuestCall>& calls() const { return _calls; }
    // A guest asks to join the call as a join with its PIN would; the ticket made, none for no such call.
    std::optional<GuestCallTicket> knock(const QString& inviteId, const QString& name);

private:
    GuestCall* _find(const QString& inviteId);
    GuestCall* _byCode(const QString& code);
    GuestCallMember _member(const RecordedRequest& request) const;
    bool _hosts(const GuestCall& call, const RecordedRequest& request) const;
    QString _joinUrl(const GuestCall& call) const;
    QString _token(const GuestCall& call, const QString& identity, const QString& name) const;
    // The media room the call's tokens admit to.
    QString _mediaRoom(const GuestCall& call) const;

    QJsonObject _invite(const GuestCall& call) const;
    QJsonObject _session(const GuestCall& call) const;
    QJsonObject _scheduled(const GuestCall& call) const;
    QJsonObject _history(const GuestCall& call) const;
    QJsonObject _ticket(const GuestCall& call, const GuestCallTicket& ticket) const;
    // A waiting ticket moves on once its call has started.
    void _advance(const GuestCall& call, GuestCallTicket& ticket);
    // The ticket is let in (once), and whoever asked is told.
    void _admit(const GuestCall& call, GuestCallTicket& ticket);

    // The member's calls (only the planned ones when `plannedOnly`), the past ones when the query asks,
    // each written by `write`, under `key`.
    TestResponse _list(const RecordedRequest& r, const QString& key, bool plannedOnly,
                       QJsonObject (GuestCalls::*write)(const GuestCall&) const) const;
    void _memberRoutes();
    void _guestRoutes();

    TestOrgServer& _server;
    GuestCallsOptions _options;
    QList<GuestCall> _calls;
    int _next = 0;
};

} // namespace quorvel::testing
