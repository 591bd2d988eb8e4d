/*
 * Answers guest-call requests on a test server from calls held in memory, with no database, mail
 * or media traffic of its own. The constructor registers the routes; their handlers look a call up
 * in `_calls`, change it in place and answer with JSON built by one of the writer methods. A
 * guest's join turns a PIN or link code into a ticket, and later polls of that ticket move it from
 * waiting to admitted or denied. No timer runs: a ticket changes when a request or `knock` touches
 * it, so a new start time or an ended call shows at the guest's next poll. Time comes from
 * `_options.now`, which lets a test set the clock.
 */
#include "org_server/guest_calls.h"

#include "org_server/livekit_token.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace quorvel::testing {

namespace {

const QString kInvites = u"/api/call-invite"_s;

// Converts to UTC before formatting, so the text ends in "Z" whatever zone the value carries:
// 12:00 at +02:00 is written as 10:00:00.000Z.
QString iso(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// An absent time is written as an explicit null, so the key is still present in the answer.
QJsonValue isoOrNull(const std::optional<QDateTime>& t)
{
    return t ? QJsonValue(iso(*t)) : QJsonValue(QJsonValue::Null);
}

TestResponse notFound(const QString& message)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, 404);
}

TestResponse ok(QJsonObject body = {})
{
    return TestResponse::json(body);
}

// Falls back to English for a missing, non-string or unknown language; just the exact text "ar"
// selects Arabic.
QString lang(const QJsonObject& body)
{
    return body.value(u"lang"_s).toString() == u"ar"_s ? u"ar"_s : u"en"_s;
}

// Draws each character independently, so characters may repeat within a code. Uniqueness among
// calls is the caller's job; `add` draws again on a clash.
QString randomCode(int length, const QString& alphabet)
{
    QString code;
    for (int i = 0; i < length; ++i)
        code.append(alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size()))));
    return code;
}

// Yields an invalid QDateTime for missing or unreadable text, which callers must test before
// storing it. Text without a zone offset is read as local time and then converted to UTC.
QDateTime startOf(const QJsonObject& body)
{
    QDateTime start = QDateTime::fromString(body.value(u"scheduledStartUtc"_s).toString(), Qt::ISODateWithMs);
    return start.isValid() ? start.toUTC() : QDateTime();
}

} // namespace

// The fallbacks apply when a value is missing or not a string; an empty string in the request is
// kept as it is. The id stays empty because it is built from the call's own id, which may not
// exist yet.
GuestCallRecipient GuestCallRecipient::fromJson(const QJsonObject& o, const QString& lang)
{
    return {.id = {},
            .kind = o.value(u"kind"_s).toString(u"external"_s),
            .userId = o.value(u"userId"_s).toString(),
            .email = o.value(u"email"_s).toString(),
            .name = o.value(u"name"_s).toString(),
            .lang = o.value(u"lang"_s).toString(lang)};
}

// The handlers registered here capture `this`, so the object must stay alive, at the same address,
// for as long as the server may run them.
GuestCalls::GuestCalls(TestOrgServer& server, GuestCallsOptions options)
    : _server(server)
    , _options(std::move(options))
{
    _memberRoutes();
    _guestRoutes();
}

