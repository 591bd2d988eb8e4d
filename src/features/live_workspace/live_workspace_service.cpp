/*
 * Keeps the live workspace's connection to the meeting hub and turns hub messages and connection
 * changes into Qt signals. connect() builds the connection, registers its handlers, starts it and
 * joins the meeting's group; a reconnect joins the group again. Signals pass through small emit
 * helpers that fall silent once _closed is set. disconnect() sets that flag before it leaves the
 * group and stops the connection, and connect() throws on a closed service, so a new session needs
 * a new object.
 */
#include "features/live_workspace/live_workspace_service.h"

#include "core/diag/diag.h"
#include "core/network/signalr/hub_connection.h"
#include "features/live_workspace/live_hub_token.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

LiveWorkspaceService::LiveWorkspaceService(const QString& apiBase, const QString& hubBase,
                                           TokenReader readToken, Clock* clock, QObject* parent)
    : QObject(parent)
    , _base(hubBase.trimmed().isEmpty() ? apiBase : hubBase.trimmed())
    , _readToken(std::move(readToken))
    , _clock(clock)
{
}

LiveWorkspaceService::~LiveWorkspaceService()
{
    // The flag goes first so that handlers fired by the deletion emit nothing. Deleting the
    // connection here, rather than leaving it to QObject's child cleanup, ends it while the
    // members its handlers use still exist.
    _closed = true;
    delete _connection.data();
}

QString LiveWorkspaceService::hubUrl() const
{
    // All trailing slashes are removed, so a base ending in two of them does not put extra slashes
    // before the hub path.
    QString base = _base;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QLatin1String(kHubPath);
}

void LiveWorkspaceService::_emitEvent(const QString& type)
{
    if (!_closed)
        Q_EMIT event(LiveEvent{type});
}

void LiveWorkspaceService::_emitRoom(const QString& type, const QJsonObject& payload)
{
    if (!_closed)
        Q_EMIT roomEvent(LiveRoomEvent{type, payload});
}

void LiveWorkspaceService::_emitState(const QString& state)
{
    if (!_closed)
        Q_EMIT connectionState(state);
}

void LiveWorkspaceService::_onRoomMessage(const QJsonArray& arguments, const QString& eventType)
{
    // Arguments that cannot be read as a room event skip the room signal, but the plain event
    // still goes out, so listeners learn that something happened.
    if (const auto room = LiveRoomEvent::fromArguments(arguments))
        _emitRoom(room->type, room->payload);
    _emitEvent(eventType);
}

// The id is taken by value because the reconnect handler starts this coroutine without awaiting
// it, and the text must outlive that handler.
QCoro::Task<> LiveWorkspaceService::_joinGroup(QString meetingId)
{
    QPointer<HubConnection> connection = _connection;
    if (!connection)
        co_return;
    try {
        const QJsonArray arguments{meetingId};
        co_await connection->invoke(u"JoinMeetingGroup"_s, arguments);
    } catch (...) {
        // The group join is best effort: polling keeps the workspace in step without it.
    }
}

