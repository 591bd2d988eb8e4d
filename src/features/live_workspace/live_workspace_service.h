#pragma once

#include "core/network/signalr/hub_connection.h"
#include "features/live_workspace/live_event.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class Clock;

// The client of the governance-live hub for one open live workspace. It joins the meeting's group and
// turns the server's notices into three streams: connection states, generic live events and typed room
// events. The hub only speeds things up: the workspace polls its snapshot anyway.
//
// The streams are this object's signals; `disconnect` closes them for good (nothing is emitted after
// it), and the instance is not used again.
class LiveWorkspaceService : public QObject {
    Q_OBJECT
public:
    using TokenReader = std::function<QCoro::Task<std::optional<QString>>()>;

    static constexpr const char* kHubPath = "/hubs/governance-live";
    static constexpr std::chrono::milliseconds kRequestTimeout{2000};

    // The hub base is used when it is not blank, else the API base.
    LiveWorkspaceService(const QString& apiBase, const QString& hubBase, TokenReader readToken,
                         Clock* clock = nullptr, QObject* parent = nullptr);
    ~LiveWorkspaceService() override;

    // The hub's address: the base without trailing "/" and the hub path.
    QString hubUrl() const;
    HubConnection* connection() const { return _connection; }
    bool closed() const { return _closed; }

    // Connects and joins the meeting's group (a failed join is ignored). Throws when the connection
    // cannot be started; the first start is not retried.
    QCoro::Task<> connect(QString meetingId);
    // Leaves the group, stops the connection and closes the streams. Never throws.
    QCoro::Task<> disconnect(QString meetingId);
    // Sends a participant reaction to the room; whether the hub accepted it.
    QCoro::Task<bool> broadcastRoomEvent(QString meetingId, QJsonObject payload);

    // The signal below shares its name with QObject's event handler, which stays as it is.
    using QObject::event;

Q_SIGNALS:
    void event(const quorvel::LiveEvent& event);
    void roomEvent(const quorvel::LiveRoomEvent& event);
    // "connecting", "connected", "reconnecting" or "disconnected".
    void connectionState(const QString& state);

private:
    void _emitEvent(const QString& type);
    void _emitRoom(const QString& type, const QJsonObject& payload = {});
    void _emitState(const QString& state);
    void _onRoomMessage(const QJsonArray& arguments, const QString& eventType);
    QCoro::Task<> _joinGroup(QString meetingId);

    QString _base;
    TokenReader _readToken;
    Clock* _clock;
    QPointer<HubConnection> _connection;
    bool _closed = false;
};

} // namespace quorvel
