/*
 * Turns each action operation into a described server call: a path, a JSON body where needed, the
 * answers that count as success, the wording of a failure and a reader for the result.
 * Conversation actions go straight to the client, while meeting items pass through itemCall, which
 * also rewords failures of the client itself. Updates share mutationOk, since a successful status
 * can still carry a refusal in its body. Bodies are built as ordered field lists, so the order of
 * the append calls is the order of the keys sent.
 */
#include "features/actions/actions_repository.h"

#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/server_call.h"
#include "core/util/ordered_json.h"
#include "core/util/path_seg.h"
#include "domain/action_status.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Shared by mutationFailure and kMutationRefused, so a refused status and a refusal inside a
// success fall back to the same words. It must stay above kMutationRefused, which reads it during
// static initialisation: objects of one file are built in the order they are defined.
const QString kUpdateTheAction = u"Failed to update the action"_s;

QString meetingItemsPath(const QString& meetingId)
{
    return u"/MeetingManagement/api/meetings/"_s + path::seg(meetingId) + u"/action-items"_s;
}

// A conversation action's change: its "message" when refused, "success": false inside a success.
FailureText mutationFailure()
{
    return FailureText::serverMessageOr(kUpdateTheAction, MessageRule{.keys = {MessageKey::message}});
}

const RefusalInAnswer kMutationRefused{
    .falseFlags = {"success"_L1}, .message = {.keys = {MessageKey::message}}, .otherwise = kUpdateTheAction};

NoResult mutationOk(const HttpResponse& r)
{
    // The returned value carries nothing, so a refusal can leave here only as an exception. Calls
    // that used a plain empty reader instead would take "success": false for a completed change.
    kMutationRefused.check(r);
    return {};
}

// The meeting items' refusals: "message", else "title", else a plain-text body that is not a page.
FailureText itemFailure(const QString& what)
{
    return FailureText::serverMessageOr(u"Failed to "_s + what,
                                        MessageRule{.keys = {MessageKey::message, MessageKey::title},
                                                    .plainTextBody = true,
                                                    .screenSafe = true});
}

// Runs a meeting item call; a failure of the client itself (a status of 500 or more, no connection) is
// told by `failure` too, with the status of the answer that came with it or "no response".
template <class T> QCoro::Task<T> itemCall(HttpClient& http, ServerCall<T> call, FailureText failure)
{
    // The co_await has to stay inside the try block: returning the task unawaited would let its
    // exceptions surface in the caller, past this handler.
    try {
        co_return co_await http.call(std::move(call));
    } catch (const HttpClientException& e) {
        // A denied access keeps its own type, so callers can still tell it from an ordinary
        // refusal; the bare throw passes on the original exception.
        if (e.causeIs<AccessDeniedException>())
            throw;
        // Checked before the response is dereferenced below. With an action text of "Failed to
        // load actions" the message becomes "Failed to load actions (no response).".
        if (!e.response())
            throw ServerRefusal(failure.action + u" (no response)."_s);
        throw ServerRefusal(failure.text(*e.response()));
    }
}

} // namespace

ActionsRepository::ActionsRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QString ActionsRepository::dateText(const QDateTime& t)
{
    // The conversion to UTC has to come before formatting, because the closing Z is only appended
    // text. A local 14:30 at UTC+3 gives "T11:30:00.000Z".
    return t.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
}

QByteArray ActionsRepository::meetingActionBody(const MeetingActionFields& f)
{
    // These three keys are always sent, even when blank. The later ones are appended only when
    // given, so fields holding nothing but a text produce a body of exactly three keys.
    JsonFields body{{u"text"_s, f.text},
                    {u"assignedToName"_s, f.assignedToName},
                    {u"assignedToEmail"_s, f.assignedToEmail}};
    if (f.dueDate.isValid())
        body.append({u"dueDate"_s, dateText(f.dueDate)});
    // Tests whether a number is present, not its value, so a reminder of 0 days would still be
    // sent.
    if (f.reminderDaysBefore)
        body.append({u"reminderDaysBefore"_s, *f.reminderDaysBefore});
    if (!f.status.isEmpty())
        body.append({u"status"_s, f.status});
    if (!f.progressNotes.isEmpty())
        body.append({u"progressNotes"_s, f.progressNotes});
    if (f.sourcePageNo)
        body.append({u"sourcePageNo"_s, *f.sourcePageNo});
    // Judged by hasGuid rather than by emptiness, and independently of the page number above, so
    // either of the two can be sent without the other.
    if (hasGuid(f.sourceDocumentArchiveId))
        body.append({u"sourceDocumentArchiveId"_s, f.sourceDocumentArchiveId});
    return orderedJsonObject(body);
}