QCoro::Task<> LiveWorkspaceService::connect(QString meetingId)
{
    QPointer<LiveWorkspaceService> self(this);
    _emitState(u"connecting"_s);
    if (_closed)
        throw std::runtime_error("The live workspace's hub client is closed.");

    HubConnectionOptions options;
    options.url = QUrl(hubUrl());
    options.accessTokenFactory = liveHubAccessToken(_readToken);
    options.reconnectDelays = kHubReconnectDelaysLong;
    options.requestTimeout = kRequestTimeout;
    options.diagTag = u"live"_s;
    options.clock = _clock;

    auto* connection = new HubConnection(options, this);
    QObject::connect(connection, &HubConnection::closed, this, [this](const QString&) {
        _emitState(u"disconnected"_s);
        _emitEvent(u"info"_s);
    });
    QObject::connect(connection, &HubConnection::reconnecting, this, [this](const QString&) {
        _emitState(u"reconnecting"_s);
        _emitEvent(u"reconnecting"_s);
    });
    QObject::connect(connection, &HubConnection::reconnected, this, [this, meetingId](const QString&) {
        _emitState(u"connected"_s);
        _emitEvent(u"connected"_s);
        // Group membership belongs to a single SignalR connection, and a reconnect gets a new one.
        // Without joining again, the group's messages would no longer arrive.
        if (!_closed)
            _joinGroup(meetingId);
    });
    connection->on(u"peerJoined"_s, [this](const QJsonArray&) {
        _emitEvent(u"peerJoined"_s);
        _emitRoom(u"peer.joined"_s);
    });
    connection->on(u"peerLeft"_s, [this](const QJsonArray&) {
        _emitEvent(u"peerLeft"_s);
        _emitRoom(u"peer.left"_s);
    });
    // The message is accepted and dropped; no signal comes from it.
    connection->on(u"peerUpdated"_s, [](const QJsonArray&) {});
    connection->on(u"liveRoomEvent"_s,
                   [this](const QJsonArray& arguments) { _onRoomMessage(arguments, u"liveRoomEvent"_s); });
    connection->on(u"governanceEvent"_s,
                   [this](const QJsonArray& arguments) { _onRoomMessage(arguments, u"governanceEvent"_s); });
    connection->on(u"meetingEnded"_s, [this](const QJsonArray&) {
        _emitEvent(u"meetingEnded"_s);
        _emitRoom(u"meeting.ended"_s);
    });
    // Stored before start() is awaited so that disconnect() can find and stop a connection that is
    // still starting.
    _connection = connection;

    try {
        co_await connection->start();
    } catch (const std::exception& e) {
        QString text = QString::fromUtf8(e.what());
        // Drops the marker "Exception: ", 11 characters long, from the logged text: "Exception:
        // refused" is logged as "refused". The exception itself is passed on unchanged.
        if (const qsizetype at = text.indexOf(u"Exception: "_s); at >= 0)
            text.remove(at, 11);
        diag(u"live"_s, u"hub.connect.FAIL"_s, text);
        throw;
    }
    if (!self)
        co_return;
    // Throwing here, instead of returning, keeps the caller from taking a connection that was just
    // stopped for a working one.
    if (_closed) {
        // The workspace closed while the connection started: it must not outlive the screen.
        co_await connection->stop();
        throw std::runtime_error("The live workspace closed while its hub connected.");
    }
    diag(u"live"_s, u"hub.connected"_s, u"url=%1 meeting=%2"_s.arg(hubUrl(), meetingId));
    _emitState(u"connected"_s);
    _emitEvent(u"connected"_s);
    co_await _joinGroup(meetingId);
}

QCoro::Task<> LiveWorkspaceService::disconnect(QString meetingId)
{
    QPointer<HubConnection> connection = _connection;
    // Closing first: nothing reaches the listeners after this point, and a start still running stops
    // once it completes.
    _closed = true;
    // Leaving the group needs an open connection, so it is skipped in any other state. Its failure
    // is ignored, and the stop below still runs.
    if (connection && connection->state() == HubConnection::State::Connected) {
        try {
            const QJsonArray arguments{meetingId};
            co_await connection->invoke(u"LeaveMeetingGroup"_s, arguments);
        } catch (...) {
        }
    }
    if (connection) {
        try {
            co_await connection->stop();
        } catch (...) {
        }
    }
}

// True means the hub call completed; a missing connection or any exception gives false, so callers
// have no error to catch. The event type is fixed to participant.reaction, and the payload
// supplies the rest.
QCoro::Task<bool> LiveWorkspaceService::broadcastRoomEvent(QString meetingId, QJsonObject payload)
{
    QPointer<HubConnection> connection = _connection;
    if (!connection)
        co_return false;
    try {
        const QJsonArray arguments{meetingId, u"participant.reaction"_s, payload};
        co_await connection->invoke(u"BroadcastRoomEvent"_s, arguments);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace quorvel
