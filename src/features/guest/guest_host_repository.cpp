/*
 * Carries out the host's operations as HTTP calls below kInvites and turns the answers into
 * values. Public methods build a path and a JSON body, then hand them to _hostSession for
 * sessions, to _post for writes with a yes or no result, to listCall for lists, or to a ServerCall
 * of their own. Most awaits are wrapped in orFallback, which replaces a failure by the operation's
 * empty result; createInvite catches the exceptions itself, because it has to put the reason into
 * words. Bodies come in two kinds: JsonFields hold plain values, JsonTextFields hold values that
 * are already JSON text.
 */
#include "features/guest/guest_host_repository.h"

#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/server_call.h"
#include "core/util/ordered_json.h"
#include "core/util/path_seg.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kInvites = u"/api/call-invite"_s;

// The path of an invitation's own operation: "/api/call-invite/<id>/<what>".
QString invitePath(const QString& inviteId, const QString& what)
{
    // Only the id is passed through path::seg. `what` is joined as it stands, so "recipients/add"
    // keeps its slash and must come from a literal in this code, not from input.
    return kInvites + u'/' + path::seg(inviteId) + u'/' + what;
}

// Gives JSON text, quotes included, so it belongs in JsonTextFields; in JsonFields it would be
// treated as a plain value and quoted again.
QByteArray langOf(bool arabic)
{
    return compactJson(arabic ? u"ar"_s : u"en"_s);
}

// Makes a string fit to stand beside the numbers and booleans of JsonTextFields, which are written
// there as raw JSON.
QByteArray textJson(const QString& text)
{
    return compactJson(text);
}

// The start of a planned call as the server reads it: UTC with milliseconds and "Z".
QByteArray startJson(const QDateTime& start)
{
    // The "Z" is added by hand and is true only because toUTC() comes first: 15:30 at three hours
    // ahead of UTC is sent as 12:30:00.000Z.
    return textJson(start.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z');
}

QByteArray inviteesJson(const QList<ScheduledInvitee>& invitees)
{
    // The invitees bring their own JSON text, so joining with commas is enough; an empty list
    // gives "[]".
    QByteArrayList each;
    each.reserve(invitees.size());
    for (const ScheduledInvitee& invitee : invitees)
        each.append(invitee.toJson());
    return '[' + each.join(',') + ']';
}

// What planning a call and moving it send, in the server's order.
JsonTextFields plannedCallFields(const QString& title, const QDateTime& start, int durationMinutes,
                                 const QString& timeZoneId, bool lobbyEnabled, bool arabic,
                                 const QString& agenda)
{
    // Shared so that scheduleCall and reschedule cannot drift apart. The order of the entries is
    // the order sent, and scheduleCall appends the recipients after them.
    return {
        {u"title"_s, textJson(title)},
        {u"scheduledStartUtc"_s, startJson(start)},
        {u"durationMinutes"_s, QByteArray::number(durationMinutes)},
        {u"timeZoneId"_s, textJson(timeZoneId)},
        {u"lobbyEnabled"_s, lobbyEnabled ? "true" : "false"},
        {u"lang"_s, langOf(arabic)},
        {u"agenda"_s, textJson(agenda)},
    };
}

// One object holds the invitation's fields and the session's side by side.
std::optional<HostSession> hostSessionFrom(const HttpResponse& r)
{
    const QJsonObject j = r.data.toObject();
    HostSession session{
        .invite = CallInvite::fromJson(j),
        .hostToken = json::text(j, {"hostToken"}),
        .url = json::text(j, {"url"}),
        .screenToken = json::text(j, {"screenToken"}),
    };
    // A session without its token or its url counts as none, which keeps the promise made at
    // HostSession. An empty screenToken is let through.
    if (session.hostToken.isEmpty() || session.url.isEmpty())
        return std::nullopt;
    return session;
}

// The three list reads look only at the body: a bare list, or the list under `key` of an object.
template <class T>
std::function<QList<T>(const HttpResponse&)> listUnder(const char* key, json::Reader<T> reader)
{
    // The lambda keeps the pointer `key`, not a copy of the characters, so it must outlive the
    // call; the callers pass string literals.
    return [key, reader](const HttpResponse& r) {
        // With the key "guests", both [..] and {"guests": [..]} lead to the same list.
        const QJsonValue list = r.data.isObject() ? json::value(r.data.toObject(), {key}) : r.data;
        return json::objects(list, reader);
    };
}

template <class T>
ServerCall<QList<T>> listCall(QString path, QueryParameters query, const char* key, json::Reader<T> reader)
{
    // Names no method, so the default of ServerCall applies. Any status is accepted because the
    // reader judges the body alone.
    return {
        .path = std::move(path),
        .query = std::move(query),
        .success = Success::anyStatus(),
        .read = listUnder(key, reader),
    };
}

} // namespace