// The order of the steps matters: the invite id is settled first because the room name, the
// fallback host identity and the invitee ids are built from it. Callers should read the returned
// copy, since the codes in it may differ from those passed in.
GuestCall GuestCalls::add(GuestCall call)
{
    // Advances even when the caller brings an id, so a call added second without one becomes
    // "gc-2" whatever the first was named.
    ++_next;
    if (call.inviteId.isEmpty())
        call.inviteId = u"gc-%1"_s.arg(_next);
    // The upper bound is exclusive, which gives 100000 to 999999: six digits with no leading zero.
    // The loop also replaces a PIN the caller supplied if a kept call already uses it as PIN or
    // link code. Ended calls stay in the list, so their codes remain taken.
    while (call.pin.isEmpty() || _byCode(call.pin))
        call.pin = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    // The alphabet leaves out I, O, 0 and 1, which are easily confused when read aloud or typed.
    // At eight characters a generated link code can't equal a generated PIN.
    while (call.linkCode.isEmpty() || _byCode(call.linkCode))
        call.linkCode = randomCode(8, u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s);
    if (call.roomName.isEmpty())
        call.roomName = u"guest-"_s + call.inviteId;
    // A call without a host e-mail still needs an identity for its tokens, so one is made from the
    // invite id, such as "host-gc-1".
    if (call.hostIdentity.isEmpty())
        call.hostIdentity = call.hostEmail.isEmpty() ? u"host-"_s + call.inviteId : call.hostEmail;
    if (!call.createdOnUtc.isValid())
        call.createdOnUtc = _options.now();
    // Invitee ids count from 1 by position: the second invitee of "gc-3" becomes "gc-3-r2". An id
    // already set is kept, but its position still counts.
    for (int i = 0; i < call.recipients.size(); ++i) {
        if (call.recipients[i].id.isEmpty())
            call.recipients[i].id = u"%1-r%2"_s.arg(call.inviteId).arg(i + 1);
    }
    // Appending may move the list's storage, so pointers from `_find`, `_byCode` or `call()` must
    // not be used after another call is added.
    _calls.append(call);
    return call;
}

// Tokens are minted while an answer is written, so the change reaches existing calls at their next
// session or ticket answer; tokens already handed out keep the old values. Leaving out `room`
// returns to one room per call.
void GuestCalls::setMediaServer(const QString& url, const QString& apiKey, const QString& apiSecret,
                                const QString& room)
{
    _options.mediaUrl = url;
    _options.apiKey = apiKey;
    _options.apiSecret = apiSecret;
    _options.mediaRoom = room;
}

// The cast lets the const method share `_find`, which only searches; the result is const again for
// the caller. An unknown id gives null.
const GuestCall* GuestCalls::call(const QString& inviteId) const
{
    return const_cast<GuestCalls*>(this)->_find(inviteId);
}

// Returns a pointer into `_calls` rather than a copy, so that handlers change the kept call
// itself.
GuestCall* GuestCalls::_find(const QString& inviteId)
{
    for (GuestCall& c : _calls) {
        if (c.inviteId == inviteId)
            return &c;
    }
    return nullptr;
}

// Takes either code in one lookup, for guests who join and for `add` when it tests a new code. The
// comparison is exact, including letter case.
GuestCall* GuestCalls::_byCode(const QString& code)
{
    for (GuestCall& c : _calls) {
        if (c.linkCode == code || c.pin == code)
            return &c;
    }
    return nullptr;
}

// Without a `member` callback the asker has an empty e-mail, which `_hosts` accepts as the host of
// any call.
GuestCallMember GuestCalls::_member(const RecordedRequest& request) const
{
    return _options.member ? _options.member(request) : GuestCallMember{};
}

// Refuses just when both e-mails are known and differ; letter case is ignored. A test that wants
// the 403 answers must therefore supply a `member` callback and a call with a host e-mail.
bool GuestCalls::_hosts(const GuestCall& call, const RecordedRequest& request) const
{
    const QString email = _member(request).email;
    return call.hostEmail.isEmpty() || email.isEmpty() ||
           call.hostEmail.compare(email, Qt::CaseInsensitive) == 0;
}

QString GuestCalls::_joinUrl(const GuestCall& call) const
{
    return _server.baseUrl().toString() + u"/j/"_s + call.linkCode;
}

// The token names the room from `_mediaRoom`, not the call's own room name, so that a shared media
// room is honoured. It is valid for six hours (21600 seconds).
QString GuestCalls::_token(const GuestCall& call, const QString& identity, const QString& name) const
{
    return mintLiveKitToken({.apiKey = _options.apiKey,
                             .apiSecret = _options.apiSecret,
                             .identity = identity,
                             .name = name,
                             .room = _mediaRoom(call),
                             .validSeconds = 6 * 3600});
}

