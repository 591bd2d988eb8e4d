/*
 * Carries a live meeting's requests to the server: joining, snapshots, state changes, votes, chat
 * and documents. Most writes go through _post(), which judges the answer and, when told that the
 * user must join first, joins again and repeats the write once. setActiveSession() remembers a
 * meeting's session day, which that repeated join and syncPage() rely on. Joining, snapshots and
 * downloads ask one address first and older ones after it. The coroutines hold the repository
 * alive while they wait, which works only if a shared_ptr owns it.
 */
#include "features/live/live_repository.h"

#include "core/device/device_identity.h"
#include "core/diag/diag.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/server_call.h"
#include "core/network/http/status_group.h"
#include "core/util/json_read.h"
#include "core/util/ordered_json.h"
#include "core/util/path_seg.h"
#include "features/live/live_access_exception.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kRequestFailed = u"Request failed"_s;
// Must stay in lower case, because _post() searches for it in a lowered message.
const QString kJoinFirst = u"join meeting first"_s;

// _meetingIdFromPath() finds the meeting again in addresses of this shape, so a change here has to
// be matched in its pattern.
QString workspacePath(const QString& meetingId)
{
    return u"/api/live-workspace/"_s + path::seg(meetingId);
}

// The live addresses of servers of an earlier generation.
QString olderLivePath(const QString& meetingId)
{
    return u"/api/meetings/"_s + path::seg(meetingId) + u"/live"_s;
}

// The "/meetings/" part followed by the id also fits the pattern in _meetingIdFromPath(), so
// writes to attachments can be repeated after a new join.
QString attachmentsPath(const QString& meetingId)
{
    return u"/MeetingManagement/api/meetings/"_s + path::seg(meetingId) + u"/attachments"_s;
}

// A request for the presenter's role, or its withdrawal.
QByteArray presenterRequestBody(const QString& meetingId, const QString& sessionDayId,
                                const QString& requesterSessionId)
{
    return orderedJsonObject(JsonFields{{u"meetingId"_s, meetingId},
                                        {u"sessionDayId"_s, sessionDayId},
                                        {u"requesterSessionId"_s, requesterSessionId}});
}

// Writes (and joins) succeed on these statuses unless their answer says otherwise.
constexpr Success kWriteStatus = Success::ok200or204();
// Only this answer carries a snapshot.
constexpr Success kSnapshotAnswer = Success::exactly200(AnswerBody::object);

// A write's answer as the frame judges it.
struct LiveWriteAnswer {
    // Judged by the status alone. A failure reported inside a successful answer is looked for
    // later, in _post().
    bool accepted = false;
    int status = 0;
    QJsonValue body;
};

// An "errorCode" (or "ErrorCode") given as a whole number or as text holding one; none otherwise.
std::optional<qint64> liveErrorCode(const QJsonObject& body)
{
    const QJsonValue code = json::value(body, {"errorCode", "ErrorCode"});
    if (code.isUndefined())
        return std::nullopt;
    // A whole number is taken directly. A fraction such as 400.5 goes on to the text path, where
    // it does not parse and so gives no code, while the text " 404 " gives 404.
    if (code.isDouble() && std::trunc(code.toDouble()) == code.toDouble())
        return code.toInteger();
    bool ok = false;
    const qint64 parsed = json::text(code).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// A successful status whose answer still reports a failure.
bool liveAnswerReportsFailure(const QJsonObject& body)
{
    // Any one of the three signs is enough. A missing "success" or "status" is undefined rather
    // than false and so is no sign, nor is a "status" given as a number. An error code of 399
    // passes and 400 is a failure.
    const std::optional<qint64> code = liveErrorCode(body);
    return body.value("success"_L1) == QJsonValue(false) || body.value("status"_L1) == QJsonValue(false) ||
           (code && *code >= 400);
}

// A failure's text for a diagnostics line, without the type name some texts start with.
QString joinFailureText(std::exception_ptr failure)
{
    QString text;
    // Rethrowing is the way to find the type behind an exception_ptr. Handlers are tried in order,
    // so HttpClientException gives its own message() before the general handler can take it.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpClientException& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = u"unknown failure"_s;
    }
    // The 11 characters removed are the length of the search text, so the two must change
    // together: "Exception: no route" becomes "no route".
    const qsizetype at = text.indexOf("Exception: "_L1);
    if (at >= 0)
        text.remove(at, qsizetype(11));
    return text;
}

// The status of an answer that the client raised as a failure (a refusal it words itself), 0 for a
// failure without an answer (no connection, time-out, server fault).
int answeredStatus(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        // A server fault is treated like a missing answer and gives 0, although the exception
        // holds a status.
        const int status = e.status();
        const bool refused =
            StatusGroup::answered().contains(status) && !StatusGroup::serverFault().contains(status);
        return refused ? status : 0;
    } catch (const AccessDeniedException&) {
        // Gives a denial the status that kFinalAnswers knows, so one on the live address also
        // rules out the older addresses.
        return 403;
    } catch (...) {
        return 0;
    }
}