GuestHostRepository::GuestHostRepository(std::shared_ptr<HttpClient> http, FailureReport reportSilently)
    : _http(std::move(http))
    , _reportSilently(std::move(reportSilently))
{
}

// The parameters are taken by value because a coroutine may outlive its caller's variables;
// references to them would dangle after the first suspension. The callers are plain functions that
// return this task directly.
QCoro::Task<std::optional<HostSession>>
GuestHostRepository::_hostSession(QString path, std::optional<QByteArray> body, FailureReport report)
{
    const ServerCall<std::optional<HostSession>> call{
        .method = "POST",
        .path = std::move(path),
        .jsonText = std::move(body),
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::make_optional(std::optional<HostSession>()),
        .read = &hostSessionFrom,
    };
    // `report` decides who hears of a failure: startScheduled passes _reportSilently, while
    // startHostSession and resumeByCode pass an empty one.
    co_return co_await orFallback(_http->call(call), std::optional<HostSession>(), std::move(report));
}

// By value for the same reason as in _hostSession, since the callers' bodies are temporaries. The
// answer's body is not read: reaching `read` is already the success.
QCoro::Task<bool> GuestHostRepository::_post(QString path, std::optional<QByteArray> body)
{
    const ServerCall<bool> call{
        .method = "POST",
        .path = std::move(path),
        .jsonText = std::move(body),
        .success = Success::exactly200(),
        .otherwise = false,
        .read = [](const HttpResponse&) { return true; },
    };
    co_return co_await orFallback(_http->call(call), false);
}

QCoro::Task<std::optional<HostSession>> GuestHostRepository::startHostSession(std::optional<QString> title)
{
    const QString trimmed = title.value_or(QString()).trimmed();
    // No title, "" and "  " all send "{}", leaving the key out altogether; " Sync " sends the
    // title "Sync".
    const QByteArray body =
        trimmed.isEmpty() ? QByteArray("{}") : orderedJsonObject(JsonFields{{u"title"_s, trimmed}});
    return _hostSession(kInvites + u"/host-session"_s, body, FailureReport());
}

QCoro::Task<std::optional<HostSession>> GuestHostRepository::startScheduled(QString inviteId)
{
    return _hostSession(invitePath(inviteId, u"start"_s), std::nullopt, _reportSilently);
}

QCoro::Task<std::optional<HostSession>> GuestHostRepository::resumeByCode(QString code)
{
    code = code.trimmed();
    // A blank code would leave an empty segment in the path. This function is not a coroutine
    // itself, so it calls a small one to get a finished task; the lambda captures nothing, so
    // nothing dangles when it is destroyed.
    if (code.isEmpty())
        return []() -> QCoro::Task<std::optional<HostSession>> { co_return std::nullopt; }();
    return _hostSession(kInvites + u"/by-code/"_s + path::seg(code) + u"/host"_s, std::nullopt, {});
}

// Tests the status before the server's own words, and the order matters: 403 gives the permission
// sentence even when the body has a message, 409 with a message shows that message, and 500
// without one gives the general sentence with its number. It is static, so the `refuse` lambda in
// createInvite can call it without capturing `this`.
QString GuestHostRepository::_reason(int status, const QJsonValue& body)
{
    std::optional<QString> message;
    if (body.isObject()) {
        // An absent key leaves `message` unset, which is what lets the general sentence at the end
        // apply.
        if (const QJsonValue said = json::value(body.toObject(), {"message"}); !said.isUndefined())
            message = json::text(said);
    }
    if (status == 401 || status == 403)
        return L10n::f(u"You don’t have permission to invite guests ({0})."_s, {status});
    if (status == 404)
        return L10n::t(
            u"Guest invites aren’t available on this server yet (404). The server needs the latest update."_s);
    // Status 0 stands for no answer at all, so it must be caught before the general sentence,
    // which would print it as a number.
    if (status == 0)
        return L10n::t(u"No response from the server."_s);
    if (message)
        return *message;
    return L10n::f(u"The server couldn’t create the invite ({0})."_s, {status});
}

