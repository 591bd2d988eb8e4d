/*
 * Describes each signature request as a ServerCall and awaits it on the shared HttpClient. Lists
 * go through listCall, which insists on status 200 and a list in the body, while signing,
 * declining and both re-opening steps go through _post and accept any 2xx. _unwrapList and
 * _unwrapMap open the envelopes an answer may come in. Failures reach the caller as exceptions,
 * except in list, which wraps listOrFail and falls back to an empty list.
 */
#include "features/reviewpack/signature_placeholder_repository.h"

#include "core/errors/or_fallback.h"
#include "core/errors/unreadable_answer.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/json_read.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The list of a 200 answer, which must carry one: a bare list, or an object's "data" or "items" list. A
// refusal or an answer in another shape is a failure, never an empty list the screen would take for
// "nothing to do".
template <class T> ServerCall<QList<T>> listCall(QString path, json::Reader<T> reader, QString failure)
{
    return {
        .path = std::move(path),
        .success = Success::exactly200(),
        .failure = FailureText::serverMessageOr(std::move(failure)),
        .read =
            [reader](const HttpResponse& r) {
                // For a bare list toObject() gives an empty object, so both lookups below are
                // simply false. The shapes tested here must stay the same as those _unwrapList
                // opens: one accepted only here would come out as an empty list instead of a
                // failure. An empty list in the answer, such as "data": [], passes and gives no
                // entries.
                const QJsonObject o = r.data.toObject();
                if (!r.data.isArray() && !o.value(u"data"_s).isArray() && !o.value(u"items"_s).isArray())
                    throw UnreadableAnswer("no list in the answer");
                return json::objects(QJsonValue(SignaturePlaceholderRepository::_unwrapList(r.data)), reader);
            },
    };
}

} // namespace

SignaturePlaceholderRepository::SignaturePlaceholderRepository(std::shared_ptr<HttpClient> http)
    : _http(std::move(http))
{
}

QString SignaturePlaceholderRepository::_base(const QString& meetingId)
{
    // Ends without a slash, so callers add one before a placeholder id.
    return u"/api/meetings/"_s + path::seg(meetingId) + u"/signature-placeholders"_s;
}

QJsonArray SignaturePlaceholderRepository::_unwrapList(const QJsonValue& body)
{
    if (body.isArray())
        return body.toArray();
    const QJsonObject o = body.toObject();
    // The order decides: "data" wins when both keys hold lists, but a "data" that is not a list is
    // passed over and "items" is still tried.
    for (const char* key : {"data", "items"}) {
        const QJsonValue v = o.value(QLatin1StringView(key));
        if (v.isArray())
            return v.toArray();
    }
    // No list at all also gives an empty array, which is why listCall checks the shape before
    // calling this.
    return {};
}

std::optional<QJsonObject> SignaturePlaceholderRepository::_unwrapMap(const QJsonValue& body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject o = body.toObject();
    const QJsonValue data = o.value(u"data"_s);
    // A "data" that is missing, null or a list leaves the outer object as the result, so a
    // placeholder sent without an envelope is read too.
    return data.isObject() ? data.toObject() : o;
}

// The strings are taken by value, here and in the other coroutines, because the body can go on
// after the caller's arguments are gone; a reference could dangle after a suspension.
QCoro::Task<QList<SignaturePlaceholder>> SignaturePlaceholderRepository::list(QString meetingId,
                                                                              QString mediaId)
{
    // The caller cannot tell a failed request from a meeting without placeholders; listOrFail
    // keeps the two apart.
    co_return co_await orFallback(listOrFail(meetingId, mediaId), QList<SignaturePlaceholder>());
}

QCoro::Task<QList<SignaturePlaceholder>> SignaturePlaceholderRepository::listOrFail(QString meetingId,
                                                                                    QString mediaId)
{
    ServerCall<QList<SignaturePlaceholder>> call = listCall(_base(meetingId), &SignaturePlaceholder::fromJson,
                                                            u"Could not load the signature placeholders"_s);
    // An empty id is left out of the query instead of being sent as an empty filter, so the
    // request covers the whole meeting.
    if (!mediaId.isEmpty())
        call.query.append({u"mediaId"_s, mediaId});
    co_return co_await _http->call(call);
}

