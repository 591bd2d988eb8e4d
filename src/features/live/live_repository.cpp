#include "features/live/live_repository.h"

#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/path_seg.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kRequestFailed = u"Request failed"_s;
// The live workspace words its refusals under these keys.
constexpr MessageRule kLiveMessage{
    .keys = {MessageKey::message, MessageKey::errorMessage, MessageKey::ErrorMessage},
    .pick = MessageRule::Pick::firstUsableText,
};

int errorCodeOf(const QJsonObject& body)
{
    const QJsonValue code =
        body.contains(u"errorCode"_s) ? body.value(u"errorCode"_s) : body.value(u"ErrorCode"_s);
    return code.isString() ? code.toString().toInt() : code.toInt();
}

// A success status whose body still reports a failure.
NoResult refusalInAnswer(const HttpResponse& response)
{
    const QJsonObject body = response.data.toObject();
    if (body.value(u"success"_s) == QJsonValue(false) || body.value(u"status"_s) == QJsonValue(false) ||
        errorCodeOf(body) >= 400)
        throw ServerRefusal(serverMessage(body, kLiveMessage).value_or(kRequestFailed + u"."_s));
    return {};
}

QString workspacePath(const QString& meetingId)
{
    return u"/api/live-workspace/"_s + path::seg(meetingId);
}

} // namespace

LiveRepository::LiveRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<> LiveRepository::syncPage(QString meetingId, int pageNo, QString documentId,
                                       QString sessionDayId)
{
    QJsonObject body{{u"presentedDocumentId"_s, documentId},
                     {u"pageNo"_s, pageNo},
                     {u"zoomLevel"_s, 1},
                     {u"syncMode"_s, u"FollowPresenter"_s},
                     {u"selectedTab"_s, u"agenda"_s}};
    if (!sessionDayId.isEmpty())
        body.insert(u"sessionDayId"_s, sessionDayId);
    const ServerCall<> call{
        .method = "POST",
        .path = workspacePath(meetingId) + u"/sync-page"_s,
        .body = body,
        .success = Success::ok200or204(),
        .failure = FailureText::serverMessageOr(kRequestFailed, kLiveMessage),
        .read = &refusalInAnswer,
    };
    co_await _http->call(call);
}

} // namespace quorvel