QString GuestCalls::_mediaRoom(const GuestCall& call) const
{
    return _options.mediaRoom.isEmpty() ? call.roomName : _options.mediaRoom;
}

// The expiry is worked out for the answer as creation plus one day. It doesn't close the call:
// `isOver` looks at the end time and the revoked flag alone.
QJsonObject GuestCalls::_invite(const GuestCall& call) const
{
    return {
        {u"inviteId"_s, call.inviteId},
        {u"pin"_s, call.pin},
        {u"linkCode"_s, call.linkCode},
        {u"joinUrl"_s, _joinUrl(call)},
        {u"roomName"_s, call.roomName},
        {u"hostName"_s, call.hostName},
        {u"title"_s, call.title},
        {u"lobbyEnabled"_s, call.lobbyEnabled},
        {u"expiresUtc"_s, iso(call.createdOnUtc.addDays(1))},
    };
}

// Extends the invitation with what the host needs to connect. The screen gets a token of its own
// because LiveKit allows an identity once per room: a second connection under the host's identity
// would push out the first.
QJsonObject GuestCalls::_session(const GuestCall& call) const
{
    QJsonObject session = _invite(call);
    session.insert(u"hostToken"_s, _token(call, call.hostIdentity, call.hostName));
    session.insert(u"url"_s, _options.mediaUrl);
    session.insert(u"screenToken"_s,
                   _token(call, call.hostIdentity + u"#screen"_s, call.hostName + u" (screen)"_s));
    return session;
}

// The three flags are derived from the call's times and its revoked flag. After an end,
// "isStarted" remains true while "isLive" turns false and "isEnded" true.
QJsonObject GuestCalls::_scheduled(const GuestCall& call) const
{
    return {
        {u"inviteId"_s, call.inviteId},
        {u"title"_s, call.title},
        {u"pin"_s, call.pin},
        {u"linkCode"_s, call.linkCode},
        {u"joinUrl"_s, _joinUrl(call)},
        {u"roomName"_s, call.roomName},
        {u"lobbyEnabled"_s, call.lobbyEnabled},
        {u"scheduledStartUtc"_s, isoOrNull(call.scheduledStartUtc)},
        {u"durationMinutes"_s, call.durationMinutes},
        {u"timeZoneId"_s, call.timeZoneId},
        {u"startedUtc"_s, isoOrNull(call.startedUtc)},
        {u"endedUtc"_s, isoOrNull(call.endedUtc)},
        {u"isStarted"_s, call.startedUtc.has_value()},
        {u"isLive"_s, call.isLive()},
        {u"isEnded"_s, call.isOver()},
        {u"recipientCount"_s, int(call.recipients.size())},
        {u"agenda"_s, call.agenda},
    };
}

// "isExpired" marks a planned call that nobody started before its slot ran out: with a start at
// 10:00 and 60 minutes it is false at 11:00 exactly and true just after. A started call is never
// expired, nor is one without a planned start. The duration is widened to 64 bits before it is
// multiplied, so a large value can't overflow.
QJsonObject GuestCalls::_history(const GuestCall& call) const
{
    return {
        {u"inviteId"_s, call.inviteId},
        {u"title"_s, call.title},
        {u"joinUrl"_s, _joinUrl(call)},
        {u"linkCode"_s, call.linkCode},
        {u"pin"_s, call.pin},
        {u"createdOnUtc"_s, iso(call.createdOnUtc)},
        {u"scheduledStartUtc"_s, isoOrNull(call.scheduledStartUtc)},
        {u"startedUtc"_s, isoOrNull(call.startedUtc)},
        {u"endedUtc"_s, isoOrNull(call.endedUtc)},
        {u"isScheduled"_s, call.scheduled},
        {u"isLive"_s, call.isLive()},
        {u"isEnded"_s, call.isOver()},
        {u"isExpired"_s,
         !call.startedUtc && call.scheduledStartUtc &&
             call.scheduledStartUtc->addSecs(qint64(call.durationMinutes) * 60) < _options.now()},
    };
}