// One try of the chain: the document when the answer is one, else the status it answered with (0: no
// answer).
struct Attempt {
    // Never holds empty bytes, because kDocument accepts only a body with content.
    std::optional<QByteArray> document;
    int status = 0;
};

// An empty 200 is not a document, so the search goes on to the next address.
constexpr Success kDocument = Success::exactly200(AnswerBody::nonEmptyBytes);

// Makes one request and returns the outcome as a value, even for a failure, so that
// downloadDocument() can walk through its addresses without catch blocks. It sets the answer type,
// the success rule and the reader itself; the caller supplies the address, the query and any
// time-outs. `http` is a reference and must outlive the task, which the caller's hold on the
// repository ensures.
QCoro::Task<Attempt> tryDownload(HttpClient& http, ServerCall<Attempt> call)
{
    call.answer = ResponseType::bytes;
    // Lets a status such as 404 reach `read` and come back in the Attempt. Whether there is a
    // document is then decided by kDocument.
    call.success = Success::anyStatus();
    call.read = [](const HttpResponse& r) {
        return Attempt{.document = kDocument.accepts(r) ? std::optional<QByteArray>(r.bytes) : std::nullopt,
                       .status = r.status};
    };
    std::exception_ptr failure;
    try {
        co_return co_await http.call(call);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Attempt{.document = std::nullopt, .status = answeredStatus(failure)};
}

// After these answers of the live address the older ones are not asked: they would say the same.
const StatusGroup kFinalAnswers{403, 404};

// The order matters: the variant that allows access without a join is asked only after the plain
// one gave no document.
const QStringList kWithoutJoin = {u"false"_s, u"true"_s};
const QStringList kOlderPaths = {u"/LiveMeeting/Document/DownloadPdf"_s, u"/LiveMeeting/Document/Download"_s,
                                 u"/LiveMeeting/DownloadDocument"_s};

// An empty day is left out of the query rather than sent as an empty parameter.
QueryParameters withSession(QueryParameters query, const QString& sessionDayId)
{
    if (!sessionDayId.isEmpty())
        query.append({u"sessionDayId"_s, sessionDayId});
    return query;
}

} // namespace

LiveRepository::LiveRepository(std::shared_ptr<HttpClient> http, std::shared_ptr<DeviceIdentity> identity)
    : _http(std::move(http))
    , _identity(std::move(identity))
{
}

// --- joining and the snapshot ------------------------------------------------------------------------

QCoro::Task<LiveSnapshot> LiveRepository::join(QString meetingId, QString sessionDayId)
{
    // The last outside owner may let go while this coroutine is suspended. The local shared_ptr
    // keeps the members valid until the coroutine ends, and it has to be taken before the first
    // co_await. The other coroutines of this class do the same.
    const auto keepAlive = weak_from_this().lock();
    // Stored before the first request, so a write sent while the join is still under way can
    // already find the day.
    setActiveSession(meetingId, sessionDayId);
    diag(u"join"_s, u"attempt"_s, u"meeting=%1 session=%2"_s.arg(meetingId, sessionDayId));
    const QByteArray body = co_await _workspaceJoinBody(meetingId, sessionDayId);
    JoinAttempt attempt = co_await _tryJoin(workspacePath(meetingId) + u"/join"_s, body, u"workspace"_s);
    if (!attempt.ok) {
        // A refusal with a known reason is final and goes to the caller, since the older address
        // must not be used to get past it. Other failures, a broken connection among them, lead on
        // to that address.
        if (std::optional<LiveAccessException> refusal = LiveAccessException::fromBody(attempt.body)) {
            diag(u"join"_s, u"BLOCKED"_s, refusal->reasonCode() + u" (workspace)"_s);
            throw *refusal;
        }
        // The meeting is already in the older address, so its body holds the session day at most
        // and is an empty object without one.
        JsonFields older;
        if (!sessionDayId.isEmpty())
            older.append({u"sessionDayId"_s, sessionDayId});
        attempt =
            co_await _tryJoin(olderLivePath(meetingId) + u"/join"_s, orderedJsonObject(older), u"legacy"_s);
        if (!attempt.ok) {
            if (std::optional<LiveAccessException> refusal = LiveAccessException::fromBody(attempt.body)) {
                diag(u"join"_s, u"BLOCKED"_s, refusal->reasonCode() + u" (legacy)"_s);
                throw *refusal;
            }
        }
    }
    // A join that failed without a known refusal is logged but not thrown. The snapshot is asked
    // for all the same, and its result decides whether the caller gets a meeting or an exception.
    diag(u"join"_s, attempt.ok ? u"JOINED"_s : u"NOT-JOINED"_s, u"meeting="_s + meetingId);
    co_return co_await snapshot(meetingId, sessionDayId);
}

