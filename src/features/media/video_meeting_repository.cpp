/*
 * Fetches media-room tokens over HTTP. The three public operations differ only in the `Endpoint`
 * they fill in; `_fetch` sends the request, judges the answer and writes the diagnostics. An
 * answer that is refused and a call that fails both end as an empty optional, but under different
 * event names.
 */
#include "features/media/video_meeting_repository.h"

#include "core/diag/diag.h"
#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/json_read.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// One token request: where it goes, the diagnostics area and event names, and which success line it
// writes before the address and token are checked.
struct VideoMeetingRepository::Endpoint {
    // `RoomAndUrl` logs the room name and server address, `RoomOnly` just the room name, `None`
    // nothing. No choice logs the token.
    enum class SuccessLine { RoomAndUrl, RoomOnly, None };

    QString path;
    QueryParameters query;
    QString area;
    QString unavailableEvent;
    QString errorEvent;
    SuccessLine successLine;
};

VideoMeetingRepository::VideoMeetingRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<std::optional<VideoTokenInfo>> VideoMeetingRepository::fetchToken(QString meetingId,
                                                                              QString sessionDayId)
{
    QueryParameters query;
    if (!sessionDayId.isEmpty())
        query.append({u"sessionDayId"_s, sessionDayId});
    const Endpoint endpoint{u"/api/meetings/"_s + path::seg(meetingId) + u"/video/token"_s,
                            query,
                            u"video"_s,
                            u"token-unavailable"_s,
                            u"token-error"_s,
                            Endpoint::SuccessLine::RoomAndUrl};
    // Awaited here instead of handing the task on: `_fetch` takes the endpoint by reference, and
    // this coroutine's frame must keep it alive until the request is done.
    co_return co_await _fetch(endpoint);
}

QCoro::Task<std::optional<VideoTokenInfo>> VideoMeetingRepository::fetchCallToken(QString callId,
                                                                                  QString threadId)
{
    // Both ids are sent even when empty, unlike the session day id of `fetchToken`.
    const QueryParameters query{{u"callId"_s, callId}, {u"threadId"_s, threadId}};
    const Endpoint endpoint{
        u"/api/call/token"_s,           query, u"call"_s, u"token-unavailable"_s, u"token-error"_s,
        Endpoint::SuccessLine::RoomOnly};
    co_return co_await _fetch(endpoint);
}

QCoro::Task<std::optional<VideoTokenInfo>> VideoMeetingRepository::fetchCallScreenToken(QString callId,
                                                                                        QString threadId)
{
    const QueryParameters query{{u"callId"_s, callId}, {u"threadId"_s, threadId}};
    // Shares the "call" area with `fetchCallToken`, so its own event names are what tell the two
    // apart in the log.
    const Endpoint endpoint{
        u"/api/call/screen-token"_s, query, u"call"_s, u"screen-token-unavailable"_s, u"screen-token-error"_s,
        Endpoint::SuccessLine::None};
    co_return co_await _fetch(endpoint);
}

QCoro::Task<std::optional<VideoTokenInfo>> VideoMeetingRepository::_fetch(const Endpoint& endpoint)
{
    // Any status counts as success at this level, so that an answer such as 403 reaches `read` and
    // is logged with its status instead of being treated as a failed call. The reader captures the
    // endpoint by value and so does not depend on the caller's reference.
    const ServerCall<std::optional<VideoTokenInfo>> call{
        .path = endpoint.path,
        .query = endpoint.query,
        .success = Success::anyStatus(),
        .read = [endpoint](const HttpResponse& r) -> std::optional<VideoTokenInfo> {
            const QJsonObject body = r.data.toObject();
            // Two conditions must hold: status 200 with an object body, and `videoEnabled` set. A
            // 200 answer with video switched off is therefore logged as unavailable with
            // "status=200".
            if (!Success::exactly200(AnswerBody::object).accepts(r) || !json::flag(body, {"videoEnabled"})) {
                diag(endpoint.area, endpoint.unavailableEvent, u"status="_s + QString::number(r.status));
                return std::nullopt;
            }
            VideoTokenInfo info = VideoTokenInfo::fromJson(body);
            // Written before the check below, so a refused answer also shows what it named.
            if (endpoint.successLine == Endpoint::SuccessLine::RoomAndUrl)
                diag(endpoint.area, u"token"_s, u"room="_s + info.roomName + u" url="_s + info.url);
            else if (endpoint.successLine == Endpoint::SuccessLine::RoomOnly)
                diag(endpoint.area, u"token"_s, u"room="_s + info.roomName);
            // Joining needs both the address and the token, so an answer lacking either counts as
            // none. A missing room name is accepted, since it serves only the log.
            if (info.url.isEmpty() || info.token.isEmpty())
                return std::nullopt;
            return info;
        },
    };
    // The result for a call that fails outright; such a failure goes under `errorEvent`, not
    // `unavailableEvent`.
    std::optional<VideoTokenInfo> none;
    co_return co_await orFallback(_http->call(call), none, diagFailure(endpoint.area, endpoint.errorEvent));
}

} // namespace quorvel