QCoro::Task<CreateInviteResult> GuestHostRepository::createInvite(QString targetKind, QString targetId,
                                                                  QString title,
                                                                  std::optional<QString> sessionDayId)
{
    JsonFields body{{u"targetKind"_s, targetKind}, {u"targetId"_s, targetId}, {u"lobbyEnabled"_s, true}};
    // The key is left out when there is no session day. It is appended before the title because
    // the fields are sent in the order they are added.
    if (sessionDayId)
        body.append({u"sessionDayId"_s, *sessionDayId});
    body.append({u"title"_s, title});
    const ServerCall<CreateInviteResult> call{
        .method = "POST",
        .path = kInvites,
        .jsonText = orderedJsonObject(body),
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::nullopt,
        .refuse = [](const HttpResponse& r) { throw ServerRefusal(_reason(r.status, r.data)); },
        .read =
            [](const HttpResponse& r) {
                return CreateInviteResult{.invite = CallInvite::fromJson(r.data.toObject()), .error = {}};
            },
    };
    try {
        // The await has to stand inside the try; returning the task unawaited would let its
        // exceptions pass these handlers by.
        co_return co_await _http->call(call);
    } catch (const ServerRefusal& refused) {
        co_return CreateInviteResult{.invite = {}, .error = refused.text()};
    } catch (const HttpClientException& failure) {
        // The client's exception may still hold an answer. If so, its status and body explain the
        // failure through _reason; if not, the server was not reached.
        if (const std::optional<HttpResponse>& answer = failure.response())
            co_return CreateInviteResult{.invite = {}, .error = _reason(answer->status, answer->data)};
        co_return CreateInviteResult{.invite = {},
                                     .error = L10n::t(u"Can’t reach the server — check your connection."_s)};
    } catch (...) {
    }
    co_return CreateInviteResult{.invite = {}, .error = L10n::t(u"Unexpected error creating the invite."_s)};
}

QCoro::Task<QList<PendingGuest>> GuestHostRepository::listGuests(QString inviteId)
{
    const ServerCall<QList<PendingGuest>> call =
        listCall(invitePath(inviteId, u"guests"_s), {}, "guests", &PendingGuest::fromJson);
    co_return co_await orFallback(_http->call(call), QList<PendingGuest>());
}

// Tells two outcomes apart: an unset result is a failure, which also goes to _reportSilently,
// while a set but empty text is an answer that named no status.
QCoro::Task<std::optional<QString>> GuestHostRepository::decide(QString inviteId, QString ticketId,
                                                                bool admit)
{
    const ServerCall<std::optional<QString>> call{
        .method = "POST",
        .path = invitePath(inviteId, u"decide"_s),
        .jsonText = orderedJsonObject(JsonFields{{u"ticketId"_s, ticketId}, {u"admit"_s, admit}}),
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::make_optional(std::optional<QString>()),
        .read =
            [](const HttpResponse& r) {
                return std::make_optional(json::text(r.data.toObject(), {"status"}));
            },
    };
    co_return co_await orFallback(_http->call(call), std::optional<QString>(), _reportSilently);
}

// Identifies the guest by the lobby ticket, whereas muteParticipant needs the identity; the two
// strings are not interchangeable.
QCoro::Task<bool> GuestHostRepository::removeGuest(QString inviteId, QString ticketId)
{
    return _post(invitePath(inviteId, u"remove"_s), orderedJsonObject(JsonFields{{u"ticketId"_s, ticketId}}));
}

QCoro::Task<bool> GuestHostRepository::muteParticipant(QString inviteId, QString identity)
{
    return _post(invitePath(inviteId, u"mute"_s), orderedJsonObject(JsonFields{{u"identity"_s, identity}}));
}

QCoro::Task<bool> GuestHostRepository::emailInvite(QString inviteId, QString email, bool arabic)
{
    // Uses JsonTextFields because langOf already gives JSON text, so the address has to be turned
    // into JSON as well.
    const QByteArray body = orderedJsonObject(
        JsonTextFields{{u"email"_s, textJson(email.trimmed())}, {u"lang"_s, langOf(arabic)}});
    return _post(invitePath(inviteId, u"email"_s), body);
}