// Joins again at the workspace address alone. Unlike join(), it does not remember the day, try the
// older address, throw a refusal found in the answer or fetch a snapshot; a rejected attempt is
// just false. Parameters are taken by value, here and in the other coroutines, because a reference
// could dangle once the coroutine is suspended.
QCoro::Task<bool> LiveRepository::reaffirmJoin(QString meetingId, QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    diag(u"join"_s, u"reaffirm"_s, u"meeting=%1 session=%2"_s.arg(meetingId, sessionDayId));
    const QByteArray body = co_await _workspaceJoinBody(meetingId, sessionDayId);
    const JoinAttempt attempt = co_await _tryJoin(workspacePath(meetingId) + u"/join"_s, body, u"reaffirm"_s);
    co_return attempt.ok;
}

void LiveRepository::setActiveSession(const QString& meetingId, const QString& sessionDayId)
{
    // An empty day is ignored, so joining later without one does not wipe the day already known
    // for the meeting.
    if (!sessionDayId.isEmpty())
        _sessionDays.insert(meetingId, sessionDayId);
}

QCoro::Task<QByteArray> LiveRepository::_workspaceJoinBody(QString meetingId, QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    // Resolving the name can suspend, which is why building a request body is a coroutine here.
    const QString deviceName = co_await _identity->resolveDeviceName();
    JsonFields fields{{u"meetingId"_s, meetingId}, {u"deviceInfo"_s, deviceName}};
    if (!sessionDayId.isEmpty())
        fields.append({u"sessionDayId"_s, sessionDayId});
    co_return orderedJsonObject(fields);
}

// Makes one join request and returns the outcome as a value, whether the server accepts, refuses
// or cannot be reached, so join() can choose its next step. `label` only marks the log lines:
// "workspace" gives "workspace.ok", "workspace.rejected" or, after an exception,
// "workspace.error".
QCoro::Task<LiveRepository::JoinAttempt> LiveRepository::_tryJoin(QString path, QByteArray body,
                                                                  QString label)
{
    const auto keepAlive = weak_from_this().lock();
    std::exception_ptr failure;
    try {
        const ServerCall<JoinAttempt> call{
            .method = "POST",
            .path = path,
            .jsonText = body,
            .success = Success::anyStatus(),
            .read =
                [](const HttpResponse& r) {
                    // A 200 can still carry "status": false, so the HTTP status alone does not
                    // prove a join. The body is kept in either case, because join() looks for the
                    // reason of a refusal there.
                    const bool refused = r.data.isObject() && r.data[u"status"_s] == QJsonValue(false);
                    return JoinAttempt{
                        .body = r.data, .ok = kWriteStatus.accepts(r) && !refused, .status = r.status};
                },
        };
        const JoinAttempt attempt = co_await _http->call(call);
        diag(u"join"_s, label + (attempt.ok ? u".ok"_s : u".rejected"_s),
             u"status=%1 %2"_s.arg(attempt.status).arg(_short(attempt.body)));
        co_return attempt;
    } catch (...) {
        failure = std::current_exception();
    }
    diag(u"join"_s, label + u".error"_s, joinFailureText(failure));
    co_return JoinAttempt{};
}

// Asks the workspace address, then the older one, and returns the first snapshot it gets. It
// throws if neither has one, so a caller never receives an empty result.
QCoro::Task<LiveSnapshot> LiveRepository::snapshot(QString meetingId, QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    QueryParameters query{{u"allowWithoutJoin"_s, u"false"_s}};
    if (!sessionDayId.isEmpty())
        query.append({u"sessionDayId"_s, sessionDayId});
    std::optional<LiveSnapshot> data;
    try {
        data = co_await _snapshotFrom(workspacePath(meetingId) + u"/snapshot"_s, query);
    } catch (const LiveAccessException&) {
        // Needs its own handler before the general one, which would swallow the refusal and go on
        // to the older address.
        throw;
    } catch (...) {
        // The older address is asked instead.
    }
    // Reached after an exception and after an answer that held no snapshot. This second request is
    // not guarded, so its exceptions go straight to the caller.
    if (!data)
        data = co_await _snapshotFrom(olderLivePath(meetingId) + u"/snapshot"_s, query);
    if (!data)
        throw ServerRefusal(u"Live snapshot unavailable."_s);
    co_return std::move(*data);
}

