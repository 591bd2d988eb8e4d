#pragma once

#include "core/platform/media_rooms.h"
#include "features/media/screen_share_info.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {

class ScreenShareRepository;

// The presenter's side of a meeting's screen share: asks the server for the screen participant's token,
// joins the meeting's media room a second time as that participant, sets who may watch and publishes
// the chosen screen or window. `changed` follows every change of `state`, `error` and `busy`; after
// `dispose` it reports nothing more.
class ScreenShareController : public QObject {
    Q_OBJECT
public:
    struct Platform {
        std::shared_ptr<MediaRooms> rooms;
        // Extra host addresses of the screen room (loopback, for tests and the demo on one machine).
        QStringList localAddresses;
    };

    ScreenShareController(QString meetingId, std::shared_ptr<ScreenShareRepository> repository,
                          Platform platform, QObject* parent = nullptr);
    ~ScreenShareController() override;

    const QString& meetingId() const { return _meetingId; }
    QString sessionDayId() const { return _sessionDayId; }
    void setSessionDayId(const QString& id) { _sessionDayId = id; }
    ScreenShareState state() const { return _state; }
    std::optional<QString> error() const { return _error; }
    bool busy() const { return _busy; }
    bool isSharing() const { return _state == ScreenShareState::sharing && _room; }
    std::shared_ptr<MediaRoom> room() const { return _room; }

    // True when sharing afterwards. An empty `sourceId` shares the whole screen.
    QCoro::Task<bool> start(QStringList recipientEmails, QString scope, QString sourceId);
    // Unpublishes, leaves the screen room and tells the server, from any state. The error of the
    // server's stop reaches the caller.
    QCoro::Task<> stop();
    // Returns at once; leaving the room (and telling the server, when sharing) runs on.
    void dispose();

    // The screen room's settings: only the screen is published on it.
    static MediaRoomOptions roomOptions();

    static inline const QString kUnavailable =
        QStringLiteral("Screen sharing is unavailable for this meeting.");
    static inline const QString kNotConnected = QStringLiteral("Screen participant did not connect.");

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _teardownRoom();
    void _notify();

    QString _meetingId;
    std::shared_ptr<ScreenShareRepository> _repository;
    Platform _platform;
    QString _sessionDayId;
    ScreenShareState _state = ScreenShareState::idle;
    std::optional<QString> _error;
    std::shared_ptr<MediaRoom> _room;
    bool _busy = false;
    bool _disposed = false;
    // Cleared by the destructor: a start that outlives the controller touches nothing of it.
    const std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
