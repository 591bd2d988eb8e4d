#pragma once

#include "core/platform/media_rooms.h"
#include "features/media/video_token_info.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class VideoMeetingRepository;

enum class CallShareState { idle, starting, sharing, failed };

// Shares one screen or window with a call. The picture is not published by the call's own participant:
// the sender joins the call's media room a second time with its own token and publishes only the
// screen there, so everyone (the sharer's own call screen included) finds it among the room's
// participants. The second room is kept between shares and released by `dispose`.
class CallScreenSender : public QObject {
    Q_OBJECT
public:
    using TokenFetcher = std::function<QCoro::Task<std::optional<VideoTokenInfo>>()>;

    struct Platform {
        std::shared_ptr<MediaRooms> rooms;
        // Extra host addresses of the room's connections (loopback, for tests on one machine).
        QStringList localAddresses;
    };

    CallScreenSender(std::shared_ptr<VideoMeetingRepository> repository, QString callId, QString threadId,
                     TokenFetcher tokenFetcher, Platform platform, QObject* parent = nullptr);
    ~CallScreenSender() override;

    // The screen room's settings: no automatic subscription, 1920x1080 at 15 frames per second within
    // 2.5 Mbit/s, VP8 with simulcast and a VP8 backup codec.
    static MediaRoomOptions roomOptions();

    // Shares the screen or window of this source id (the whole screen for none); true when sharing.
    QCoro::Task<bool> start(std::optional<QString> sourceId);
    // Stops publishing; the screen room stays connected for the next start.
    QCoro::Task<> stop();
    // Releases the screen room in the background; nobody is told anything more.
    void dispose();

    CallShareState state() const { return _state; }
    std::optional<QString> error() const { return _error; }
    bool busy() const { return _busy; }
    bool disposed() const { return _disposed; }
    std::shared_ptr<MediaRoom> screenRoom() const { return _room; }
    bool sharing() const { return _state == CallShareState::sharing && _room; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::optional<VideoTokenInfo>> _token();
    void _notify();
    static void _release(std::shared_ptr<MediaRoom> room);
    static QCoro::Task<> _switchOffQuietly(std::shared_ptr<MediaRoom> room);

    std::shared_ptr<VideoMeetingRepository> _repository;
    QString _callId;
    QString _threadId;
    TokenFetcher _tokenFetcher;
    Platform _platform;
    std::shared_ptr<MediaRoom> _room;
    CallShareState _state = CallShareState::idle;
    std::optional<QString> _error;
    bool _busy = false;
    bool _disposed = false;
    // Outlives the sender: a start that is still running learns of the disposal through it.
    std::shared_ptr<bool> _gone = std::make_shared<bool>(false);
};

} // namespace quorvel