// Returns nothing when the answer is not a 200 with an object, which tells snapshot() to go on,
// and throws when it is a known refusal. The reader runs off the calling thread and captures
// nothing; it must not touch the repository's members.
QCoro::Task<std::optional<LiveSnapshot>> LiveRepository::_snapshotFrom(QString path, QueryParameters query)
{
    const auto keepAlive = weak_from_this().lock();
    // A snapshot of a large meeting takes longer to read than a frame lasts.
    const ServerCall<std::optional<LiveSnapshot>> call{
        .path = path,
        .query = query,
        .success = Success::anyStatus(),
        .read = [](const HttpResponse& r) -> std::optional<LiveSnapshot> {
            // Looked for before the status is judged, because a refusal may come with any status.
            // One sent with a 200 would otherwise be read as a snapshot.
            if (std::optional<LiveAccessException> refusal = LiveAccessException::fromBody(r.data))
                throw *refusal;
            if (!kSnapshotAnswer.accepts(r))
                return std::nullopt;
            const QJsonObject answer = r.data.toObject();
            // The snapshot may be wrapped in "data" or be the answer itself. A "data" that is
            // missing or not an object selects the whole answer.
            const QJsonValue inner = answer.value("data"_L1);
            return LiveSnapshot::fromJson(inner.isObject() ? inner.toObject() : answer);
        },
        .readOffThread = true,
    };
    co_return co_await _http->call(call);
}

QCoro::Task<> LiveRepository::bootstrap(QString meetingId, QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    QueryParameters query;
    if (!sessionDayId.isEmpty())
        query.append({u"sessionDayId"_s, sessionDayId});
    query.append({u"forceAgendaPackRefresh"_s, u"true"_s});
    // Any status is accepted and the answer is not read, so the caller cannot tell whether the
    // preparation worked.
    const ServerCall<> call{
        .method = "POST",
        .path = workspacePath(meetingId) + u"/bootstrap"_s,
        .query = query,
        .success = Success::anyStatus(),
    };
    try {
        co_await _http->call(call);
    } catch (...) {
        // Preparing is the server's own business: the workspace goes on without it.
    }
}

// --- the write frame ------------------------------------------------------------------------------------

QCoro::Task<> LiveRepository::_post(QString path, std::optional<QByteArray> body, QueryParameters query,
                                    bool retry)
{
    // The frame ends in one of three ways: it returns after an accepted write, throws
    // ServerRefusal with a text for the user, or joins again and repeats itself. Exceptions raised
    // by the client pass through unchanged.
    const auto keepAlive = weak_from_this().lock();
    const ServerCall<LiveWriteAnswer> call{
        .method = "POST",
        .path = path,
        .query = query,
        .jsonText = body,
        .success = Success::anyStatus(),
        .read =
            [](const HttpResponse& r) {
                return LiveWriteAnswer{
                    .accepted = kWriteStatus.accepts(r), .status = r.status, .body = r.data};
            },
    };
    const LiveWriteAnswer answer = co_await _http->call(call);
    const QString op = _op(path);
    // A body that is not an object gives an empty one here, in which the lookups below find
    // nothing.
    const QJsonObject object = answer.body.toObject();
    QString message;
    QString logText;
    if (answer.accepted) {
        // A 204 or a 200 without an object has nowhere to report a failure, so its status settles
        // the matter.
        if (!answer.body.isObject() || !liveAnswerReportsFailure(object)) {
            diag(u"live"_s, u"op.ok"_s, op);
            co_return;
        }
        // A failure inside a successful answer may be worded under any of these keys, while a
        // rejected status is searched for "message" alone.
        const QJsonValue said = json::value(object, {"errorMessage", "ErrorMessage", "message"});
        // The HTTP status was a success and would mislead in a failure text, so 0 is passed to the
        // fallback instead.
        message = said.isUndefined() ? statusFailure(kRequestFailed, 0) : json::text(said);
        logText = op + u" 200-fail msg="_s + message;
    } else {
        const QJsonValue said = json::value(object, {"message"});
        message = said.isUndefined() ? statusFailure(kRequestFailed, answer.status) : json::text(said);
        // Only a rejected status can lead to a repeat, not a failure reported inside a 200. The
        // message is lowered first, so "Please Join Meeting First." matches as well.
        if (retry && message.toLower().contains(kJoinFirst)) {
            // Only the path is at hand here, so the meeting is read back from it, and the session
            // day comes from what setActiveSession() stored.
            const QString meetingId = _meetingIdFromPath(path);
            const QString day = activeSession(meetingId);
            diag(u"join"_s, u"self-heal"_s,
                 u"op=%1 status=%2 → re-join session=%3"_s.arg(op, QString::number(answer.status), day));
            // An address that does not name the meeting, such as "/LiveMeeting/RaiseHand", gives
            // an empty id. There is then nothing to join, and the failure is thrown below.
            if (!meetingId.isEmpty()) {
                // The result is not checked, since the repeated write will itself show whether the
                // join helped.
                co_await reaffirmJoin(meetingId, day);
                // Sends the same body and query again. Passing false for `retry` stops a server
                // that keeps asking for a join from causing endless rounds.
                co_await _post(path, body, query, false);
                co_return;
            }
        }
        logText = u"%1 status=%2 msg=%3"_s.arg(op, QString::number(answer.status), message);
    }
    diag(u"live"_s, u"op.fail"_s, logText);
    throw ServerRefusal(message);
}