QCoro::Task<ActionListResult> ActionsRepository::list()
{
    const ServerCall<ActionListResult> call{
        .path = u"/Conversations/Actions/List"_s,
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load actions"_s),
        .read = objectOf(&ActionListResult::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QList<ActionAssignee>> ActionsRepository::activeUsers()
{
    // Has an `otherwise` value where the neighbouring calls have a failure text, so an unexpected
    // answer leaves the caller with an empty directory instead of an error.
    const ServerCall<QList<ActionAssignee>> call{
        .path = u"/api/users/active"_s,
        .success = Success::exactly200(AnswerBody::list),
        .otherwise = QList<ActionAssignee>(),
        .read = listOf(&ActionAssignee::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<> ActionsRepository::updateStatus(QString actionId, QString status)
{
    const ServerCall<> call{
        .method = "POST",
        .path = u"/Conversations/Actions/UpdateStatus"_s,
        .jsonText = orderedJsonObject(JsonFields{{u"actionCaptureId"_s, actionId}, {u"status"_s, status}}),
        .success = Success::ok200or204(),
        .failure = mutationFailure(),
        .read = &mutationOk,
    };
    co_await _http->call(call);
}

QCoro::Task<> ActionsRepository::updateAction(QString actionId, QString title, QString description,
                                              QString ownerName, QString ownerEmail, QDateTime dueDate,
                                              QString priority, QString riskLevel, QString status)
{
    JsonFields body{{u"actionCaptureId"_s, actionId},
                    {u"title"_s, title},
                    {u"description"_s, description},
                    {u"ownerName"_s, ownerName},
                    {u"ownerEmail"_s, ownerEmail}};
    // Sits between the owner and the priority to keep the key order. An invalid date leaves the
    // key out altogether; no null or blank text is sent for it.
    if (dueDate.isValid())
        body.append({u"dueDate"_s, dateText(dueDate)});
    // Priority, risk level and status go out even when empty, unlike the optional fields of a
    // meeting item, so callers must pass the action's current values for whatever they don't
    // change.
    body.append({u"priority"_s, priority});
    body.append({u"riskLevel"_s, riskLevel});
    body.append({u"status"_s, status});
    const ServerCall<> call{
        .method = "POST",
        .path = u"/Conversations/Actions/Update"_s,
        .jsonText = orderedJsonObject(body),
        .success = Success::ok200or204(),
        .failure = mutationFailure(),
        .read = &mutationOk,
    };
    co_await _http->call(call);
}

QCoro::Task<QList<MeetingActionItem>> ActionsRepository::listMeetingActions(QString meetingId)
{
    ServerCall<QList<MeetingActionItem>> call{
        .path = meetingItemsPath(meetingId),
        .success = Success::exactly200(),
        .failure = itemFailure(u"load actions"_s),
        .read = listOf(&MeetingActionItem::fromJson),
    };
    // Copied before the call is moved from. Reading call.failure beside std::move(call) in one
    // argument list would depend on the order in which the arguments are evaluated.
    const FailureText failure = call.failure;
    co_return co_await itemCall(*_http, std::move(call), failure);
}

QCoro::Task<QString> ActionsRepository::createAction(QString meetingId, MeetingActionFields fields)
{
    ServerCall<QString> call{
        .method = "POST",
        .path = meetingItemsPath(meetingId),
        .jsonText = meetingActionBody(fields),
        // An answer without a body (204) gives no id; the others must carry the new action's.
        .success = Success::ok200or201(AnswerBody::object),
        .valueFor = {{204, QString()}},
        .failure = itemFailure(u"create the action"_s),
        .read =
            [](const HttpResponse& r) {
                // Only 200 and 201 reach this reader. A missing or unusable id is an error here,
                // because an empty string would look to the caller like the 204 answer.
                const QString id = json::text(r.data.toObject(), {"id"});
                if (hasGuid(id))
                    return id;
                throw UnreadableAnswer("no id of the new action");
            },
    };
    const FailureText failure = call.failure;
    co_return co_await itemCall(*_http, std::move(call), failure);
}

QCoro::Task<> ActionsRepository::updateMeetingAction(QString meetingId, QString itemId,
                                                     MeetingActionFields fields)
{
    ServerCall<> call{
        .method = "POST",
        .path = meetingItemsPath(meetingId) + u'/' + path::seg(itemId),
        .jsonText = meetingActionBody(fields),
        .success = Success::ok200or204(),
        .failure = mutationFailure(),
        .read = &mutationOk,
    };
    // Answers follow the conversation actions' rule; no answer at all is told as the items' failures are.
    co_await itemCall(*_http, std::move(call), itemFailure(u"update the action"_s));
}

} // namespace quorvel