QCoro::Task<std::optional<ScheduledCall>>
GuestHostRepository::scheduleCall(QString title, QDateTime start, int durationMinutes, QString timeZoneId,
                                  bool lobbyEnabled, bool arabic, QString agenda,
                                  QList<ScheduledInvitee> invitees)
{
    JsonTextFields fields =
        plannedCallFields(title, start, durationMinutes, timeZoneId, lobbyEnabled, arabic, agenda);
    // Sent even when there are no invitees, as an empty array.
    fields.append({u"recipients"_s, inviteesJson(invitees)});
    const QByteArray body = orderedJsonObject(fields);
    const ServerCall<std::optional<ScheduledCall>> call{
        .method = "POST",
        .path = kInvites + u"/schedule"_s,
        .jsonText = body,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::make_optional(std::optional<ScheduledCall>()),
        .read =
            [](const HttpResponse& r) {
                return std::make_optional(ScheduledCall::fromJson(r.data.toObject()));
            },
    };
    co_return co_await orFallback(_http->call(call), std::optional<ScheduledCall>());
}

// Sends all the planned fields again, not just the changed ones, so callers must pass the present
// values of those that stay. Invitees are not part of it; addRecipients and removeRecipient change
// those.
QCoro::Task<bool> GuestHostRepository::reschedule(QString inviteId, QString title, QDateTime start,
                                                  int durationMinutes, QString timeZoneId, bool lobbyEnabled,
                                                  bool arabic, QString agenda)
{
    const QByteArray body = orderedJsonObject(
        plannedCallFields(title, start, durationMinutes, timeZoneId, lobbyEnabled, arabic, agenda));
    return _post(invitePath(inviteId, u"reschedule"_s), body);
}

QCoro::Task<QList<ScheduledCall>> GuestHostRepository::listScheduled(bool includePast)
{
    // The flag travels as the text "true" or "false" in the query, not as JSON.
    const ServerCall<QList<ScheduledCall>> call =
        listCall(kInvites + u"/scheduled"_s, {{u"includePast"_s, includePast ? u"true"_s : u"false"_s}},
                 "scheduled", &ScheduledCall::fromJson);
    co_return co_await orFallback(_http->call(call), QList<ScheduledCall>());
}

// A failure gives none and is handed to _reportSilently, unlike the list reads, which fall back to
// an empty list without a report.
QCoro::Task<std::optional<ScheduledCallDetails>> GuestHostRepository::scheduledDetails(QString inviteId)
{
    const ServerCall<std::optional<ScheduledCallDetails>> call{
        .path = invitePath(inviteId, u"details"_s),
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::make_optional(std::optional<ScheduledCallDetails>()),
        .read = [](const HttpResponse& r) { return ScheduledCallDetails::fromJson(r.data.toObject()); },
    };
    co_return co_await orFallback(_http->call(call), std::optional<ScheduledCallDetails>(), _reportSilently);
}

QCoro::Task<bool> GuestHostRepository::addRecipients(QString inviteId, QList<ScheduledInvitee> invitees,
                                                     bool arabic)
{
    // Nothing to add counts as success. As in resumeByCode, a small coroutine supplies the
    // finished task.
    if (invitees.isEmpty())
        return []() -> QCoro::Task<bool> { co_return true; }();
    const QByteArray body = orderedJsonObject(
        JsonTextFields{{u"recipients"_s, inviteesJson(invitees)}, {u"lang"_s, langOf(arabic)}});
    return _post(invitePath(inviteId, u"recipients/add"_s), body);
}

QCoro::Task<bool> GuestHostRepository::removeRecipient(QString inviteId, QString recipientId)
{
    return _post(invitePath(inviteId, u"recipients/remove"_s),
                 orderedJsonObject(JsonFields{{u"recipientId"_s, recipientId}}));
}

QCoro::Task<bool> GuestHostRepository::resendScheduled(QString inviteId, bool arabic)
{
    return _post(invitePath(inviteId, u"resend"_s),
                 orderedJsonObject(JsonTextFields{{u"lang"_s, langOf(arabic)}}));
}

// Sends no body, because _post defaults it to none; endScheduled does the same, and only the last
// path segment tells the two apart.
QCoro::Task<bool> GuestHostRepository::revoke(QString inviteId)
{
    return _post(invitePath(inviteId, u"revoke"_s));
}

QCoro::Task<bool> GuestHostRepository::endScheduled(QString inviteId)
{
    return _post(invitePath(inviteId, u"end"_s));
}

QCoro::Task<QList<HostCall>> GuestHostRepository::listMyCalls()
{
    // Asks for past calls without offering a choice, where listScheduled leaves that to its
    // caller. A failure and a history without calls both give an empty list.
    const ServerCall<QList<HostCall>> call =
        listCall(kInvites + u"/mine"_s, {{u"includePast"_s, u"true"_s}}, "calls", &HostCall::fromJson);
    co_return co_await orFallback(_http->call(call), QList<HostCall>());
}

} // namespace quorvel
