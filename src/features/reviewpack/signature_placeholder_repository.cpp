#include "features/reviewpack/signature_placeholder_repository.h"

#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/json_read.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Lists are read whatever the status: an error body carries no list and gives none.
template <class T> std::function<QList<T>(const HttpResponse&)> unwrappedListOf(json::Reader<T> reader)
{
    return [reader](const HttpResponse& r) {
        return json::objects(QJsonValue(SignaturePlaceholderRepository::_unwrapList(r.data)), reader);
    };
}

} // namespace

SignaturePlaceholderRepository::SignaturePlaceholderRepository(std::shared_ptr<HttpClient> http)
    : _http(std::move(http))
{
}

QString SignaturePlaceholderRepository::_base(const QString& meetingId)
{
    return u"/api/meetings/"_s + path::seg(meetingId) + u"/signature-placeholders"_s;
}

QJsonArray SignaturePlaceholderRepository::_unwrapList(const QJsonValue& body)
{
    if (body.isArray())
        return body.toArray();
    const QJsonObject o = body.toObject();
    for (const char* key : {"data", "items"}) {
        const QJsonValue v = o.value(QLatin1StringView(key));
        if (v.isArray())
            return v.toArray();
    }
    return {};
}

std::optional<QJsonObject> SignaturePlaceholderRepository::_unwrapMap(const QJsonValue& body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject o = body.toObject();
    const QJsonValue data = o.value(u"data"_s);
    return data.isObject() ? data.toObject() : o;
}

QCoro::Task<QList<SignaturePlaceholder>> SignaturePlaceholderRepository::list(QString meetingId,
                                                                              QString mediaId)
{
    co_return co_await orFallback(_fetch(meetingId, mediaId), QList<SignaturePlaceholder>());
}

QCoro::Task<QList<SignaturePlaceholder>> SignaturePlaceholderRepository::_fetch(QString meetingId,
                                                                                QString mediaId)
{
    QueryParameters query;
    if (!mediaId.isEmpty())
        query.append({u"mediaId"_s, mediaId});
    const ServerCall<QList<SignaturePlaceholder>> call{
        .path = _base(meetingId),
        .query = query,
        .success = Success::anyStatus(),
        .read = unwrappedListOf(&SignaturePlaceholder::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<std::optional<SignaturePlaceholder>>
SignaturePlaceholderRepository::create(QString meetingId, QString mediaId, int pageNumber, PlaceholderBox box,
                                       QString title, QString assignedUserName, QString assignedUserEmail)
{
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
    const ServerCall<QList<SignHistoryEntry>> call{
        .path = _base(meetingId) + u'/' + path::seg(placeholderId) + u"/history"_s,
        .success = Success::anyStatus(),
        .read = unwrappedListOf(&SignHistoryEntry::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QList<MySignatureTask>> SignaturePlaceholderRepository::listMyTasks()
{
    const ServerCall<QList<MySignatureTask>> call{
        .path = u"/api/meetings/my-signature-tasks"_s,
        .success = Success::anyStatus(),
        .read = unwrappedListOf(&MySignatureTask::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QList<SignatureReopenRequest>> SignaturePlaceholderRepository::listReopenRequests()
{
    const ServerCall<QList<SignatureReopenRequest>> call{
        .path = u"/api/meetings/signature-reopen-requests"_s,
        .success = Success::anyStatus(),
        .read = unwrappedListOf(&SignatureReopenRequest::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> SignaturePlaceholderRepository::minutesPdf(QString meetingId)
{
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