QJsonObject GuestCalls::_ticket(const GuestCall& call, const GuestCallTicket& ticket) const
{
    QJsonObject answer{{u"status"_s, ticket.status},
                       {u"ticketId"_s, ticket.id},
                       {u"displayName"_s, ticket.name},
                       {u"serverNowUtc"_s, iso(_options.now())}};
    // Lets an early guest's client show when to come back; the server's time in the same answer
    // allows a countdown that doesn't depend on the guest's clock.
    if (ticket.status == u"scheduled"_s && call.scheduledStartUtc)
        answer.insert(u"startsAtUtc"_s, iso(*call.scheduledStartUtc));
    // Access details go out with an admitted ticket alone. Repeated polls mint a new token each
    // time, but the identity stays "guest_" plus the ticket id, so a reconnecting guest remains
    // the same participant.
    if (ticket.status == u"admitted"_s) {
        answer.insert(u"token"_s, _token(call, u"guest_"_s + ticket.id, ticket.name));
        answer.insert(u"url"_s, _options.mediaUrl);
        answer.insert(u"roomName"_s, _mediaRoom(call));
    }
    return answer;
}

void GuestCalls::_admit(const GuestCall& call, GuestCallTicket& ticket)
{
    // A repeated admit stops here, so the callback isn't told again about a guest who is already
    // in.
    if (ticket.status == u"admitted"_s)
        return;
    // The status is set before the callback runs, so the callback sees an admitted ticket. Callers
    // hold references into `_calls` meanwhile, so the callback must not add calls.
    ticket.status = u"admitted"_s;
    if (_options.admitted)
        _options.admitted(call, ticket);
}

// Settles a waiting ticket from the call's present state. It can also go back: a pending ticket
// becomes "scheduled" again if an unstarted call is moved to a later time.
void GuestCalls::_advance(const GuestCall& call, GuestCallTicket& ticket)
{
    // Admitted and denied are decisions already taken, which a later poll must not undo.
    if (ticket.status != u"scheduled"_s && ticket.status != u"pending"_s)
        return;
    // Early means the host hasn't started and the planned time is still ahead. For a 10:00 call, a
    // guest at 9:55 is early; at 10:00 the guest moves on even without the host, and a host who
    // starts at 9:50 ends the wait at once.
    const bool early = !call.startedUtc && call.scheduledStartUtc && *call.scheduledStartUtc > _options.now();
    if (early)
        ticket.status = u"scheduled"_s;
    else if (!call.lobbyEnabled)
        _admit(call, ticket);
    else
        ticket.status = u"pending"_s;
}

// One filter serves both list routes; the member pointer `write` picks the JSON shape. Calls
// appear in the order they were added.
TestResponse GuestCalls::_list(const RecordedRequest& r, const QString& key, bool plannedOnly,
                               QJsonObject (GuestCalls::*write)(const GuestCall&) const) const
{
    // Just the exact value "true" brings in ended and revoked calls.
    const bool past = r.queryValue(u"includePast"_s) == u"true"_s;
    QJsonArray list;
    for (const GuestCall& c : _calls) {
        if ((c.scheduled || !plannedOnly) && _hosts(c, r) && (past || !c.isOver()))
            list.append((this->*write)(c));
    }
    return ok({{key, list}});
}

