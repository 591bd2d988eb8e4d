/*
 * Keeps one media session going across losses by replacing its transport. A transport failure, or
 * a server leave that allows another join, starts a coroutine that waits out the policy's delays,
 * builds a fresh transport and joins with the stored address, options and newest token.
 * `_reconnecting` makes a second loss during a rejoin start nothing, and `_ended` makes later
 * losses count for nothing until `connect` clears it. Whoever ends the session, `_end` closes the
 * transport and reports the reason.
 */
#include "room_session.h"

#include "one_shot.h"

#include <QTimer>

namespace quorvel {

RoomSession::RoomSession(std::shared_ptr<WebRtc> engine, ReconnectPolicy policy, QObject* parent)
    : QObject(parent)
    , _engine(std::move(engine))
    , _policy(std::move(policy))
    , _transport(new RoomTransport(_engine, this))
{
    _wire();
}

// A suspended `_rejoin` holds its own copy of `_alive`, so it can tell that the session is gone
// without reading a member. The abort resumes it from its delay here, and it returns at that
// check.
RoomSession::~RoomSession()
{
    *_alive = false;
    _ended = true;
    if (std::function<void()> abort = std::exchange(_abortWait, nullptr))
        abort();
}

QCoro::Task<livekit::JoinResponse> RoomSession::connect(QString url, QString token,
                                                        RoomConnectOptions options)
{
    _url = url;
    _token = token;
    _options = options;
    _ended = false;
    co_return co_await _transport->connect(url, token, options);
}

void RoomSession::leave()
{
    if (_ended)
        return;
    _transport->leave();
    _end(livekit::CLIENT_INITIATED);
}

void RoomSession::_wire()
{
    QObject::connect(_transport, &RoomTransport::failed, this, [this] { _lost(); });
    QObject::connect(_transport, &RoomTransport::dataReceived, this, &RoomSession::dataReceived);
    QObject::connect(_transport->signal(), &SignalClient::leaveRequested, this, &RoomSession::_serverLeave);
    // Later rejoins use the refreshed token instead of the one first given to `connect`.
    QObject::connect(_transport->signal(), &SignalClient::tokenRefreshed, this,
                     [this](const QString& token) { _token = token; });
}

void RoomSession::_lost()
{
    if (_ended || _reconnecting)
        return;
    _rejoin();
}

void RoomSession::_serverLeave(const livekit::LeaveRequest& request)
{
    // A request to resume is answered with a full rejoin as well: this client never resumes.
    const bool rejoin = request.action() == livekit::LeaveRequest::RECONNECT ||
                        request.action() == livekit::LeaveRequest::RESUME || request.can_reconnect();
    // A closed transport no longer emits `failed`, so the socket dropping after this request is
    // not a second loss.
    _transport->close();
    if (rejoin)
        _lost();
    else
        _end(request.reason());
}

QCoro::Task<> RoomSession::_rejoin()
{
    _reconnecting = true;
    Q_EMIT reconnecting();
    const std::shared_ptr<bool> alive = _alive;
    // With the default delays attempt 1 starts after 0 ms and attempt 3 after 1200 ms. An empty
    // list skips the loop and ends with JOIN_FAILURE.
    for (int attempt = 1; attempt <= maxAttempts(); ++attempt) {
        const auto waited = std::make_shared<OneShot<bool>>();
        QTimer::singleShot(_policy.delays.at(attempt - 1), this, [waited] { waited->set(true); });
        // Leaving or going away ends the wait at once.
        _abortWait = [waited] { waited->set(false); };
        OneShot<bool>::Awaiter waiting = waited->wait();
        co_await waiting;
        if (!*alive || _ended)
            co_return;
        _abortWait = nullptr;
        Q_EMIT reconnectAttempt(attempt, maxAttempts());
        _transport->close();
        _transport->deleteLater();
        _transport = new RoomTransport(_engine, this);
        _wire();
        Q_EMIT transportReplaced(_transport);
        try {
            RoomConnectOptions options = _options;
            options.signal.joinTimeout = _policy.attemptTimeout;
            const livekit::JoinResponse join = co_await _transport->connect(_url, _token, options);
            if (!*alive || _ended)
                co_return;
            // Cleared before the signal, so that a loss from here on starts a new rejoin.
            _reconnecting = false;
            Q_EMIT reconnected(join);
            co_return;
        } catch (const MediaRoomError& e) {
            if (!*alive || _ended)
                co_return;
            // A refused token stays refused: more attempts only wait longer for the same answer.
            if (e.kind() == MediaRoomError::Kind::TokenRefused)
                break;
        }
    }
    _reconnecting = false;
    _end(livekit::JOIN_FAILURE);
}

void RoomSession::_end(livekit::DisconnectReason reason)
{
    if (_ended)
        return;
    // Set before closing and aborting: both can resume `_rejoin` on the spot, and it must see the
    // end to return instead of trying again.
    _ended = true;
    _reconnecting = false;
    _transport->close();
    if (std::function<void()> abort = std::exchange(_abortWait, nullptr))
        abort();
    Q_EMIT disconnected(reason);
}

} // namespace quorvel
