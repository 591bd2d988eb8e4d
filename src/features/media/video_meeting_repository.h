#pragma once

#include "features/media/video_token_info.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// Asks the organisation server for media-room tokens: a live meeting's, a call's, and the one with
// which a call's screen share joins the call's room as a second participant. Every operation gives
// none rather than failing; the reason is in the diagnostics log, the token never is.
class VideoMeetingRepository {
public:
    explicit VideoMeetingRepository(std::shared_ptr<HttpClient> http);

    // An empty session day id sends no "sessionDayId" at all.
    QCoro::Task<std::optional<VideoTokenInfo>> fetchToken(QString meetingId, QString sessionDayId);
    QCoro::Task<std::optional<VideoTokenInfo>> fetchCallToken(QString callId, QString threadId);
    QCoro::Task<std::optional<VideoTokenInfo>> fetchCallScreenToken(QString callId, QString threadId);

private:
    struct Endpoint;
    QCoro::Task<std::optional<VideoTokenInfo>> _fetch(const Endpoint& endpoint);

    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