// Prepares a value for a log line: objects and arrays as compact JSON, other values as text. A
// text of exactly kShortLength stays whole, and a longer one is cut to that length plus the
// ellipsis.
QString LiveRepository::_short(const QJsonValue& value)
{
    const QString text =
        value.isObject() || value.isArray() ? QString::fromUtf8(compactJson(value)) : json::text(value);
    return text.size() > kShortLength ? text.left(kShortLength) + u'…' : text;
}

// The last part of a path serves as the operation's name in the log: an address ending in
// "/votes/launch" gives "launch". Empty parts are skipped, so a trailing slash does not produce an
// empty name.
QString LiveRepository::_op(const QString& path)
{
    const QStringList pieces = path.section(u'?', 0, 0).split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

// Finds an id of 36 hexadecimal digits and hyphens, the length of a GUID in its usual form. For
// any other id the result is empty, and _post() then reports a failure without joining again. The
// pattern is static, so it is built once.
QString LiveRepository::_meetingIdFromPath(const QString& path)
{
    static const QRegularExpression meetingInPath(u"/(?:live-workspace|meetings)/([0-9a-fA-F-]{36})"_s);
    return meetingInPath.match(path).captured(1);
}

// A day given by the caller wins over the remembered one. The result can still be empty, which the
// caller has to test for.
QString LiveRepository::_sessionDayFor(const QString& meetingId, const QString& given) const
{
    return given.isEmpty() ? activeSession(meetingId) : given;
}

// --- the session -----------------------------------------------------------------------------------------

QCoro::Task<> LiveRepository::changeState(QString meetingId, QString action, QString sessionDayId,
                                          QString note)
{
    const auto keepAlive = weak_from_this().lock();
    // `note` is sent even when empty, while an empty session day is left out.
    JsonFields fields{{u"action"_s, action}, {u"note"_s, note}};
    if (!sessionDayId.isEmpty())
        fields.append({u"sessionDayId"_s, sessionDayId});
    const QByteArray body = orderedJsonObject(fields);
    co_await _post(workspacePath(meetingId) + u"/state"_s, body);
}

QCoro::Task<> LiveRepository::startSession(QString meetingId, QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    co_await changeState(meetingId, u"start"_s, sessionDayId, u"Started from mobile."_s);
}

QCoro::Task<> LiveRepository::endSession(QString meetingId, QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    // No note is passed, so the default from the declaration goes out.
    co_await changeState(meetingId, u"end"_s, sessionDayId);
}

// --- presenting ------------------------------------------------------------------------------------------

QCoro::Task<> LiveRepository::presentDocument(QString meetingId, QString documentArchiveId,
                                              QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    JsonFields fields{{u"documentArchiveId"_s, documentArchiveId}};
    if (!sessionDayId.isEmpty())
        fields.append({u"sessionDayId"_s, sessionDayId});
    // A presentation starts at page 1 on the agenda tab. syncPage() reports the later pages under
    // the same tab name.
    fields.append({u"isForcedSync"_s, true});
    fields.append({u"currentPageNo"_s, 1});
    fields.append({u"selectedTab"_s, u"agenda"_s});
    const QByteArray body = orderedJsonObject(fields);
    co_await _post(workspacePath(meetingId) + u"/present-document"_s, body);
}

QCoro::Task<> LiveRepository::assignPresenter(QString meetingId, QString participantSessionId)
{
    const auto keepAlive = weak_from_this().lock();
    const QByteArray body = orderedJsonObject(JsonFields{{u"participantSessionId"_s, participantSessionId}});
    co_await _post(workspacePath(meetingId) + u"/assign-presenter"_s, body);
}

QCoro::Task<> LiveRepository::stopPresenting(QString meetingId)
{
    const auto keepAlive = weak_from_this().lock();
    // Sent without a body, because the address already says which meeting is meant.
    co_await _post(workspacePath(meetingId) + u"/stop-presented-document"_s);
}

QCoro::Task<> LiveRepository::followPresenter(QString meetingId)
{
    const auto keepAlive = weak_from_this().lock();
    // Sends an empty JSON object, unlike stopPresenting(), which sends no body at all.
    const QByteArray body = orderedJsonObject(JsonFields{});
    co_await _post(workspacePath(meetingId) + u"/follow-presenter"_s, body);
}

QCoro::Task<> LiveRepository::requestPresenter(QString meetingId, QString sessionDayId,
                                               QString requesterSessionId)
{
    const auto keepAlive = weak_from_this().lock();
    // The address does not name the meeting, so the id travels in the body. For the same reason
    // _post() cannot join again on behalf of this write.
    co_await _post(u"/LiveMeeting/Presenter/Request"_s,
                   presenterRequestBody(meetingId, sessionDayId, requesterSessionId));
}

QCoro::Task<> LiveRepository::cancelPresenterRequest(QString meetingId, QString sessionDayId,
                                                     QString requesterSessionId)
{
    const auto keepAlive = weak_from_this().lock();
    // Uses the same helper as the request, so the fields of the two stay alike.
    co_await _post(u"/LiveMeeting/Presenter/CancelRequest"_s,
                   presenterRequestBody(meetingId, sessionDayId, requesterSessionId));
}

QCoro::Task<> LiveRepository::declinePresenterRequest(QString meetingId, QString requesterSessionId)
{
    const auto keepAlive = weak_from_this().lock();
    // Carries no session day, unlike the request and its withdrawal.
    const QByteArray body = orderedJsonObject(
        JsonFields{{u"meetingId"_s, meetingId}, {u"requesterSessionId"_s, requesterSessionId}});
    co_await _post(u"/LiveMeeting/Presenter/Decline"_s, body);
}

QCoro::Task<> LiveRepository::lockScreens(QString meetingId, bool locked, QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    // The session day is a fixed field here and goes out even when empty; the remembered day is
    // not filled in.
    const QByteArray body = orderedJsonObject(
        JsonFields{{u"meetingId"_s, meetingId}, {u"sessionDayId"_s, sessionDayId}, {u"locked"_s, locked}});
    co_await _post(u"/LiveMeeting/Presenter/LockScreens"_s, body);
}

QCoro::Task<> LiveRepository::syncPage(QString meetingId, int pageNo, QString documentId,
                                       QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    // Zoom level, mode and tab are constants, so only the page, the document and the session day
    // vary between calls.
    JsonFields fields{{u"presentedDocumentId"_s, documentId},
                      {u"pageNo"_s, pageNo},
                      {u"zoomLevel"_s, 1},
                      {u"syncMode"_s, u"FollowPresenter"_s},
                      {u"selectedTab"_s, u"agenda"_s}};
    // Falls back on the day remembered for this meeting when the caller gives none. With neither,
    // the field is left out.
    const QString day = _sessionDayFor(meetingId, sessionDayId);
    if (!day.isEmpty())
        fields.append({u"sessionDayId"_s, day});
    const QByteArray body = orderedJsonObject(fields);
    co_await _post(workspacePath(meetingId) + u"/sync-page"_s, body);
}

// --- agenda, files, hands, decisions ---------------------------------------------------------------------

QCoro::Task<> LiveRepository::setAgendaState(QString meetingId, QString agendaItemId, QString agendaState,
                                             bool isCurrent)
{
    const auto keepAlive = weak_from_this().lock();
    // The voting field is constantly false, so a change of agenda state does not ask for a vote;
    // launchLiveVote() has an address of its own for that.
    const QByteArray body = orderedJsonObject(JsonFields{{u"agendaItemId"_s, agendaItemId},
                                                         {u"agendaState"_s, agendaState},
                                                         {u"isCurrent"_s, isCurrent},
                                                         {u"isVotingTriggered"_s, false}});
    co_await _post(workspacePath(meetingId) + u"/agenda-state"_s, body);
}

QCoro::Task<> LiveRepository::agendaTimer(QString meetingId, QString action, QString agendaItemId,
                                          int durationSeconds, QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    const QByteArray body = orderedJsonObject(JsonFields{{u"meetingId"_s, meetingId},
                                                         {u"sessionDayId"_s, sessionDayId},
                                                         {u"agendaItemId"_s, agendaItemId},
                                                         {u"durationSeconds"_s, durationSeconds}});
    // The action is the last part of the address and not a body field, so it also becomes the
    // operation's name in the log: "start" is logged as "start".
    co_await _post(u"/LiveMeeting/AgendaTimer/"_s + path::seg(action), body);
}

QCoro::Task<> LiveRepository::createAgendaWhiteboard(QString meetingId, int agendaItemIndex, QString title)
{
    const auto keepAlive = weak_from_this().lock();
    // Names the agenda item by its index, not by its id as setAgendaState() does. The two must not
    // be mixed up.
    const QByteArray body =
        orderedJsonObject(JsonFields{{u"agendaItemIndex"_s, agendaItemIndex}, {u"title"_s, title}});
    co_await _post(attachmentsPath(meetingId) + u"/whiteboard"_s, body);
}

QCoro::Task<> LiveRepository::attachLibraryFileToAgenda(QString meetingId, QString libraryFileId,
                                                        int agendaItemIndex)
{
    const auto keepAlive = weak_from_this().lock();
    // Refers to a file by its library id, so no file content is sent from here.
    const QByteArray body = orderedJsonObject(
        JsonFields{{u"libraryFileId"_s, libraryFileId}, {u"agendaItemIndex"_s, agendaItemIndex}});
    co_await _post(attachmentsPath(meetingId) + u"/from-library"_s, body);
}

QCoro::Task<> LiveRepository::raiseHand(QString meetingId, QString participantSessionId, bool isRaised)
{
    const auto keepAlive = weak_from_this().lock();
    // Everything travels in the query and the body is absent. Query values are text, so the flag
    // is spelled out as "true" or "false".
    const QueryParameters query{{u"meetingId"_s, meetingId},
                                {u"participantSessionId"_s, participantSessionId},
                                {u"isRaised"_s, isRaised ? u"true"_s : u"false"_s}};
    co_await _post(u"/LiveMeeting/RaiseHand"_s, std::nullopt, query);
}

QCoro::Task<> LiveRepository::captureDecision(QString meetingId, QString title, QString text)
{
    const auto keepAlive = weak_from_this().lock();
    // The status is fixed, so a decision captured here is sent as a draft.
    const QByteArray body = orderedJsonObject(JsonFields{
        {u"decisionTitle"_s, title}, {u"decisionText"_s, text}, {u"decisionStatus"_s, u"Draft"_s}});
    co_await _post(workspacePath(meetingId) + u"/decisions"_s, body);
}

// --- live votes ------------------------------------------------------------------------------------------

QCoro::Task<> LiveRepository::launchLiveVote(QString meetingId, QString voteType, QString voteMode,
                                             double thresholdValue, bool isAnonymous, QString subject)
{
    const auto keepAlive = weak_from_this().lock();
    JsonFields fields{{u"meetingId"_s, meetingId},
                      {u"voteType"_s, voteType},
                      {u"voteMode"_s, voteMode},
                      {u"thresholdValue"_s, thresholdValue},
                      {u"isAnonymous"_s, isAnonymous}};
    // A subject of blanks counts as none and is left out, while " Budget " is sent as "Budget".
    if (!subject.trimmed().isEmpty())
        fields.append({u"subject"_s, subject.trimmed()});
    const QByteArray body = orderedJsonObject(fields);
    co_await _post(workspacePath(meetingId) + u"/votes/launch"_s, body);
}

QCoro::Task<> LiveRepository::submitLiveVote(QString meetingId, QString liveVoteSessionId, QString voteValue,
                                             QString justification)
{
    const auto keepAlive = weak_from_this().lock();
    JsonFields fields{{u"meetingId"_s, meetingId},
                      {u"liveVoteSessionId"_s, liveVoteSessionId},
                      {u"voteValue"_s, voteValue}};
    // Treated like the subject of a vote: blanks alone are left out, and other text is sent
    // trimmed.
    if (!justification.trimmed().isEmpty())
        fields.append({u"justification"_s, justification.trimmed()});
    const QByteArray body = orderedJsonObject(fields);
    co_await _post(workspacePath(meetingId) + u"/votes/submit"_s, body);
}

QCoro::Task<> LiveRepository::closeLiveVote(QString meetingId, QString voteId)
{
    const auto keepAlive = weak_from_this().lock();
    // The vote is named in the address, so no body is needed.
    co_await _post(workspacePath(meetingId) + u"/votes/"_s + path::seg(voteId) + u"/close"_s);
}

// --- chat ------------------------------------------------------------------------------------------------

QCoro::Task<> LiveRepository::postChat(QString meetingId, QString text, QString voiceUrl,
                                       int voiceDurationSeconds, QString voiceMimeType)
{
    const auto keepAlive = weak_from_this().lock();
    const bool voice = !voiceUrl.isEmpty();
    // The kind follows from what is present: no voice URL gives "text", a URL with a blank text
    // gives "voice", and a URL with the text "hi" gives "mixed". Trimming serves this test only,
    // and the text itself is sent as given.
    JsonFields fields{{u"messageText"_s, text},
                      {u"channelType"_s, u"meeting"_s},
                      {u"messageKind"_s, !voice                     ? u"text"_s
                                         : text.trimmed().isEmpty() ? u"voice"_s
                                                                    : u"mixed"_s}};
    // Keeps a duration off messages that have no voice note.
    if (voice) {
        fields.append({u"voiceUrl"_s, voiceUrl});
        fields.append({u"voiceDurationSeconds"_s, voiceDurationSeconds});
    }
    if (!voiceMimeType.isEmpty())
        fields.append({u"voiceMimeType"_s, voiceMimeType});
    const QByteArray body = orderedJsonObject(fields);
    co_await _post(workspacePath(meetingId) + u"/chat"_s, body);
}

QCoro::Task<QJsonObject> LiveRepository::uploadChatVoice(QString meetingId, QString filePath,
                                                         int durationSeconds)
{
    const auto keepAlive = weak_from_this().lock();
    // Cuts at either kind of slash, so "C:\tmp\note.m4a" and "/tmp/note.m4a" both give "note.m4a".
    const QString fileName = filePath.section(QRegularExpression(u"[/\\\\]"_s), -1);
    // Goes straight to the client instead of through _post(), because the caller needs the
    // answer's object. It therefore gets no new join and no repeat. A 200 or 201 whose body is not
    // an object counts as a failure.
    const ServerCall<QJsonObject> call{
        .method = "POST",
        .path = workspacePath(meetingId) + u"/chat/voice"_s,
        .multipart = QList<MultipartField>{MultipartField::fileOnDisk(u"file"_s, filePath, fileName),
                                           MultipartField::text(u"durationSeconds"_s,
                                                                QString::number(durationSeconds))},
        .success = Success::ok200or201(AnswerBody::object),
        .failure = FailureText::fixed(kRequestFailed),
        .read = [](const HttpResponse& r) { return r.data.toObject(); },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> LiveRepository::fetchChatVoice(QString meetingId, QString fileName)
{
    const auto keepAlive = weak_from_this().lock();
    // Expects a bare file name, the form that LiveChatMessage::voiceFileName() yields. Like the
    // upload, it bypasses _post() and is not repeated after a join.
    const ServerCall<QByteArray> call{
        .path = workspacePath(meetingId) + u"/chat/voice/"_s + path::seg(fileName),
        .answer = ResponseType::bytes,
        .success = Success::exactly200(),
        .failure = FailureText::fixed(kRequestFailed),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

// --- the presented document ----------------------------------------------------------------------------

QCoro::Task<QByteArray> LiveRepository::downloadDocument(QString meetingId, QString documentArchiveId,
                                                         QString sessionDayId)
{
    const auto keepAlive = weak_from_this().lock();
    // Holds the status of the latest address that answered, for the final failure text. An attempt
    // without an answer does not overwrite it.
    int lastStatus = 0;
    bool skipOlder = false;
    const QString livePath = u"/api/meetings/"_s + path::seg(meetingId) + u"/live/document/download"_s;
    // Both variants are tried even if the first is answered with 403 or 404, since allowing access
    // without a join may still yield the document.
    for (const QString& withoutJoin : kWithoutJoin) {
        const ServerCall<Attempt> live{
            .path = livePath,
            .query = withSession(
                {{u"documentArchiveId"_s, documentArchiveId}, {u"allowWithoutJoin"_s, withoutJoin}},
                sessionDayId),
        };
        const Attempt attempt = co_await tryDownload(*_http, live);
        if (attempt.document)
            co_return *attempt.document;
        if (StatusGroup::answered().contains(attempt.status)) {
            lastStatus = attempt.status;
            // Once set, this stays set: a 404 for the first variant followed by a lost connection
            // for the second still rules out the older addresses.
            skipOlder = skipOlder || kFinalAnswers.contains(attempt.status);
        }
    }
    // Servers of earlier generations.
    if (!skipOlder) {
        // Three addresses with two variants each make up to six requests, one after another. Here
        // a 403 or 404 does not end the search, because each address is asked in its own right.
        for (const QString& path : kOlderPaths) {
            for (const QString& withoutJoin : kWithoutJoin) {
                const ServerCall<Attempt> older{
                    .path = path,
                    .query = withSession({{u"meetingId"_s, meetingId},
                                          {u"documentArchiveId"_s, documentArchiveId},
                                          {u"allowWithoutJoin"_s, withoutJoin}},
                                         sessionDayId),
                };
                const Attempt attempt = co_await tryDownload(*_http, older);
                if (attempt.document)
                    co_return *attempt.document;
                if (StatusGroup::answered().contains(attempt.status))
                    lastStatus = attempt.status;
            }
        }
    }
    // The meeting's review PDF.
    const ServerCall<Attempt> pack{
        .path = u"/api/meetings/"_s + path::seg(meetingId) + u"/pack/review-pdf"_s,
        .query = withSession({}, sessionDayId),
        .sendTimeout = kPackSendTimeout,
        .receiveTimeout = kPackReceiveTimeout,
    };
    // Tried last, even when the older addresses were skipped, which makes nine requests at most (2
    // + 6 + 1). It sends no document id, so the caller may receive the meeting's PDF in place of
    // the document asked for.
    const Attempt attempt = co_await tryDownload(*_http, pack);
    if (attempt.document)
        co_return *attempt.document;
    if (StatusGroup::answered().contains(attempt.status))
        lastStatus = attempt.status;
    // The status is still 0 here if no address gave an answer that counts.
    throw ServerRefusal(statusFailure(u"Document is not available"_s, lastStatus));
}

} // namespace quorvel