// The helper lambdas are locals, so handlers capture them by value: they run long after this
// method has returned. The references to `r` inside the nested lambdas are fine because those are
// called before the handler returns.
void GuestCalls::_memberRoutes()
{
    const TestOrgServer::Auth auth = _options.memberAuth;
    // A host session for a call of the member's, started now if it waits.
    const auto session = [this](GuestCall* call, const RecordedRequest& r) {
        // A finished call gets the same 404 as an unknown one, and this comes before the host
        // check, so a 403 implies a call that is still open.
        if (!call || call->isOver())
            return notFound(u"This call isn’t available."_s);
        if (!_hosts(*call, r))
            return TestResponse::json(QJsonObject{{u"message"_s, u"You are not the host of this call."_s}},
                                      403);
        // Starting again keeps the first start time and simply gives a new session. Once set,
        // guests with a "scheduled" ticket move on at their next poll.
        if (!call->startedUtc)
            call->startedUtc = _options.now();
        return ok(_session(*call));
    };
    const auto member = [this](const RecordedRequest& r) { return _member(r); };

    _server.route(
        "POST", kInvites + u"/host-session"_s,
        [this, session, member](const RecordedRequest& r) {
            const GuestCallMember who = member(r);
            const GuestCall made = add({.hostEmail = who.email,
                                        .hostName = who.name,
                                        .title = r.json()[u"title"_s].toString(),
                                        .targetKind = u"call"_s,
                                        .startedUtc = _options.now()});
            // The callback comes before the answer is built and before the lookup below, so a call
            // it adds can't leave that lookup with a stale pointer.
            if (_options.created)
                _options.created(made);
            // `add` returned a copy; the session needs the kept call, which is found again by its
            // id.
            return session(_find(made.inviteId), r);
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/start"_s,
        [this, session](const RecordedRequest& r) { return session(_find(r.params.value(u"id"_s)), r); },
        auth);
    // Matches the link code alone, so a guest's PIN doesn't open a host session here and ends in
    // the 404 for a null call.
    _server.route(
        "POST", kInvites + u"/by-code/{code}/host"_s,
        [this, session](const RecordedRequest& r) {
            GuestCall* call = nullptr;
            for (GuestCall& c : _calls) {
                if (c.linkCode == r.params.value(u"code"_s))
                    call = &c;
            }
            return session(call, r);
        },
        auth);
    _server.route(
        "POST", kInvites,
        [this, member](const RecordedRequest& r) {
            const QJsonObject body = r.json().toObject();
            const GuestCallMember who = member(r);
            // An instant invitation counts as started from the moment it is made, so its guests
            // never wait as "scheduled". Without "lobbyEnabled" in the body the lobby is on.
            const GuestCall made = add({.hostEmail = who.email,
                                        .hostName = who.name,
                                        .title = body.value(u"title"_s).toString(),
                                        .targetKind = body.value(u"targetKind"_s).toString(),
                                        .targetId = body.value(u"targetId"_s).toString(),
                                        .lobbyEnabled = body.value(u"lobbyEnabled"_s).toBool(true),
                                        .startedUtc = _options.now()});
            if (_options.created)
                _options.created(made);
            return ok(_invite(made));
        },
        auth);

    _server.route(
        "GET", kInvites + u"/{id}/guests"_s,
        [this](const RecordedRequest& r) {
            const GuestCall* call = _find(r.params.value(u"id"_s));
            if (!call)
                return notFound(u"No such call."_s);
            QJsonArray guests;
            for (const GuestCallTicket& t : call->tickets) {
                // Shows those who wait for a decision and those already in; early and denied
                // guests are left out.
                if (t.status == u"pending"_s || t.status == u"admitted"_s) {
                    guests.append(QJsonObject{{u"ticketId"_s, t.id},
                                              {u"displayName"_s, t.name},
                                              {u"status"_s, t.status},
                                              {u"createdOnUtc"_s, iso(t.createdOnUtc)}});
                }
            }
            return ok({{u"guests"_s, guests}});
        },
        auth);
    // The lobby's writes: the call and the ticket the body names.
    const auto onTicket = [this](const RecordedRequest& r,
                                 const std::function<TestResponse(GuestCall&, qsizetype)>& change) {
        GuestCall* call = _find(r.params.value(u"id"_s));
        const QString ticketId = r.json()[u"ticketId"_s].toString();
        // The null test in the loop condition sends an unknown call to the same 404 as an unknown
        // ticket. The change gets an index instead of a reference so that it can remove the
        // ticket, and returning at once means the loop doesn't go on over a changed list.
        for (qsizetype i = 0; call && i < call->tickets.size(); ++i) {
            if (call->tickets.at(i).id == ticketId)
                return change(*call, i);
        }
        return notFound(u"No such guest."_s);
    };
    _server.route(
        "POST", kInvites + u"/{id}/decide"_s,
        [this, onTicket](const RecordedRequest& r) {
            // A missing or non-boolean "admit" reads as false and so denies the guest.
            const bool admit = r.json()[u"admit"_s].toBool();
            return onTicket(r, [this, admit](GuestCall& call, qsizetype i) {
                // Admission goes through `_admit` so that the callback is told; a denial is
                // written directly and also applies to a guest already admitted.
                if (admit)
                    _admit(call, call.tickets[i]);
                else
                    call.tickets[i].status = u"denied"_s;
                return ok({{u"status"_s, call.tickets.at(i).status}});
            });
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/remove"_s,
        [onTicket](const RecordedRequest& r) {
            return onTicket(r, [](GuestCall& call, qsizetype i) {
                // The ticket is gone rather than denied, so the guest's next poll gets a 404.
                call.tickets.removeAt(i);
                return ok();
            });
        },
        auth);

    // Writes on one of the member's calls.
    const auto onCall = [this](const RecordedRequest& r,
                               const std::function<TestResponse(GuestCall&)>& change) {
        GuestCall* call = _find(r.params.value(u"id"_s));
        // Unlike the session helper, this lets an ended or revoked call through; a change that
        // needs an open call must check for itself, as rescheduling does.
        if (!call)
            return notFound(u"No such call."_s);
        if (!_hosts(*call, r))
            return TestResponse::json(QJsonObject{{u"message"_s, u"You are not the host of this call."_s}},
                                      403);
        return change(*call);
    };
    _server.route(
        "POST", kInvites + u"/{id}/mute"_s,
        [onCall](const RecordedRequest& r) {
            return onCall(r, [&r](GuestCall& call) {
                // Muting is recorded for the test to inspect. The identity isn't matched against
                // the guests, and repeats are kept in order.
                call.muted.append(r.json()[u"identity"_s].toString());
                return ok();
            });
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/email"_s,
        [onCall](const RecordedRequest& r) {
            return onCall(r, [&r](GuestCall& call) {
                const QString email = r.json()[u"email"_s].toString().trimmed();
                // Checks for an "@" and nothing more; a refused address leaves no entry in
                // `mailed`.
                if (!email.contains(u'@'))
                    return TestResponse::json(QJsonObject{{u"message"_s, u"Enter a valid e-mail address."_s}},
                                              400);
                // Stands in for sending: the test reads the address and language from this list.
                call.mailed.append({email, lang(r.json().toObject())});
                return ok();
            });
        },
        auth);

    _server.route(
        "POST", kInvites + u"/schedule"_s,
        [this, member](const RecordedRequest& r) {
            const QJsonObject body = r.json().toObject();
            const QDateTime start = startOf(body);
            // Checked before anything is stored, so a refused request leaves no call behind.
            if (!start.isValid())
                return TestResponse::json(QJsonObject{{u"message"_s, u"Choose when the call starts."_s}},
                                          400);
            const GuestCallMember who = member(r);
            // No start time is set, so the call waits for its host or its planned time. A missing
            // "lobbyEnabled" reads as false here, and a missing duration as 60 minutes.
            GuestCall call{.hostEmail = who.email,
                           .hostName = who.name,
                           .title = body.value(u"title"_s).toString(),
                           .agenda = body.value(u"agenda"_s).toString(),
                           .timeZoneId = body.value(u"timeZoneId"_s).toString(),
                           .lobbyEnabled = body.value(u"lobbyEnabled"_s).toBool(),
                           .scheduled = true,
                           .scheduledStartUtc = start,
                           .durationMinutes = body.value(u"durationMinutes"_s).toInt(60)};
            // The request's language is the fallback for an invitee who names none.
            for (const QJsonValue& v : body.value(u"recipients"_s).toArray()) {
                const QJsonObject o = v.toObject();
                call.recipients.append(GuestCallRecipient::fromJson(o, lang(body)));
            }
            // Answers from the copy that `add` returns, because the local `call` has no id, PIN or
            // link code.
            return ok(_scheduled(add(call)));
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/reschedule"_s,
        [onCall](const RecordedRequest& r) {
            return onCall(r, [&r](GuestCall& call) {
                const QJsonObject body = r.json().toObject();
                const QDateTime start = startOf(body);
                // A live call may still be moved; an ended or revoked one may not. Both tests come
                // before the first assignment, so a refusal leaves the call untouched.
                if (!start.isValid() || call.isOver())
                    return TestResponse::json(QJsonObject{{u"message"_s, u"This call can’t be moved."_s}},
                                              400);
                // The body replaces the details as a whole: a missing title, zone or agenda
                // becomes empty and a missing lobby flag false. The duration is the exception: a
                // 45-minute call stays at 45 if the body gives none.
                call.title = body.value(u"title"_s).toString();
                call.scheduledStartUtc = start;
                call.durationMinutes = body.value(u"durationMinutes"_s).toInt(call.durationMinutes);
                call.timeZoneId = body.value(u"timeZoneId"_s).toString();
                call.lobbyEnabled = body.value(u"lobbyEnabled"_s).toBool();
                call.agenda = body.value(u"agenda"_s).toString();
                return ok();
            });
        },
        auth);
    _server.route(
        "GET", kInvites + u"/scheduled"_s,
        [this](const RecordedRequest& r) { return _list(r, u"scheduled"_s, true, &GuestCalls::_scheduled); },
        auth);
    _server.route(
        "GET", kInvites + u"/{id}/details"_s,
        [onCall, this](const RecordedRequest& r) {
            return onCall(r, [this](GuestCall& call) {
                // Starts from the same object as the list of planned calls, so a field added to
                // `_scheduled` appears here too.
                QJsonObject details = _scheduled(call);
                QJsonArray recipients;
                for (const GuestCallRecipient& p : std::as_const(call.recipients)) {
                    recipients.append(QJsonObject{{u"id"_s, p.id},
                                                  {u"kind"_s, p.kind},
                                                  {u"email"_s, p.email},
                                                  {u"name"_s, p.name},
                                                  {u"rsvp"_s, u"invited"_s}});
                }
                details.insert(u"recipients"_s, recipients);
                return ok(details);
            });
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/recipients/add"_s,
        [onCall](const RecordedRequest& r) {
            return onCall(r, [&r](GuestCall& call) {
                const QJsonObject body = r.json().toObject();
                int count = 0;
                // Entries aren't compared with the invitees already kept, so "added" equals the
                // number of entries in the request.
                for (const QJsonValue& v : body.value(u"recipients"_s).toArray()) {
                    const QJsonObject o = v.toObject();
                    GuestCallRecipient added = GuestCallRecipient::fromJson(o, lang(body));
                    added.id = u"%1-r%2"_s.arg(call.inviteId).arg(call.recipients.size() + 1);
                    call.recipients.append(added);
                    ++count;
                }
                return ok({{u"added"_s, count}});
            });
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/recipients/remove"_s,
        [onCall](const RecordedRequest& r) {
            return onCall(r, [&r](GuestCall& call) {
                const QString id = r.json()[u"recipientId"_s].toString();
                // `removeIf` returns how many entries it took out; zero means that the id matched
                // nobody.
                if (call.recipients.removeIf([&id](const GuestCallRecipient& p) { return p.id == id; }) == 0)
                    return notFound(u"No such invitee."_s);
                return ok();
            });
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/resend"_s,
        [onCall](const RecordedRequest& r) {
            return onCall(r, [&r](GuestCall& call) {
                // Adds one `mailed` entry per invitee, in the language the request names; earlier
                // entries stay, so a test can count the repeats.
                for (const GuestCallRecipient& p : std::as_const(call.recipients))
                    call.mailed.append({p.email, lang(r.json().toObject())});
                return ok({{u"sent"_s, int(call.recipients.size())}});
            });
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/revoke"_s,
        [onCall](const RecordedRequest& r) {
            return onCall(r, [](GuestCall& call) {
                // Makes `isOver` true without setting an end time: the codes stop working, and
                // open tickets turn to denied at their next poll.
                call.revoked = true;
                return ok();
            });
        },
        auth);
    _server.route(
        "POST", kInvites + u"/{id}/end"_s,
        [onCall, this](const RecordedRequest& r) {
            return onCall(r, [this](GuestCall& call) {
                // Ending twice keeps the first end time.
                if (!call.endedUtc)
                    call.endedUtc = _options.now();
                return ok();
            });
        },
        auth);
    _server.route(
        "GET", kInvites + u"/mine"_s,
        [this](const RecordedRequest& r) { return _list(r, u"calls"_s, false, &GuestCalls::_history); },
        auth);
}

// Shares its ticket logic with the join route but doesn't check the name, which that route does
// before calling it.
std::optional<GuestCallTicket> GuestCalls::knock(const QString& inviteId, const QString& name)
{
    GuestCall* call = _find(inviteId);
    if (!call || call->isOver())
        return std::nullopt;
    GuestCallTicket ticket{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                           .name = name,
                           .status = u"pending"_s,
                           .createdOnUtc = _options.now()};
    // Settles the status before the ticket is stored, so the kept ticket and the returned copy
    // agree: without a lobby, both are admitted at once. An `admitted` callback run from here
    // therefore doesn't find the ticket in the call's list yet.
    _advance(*call, ticket);
    call->tickets.append(ticket);
    return ticket;
}

void GuestCalls::_guestRoutes()
{
    _server.route("POST", u"/api/guest/join"_s, [this](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        const QString code = body.value(u"code"_s).toString().trimmed();
        const QString name = body.value(u"name"_s).toString().trimmed();
        GuestCall* call = code.isEmpty() ? nullptr : _byCode(code);
        // The code is judged before the name, so a wrong code gives 404 even when the name is
        // missing too.
        if (!call || call->isOver())
            return notFound(u"This call code isn’t valid."_s);
        if (name.isEmpty())
            return TestResponse::json(QJsonObject{{u"message"_s, u"Enter your name."_s}}, 400);
        // `knock` gives no ticket just for an unknown or finished call; both were ruled out above,
        // so the result is dereferenced without a test.
        const std::optional<GuestCallTicket> ticket = knock(call->inviteId, name);
        return ok(_ticket(*call, *ticket));
    });
    _server.route("GET", u"/api/guest/ticket/{id}"_s, [this](const RecordedRequest& r) {
        const QString id = r.params.value(u"id"_s);
        for (GuestCall& call : _calls) {
            for (GuestCallTicket& ticket : call.tickets) {
                if (ticket.id != id)
                    continue;
                // Must come before `_advance`, which would otherwise admit a waiting guest to a
                // finished call without a lobby. It turns an admitted ticket to denied as well, so
                // no further token is minted.
                if (call.isOver())
                    ticket.status = u"denied"_s;
                _advance(call, ticket);
                // Counts polls made while the guest is early too, but not the join itself.
                ++ticket.polls;
                // With `admitOnPoll` at 3, the first two polls answer "pending" and the third
                // answers "admitted" with a token. The test is "at least" because early polls may
                // already have passed the number; the guest is then let in at the first poll that
                // finds the ticket pending.
                if (ticket.status == u"pending"_s && call.admitOnPoll && ticket.polls >= *call.admitOnPoll)
                    _admit(call, ticket);
                return ok(_ticket(call, ticket));
            }
        }
        return notFound(u"This ticket isn’t valid."_s);
    });
}

} // namespace quorvel::testing