QCoro::Task<std::optional<SignaturePlaceholder>>
SignaturePlaceholderRepository::create(QString meetingId, QString mediaId, int pageNumber, PlaceholderBox box,
                                       QString title, QString assignedUserName, QString assignedUserEmail)
{
    // The box goes out in the same bottom-left A4 points that placeholderBoxOfDrag produces,
    // without rounding. Unlike in listOrFail, mediaId is part of the body even when empty.
    const QJsonObject body{
        {u"meetingId"_s, meetingId},
        {u"mediaId"_s, mediaId},
        {u"pageNumber"_s, pageNumber},
        {u"xPt"_s, box.xPt},
        {u"yPt"_s, box.yPt},
        {u"widthPt"_s, box.widthPt},
        {u"heightPt"_s, box.heightPt},
        {u"title"_s, title},
        {u"assignedUserName"_s, assignedUserName},
        {u"assignedUserEmail"_s, assignedUserEmail},
    };
    const ServerCall<std::optional<SignaturePlaceholder>> call{
        .method = "POST",
        .path = _base(meetingId),
        .body = body,
        .success = Success::any2xx(),
        .failure = FailureText::serverMessageOr(u"Could not add the signature placeholder"_s),
        .read = [](const HttpResponse& r) -> std::optional<SignaturePlaceholder> {
            // None here still means the server accepted the request and only sent no object back.
            // A refusal throws instead, so a caller must not treat none as a failed create.
            const std::optional<QJsonObject> o = _unwrapMap(r.data);
            if (!o)
                return std::nullopt;
            return SignaturePlaceholder::fromJson(*o);
        },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<> SignaturePlaceholderRepository::remove(QString meetingId, QString placeholderId)
{
    const ServerCall<> call{
        .method = "DELETE",
        .path = _base(meetingId) + u'/' + path::seg(placeholderId),
        .success = Success::any2xx(),
        .failure = FailureText::serverMessageOr(u"Could not delete the signature placeholder"_s),
    };
    co_await _http->call(call);
}

// Shared by the four actions on one placeholder; the action is the last path segment, so
// placeholder p7 with action sign ends in /p7/sign. The action joins the path as it is, without
// path::seg, so it must be a fixed word that needs no escaping. `failure` is the text used when
// the server gives no message of its own.
QCoro::Task<> SignaturePlaceholderRepository::_post(QString meetingId, QString placeholderId, QString action,
                                                    QJsonObject body, QString failure)
{
    const ServerCall<> call{
        .method = "POST",
        .path = _base(meetingId) + u'/' + path::seg(placeholderId) + u'/' + action,
        .body = body,
        .success = Success::any2xx(),
        .failure = FailureText::serverMessageOr(failure),
    };
    co_await _http->call(call);
}

QCoro::Task<> SignaturePlaceholderRepository::decline(QString meetingId, QString placeholderId,
                                                      QString reason)
{
    const QJsonObject body{{u"reason"_s, reason}};
    const QString action = u"decline"_s;
    const QString failure = u"Could not decline the signature"_s;
    co_await _post(meetingId, placeholderId, action, body, failure);
}

QCoro::Task<> SignaturePlaceholderRepository::sign(QString meetingId, QString placeholderId,
                                                   QString imageBase64)
{
    // The image text goes into the body unchanged, so any encoding must be done before the call.
    const QJsonObject body{{u"signatureImageBase64"_s, imageBase64}};
    const QString action = u"sign"_s;
    const QString failure = u"Could not save the signature"_s;
    co_await _post(meetingId, placeholderId, action, body, failure);
}

QCoro::Task<> SignaturePlaceholderRepository::requestReopen(QString meetingId, QString placeholderId,
                                                            QString reason)
{
    const QJsonObject body{{u"reason"_s, reason}};
    const QString action = u"request-reopen"_s;
    const QString failure = u"Could not request re-opening the signature"_s;
    co_await _post(meetingId, placeholderId, action, body, failure);
}

// One endpoint takes both outcomes: approve false turns the request down. The note is sent either
// way, even when empty.
QCoro::Task<> SignaturePlaceholderRepository::decideReopen(QString meetingId, QString placeholderId,
                                                           bool approve, QString note)
{
    const QJsonObject body{{u"approve"_s, approve}, {u"note"_s, note}};
    const QString action = u"decide-reopen"_s;
    const QString failure = u"Could not decide the re-opening"_s;
    co_await _post(meetingId, placeholderId, action, body, failure);
}

QCoro::Task<QList<SignHistoryEntry>> SignaturePlaceholderRepository::history(QString meetingId,
                                                                             QString placeholderId)
{
    // Goes through listCall, so an answer without a list throws and is not shown as a placeholder
    // with no history.
    const ServerCall<QList<SignHistoryEntry>> call =
        listCall(_base(meetingId) + u'/' + path::seg(placeholderId) + u"/history"_s,
                 &SignHistoryEntry::fromJson, u"Could not load the signature history"_s);
    co_return co_await _http->call(call);
}

QCoro::Task<QList<MySignatureTask>> SignaturePlaceholderRepository::listMyTasks()
{
    // The path carries no meeting id, so it is written out here instead of being built on _base;
    // listReopenRequests does the same.
    const ServerCall<QList<MySignatureTask>> call =
        listCall(u"/api/meetings/my-signature-tasks"_s, &MySignatureTask::fromJson,
                 u"Could not load your signature tasks"_s);
    co_return co_await _http->call(call);
}

QCoro::Task<QList<SignatureReopenRequest>> SignaturePlaceholderRepository::listReopenRequests()
{
    const ServerCall<QList<SignatureReopenRequest>> call =
        listCall(u"/api/meetings/signature-reopen-requests"_s, &SignatureReopenRequest::fromJson,
                 u"Could not load the re-open requests"_s);
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> SignaturePlaceholderRepository::minutesPdf(QString meetingId)
{
    // The body is wanted as raw bytes, so the reader takes r.bytes and not the JSON in r.data.
    // nonEmptyBytes makes an empty 200 answer a failure, so a caller never gets an empty document
    // as a success.
    const ServerCall<QByteArray> call{
        .path = u"/api/meetings/"_s + path::seg(meetingId) + u"/minutes-signing/pdf"_s,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::serverMessageOr(u"Could not load the minutes"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

} // namespace quorvel
