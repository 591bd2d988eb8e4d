/*
 * Carries the media room's signalling over one WebSocket, from the join to the loss or end of the
 * session. join() opens the socket and suspends on a shared JoinWait, which the socket's handlers
 * or the time-out settle; success sets _joined and starts the pings. From then on binary messages
 * go through _onBinary to _dispatch, which turns them into Qt signals, while the send methods pass
 * through _send. _joined gates both directions and the report of a loss, so paths that end the
 * session clear it before they touch the socket.
 */
#include "signal_client.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <coroutine>
#include <optional>
#include <utility>

namespace quorvel {

namespace {

// The first text serves both the Unreachable and the Lost kind, so callers must tell those apart
// by the error's kind.
const QString kUnreachableText = QStringLiteral("Could not reach the media server.");
const QString kRefusedText = QStringLiteral("The media server refused the access token.");
const QString kTimedOutText = QStringLiteral("Joining the media room timed out.");

QByteArray bearer(const QString& token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

// The join's one outcome: the server's join answer or the error that ended it. The socket's handlers
// settle it; the waiting join resumes from there.
struct JoinWait {
    // Empty until join() suspends, and emptied again when it is resumed.
    std::coroutine_handle<> waiter;
    std::optional<livekit::JoinResponse> join;
    std::optional<MediaRoomError> error;

    bool settled() const { return join.has_value() || error.has_value(); }
    void succeed(livekit::JoinResponse response)
    {
        // The first outcome wins. One broken connection can raise both the error and the
        // disconnected signal, and the second must neither replace the result nor resume the
        // coroutine again.
        if (settled())
            return;
        join = std::move(response);
        _resume();
    }
    void fail(MediaRoomError e)
    {
        if (settled())
            return;
        error = std::move(e);
        _resume();
    }

    // Shares ownership of the outcome, so it outlives the socket's handlers. If the outcome is
    // already there when join() awaits, await_ready() skips the suspension; otherwise nobody would
    // be left to resume it.
    struct Awaiter {
        std::shared_ptr<JoinWait> wait;
        bool await_ready() const { return wait->settled(); }
        void await_suspend(std::coroutine_handle<> handle) { wait->waiter = handle; }
        void await_resume() const {}
    };

private:
    void _resume()
    {
        // The handle is taken out before resuming, so it can be used once only. The coroutine
        // continues right here, inside the handler that settled the outcome, up to its next
        // suspension or its end.
        if (std::coroutine_handle<> handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

namespace {

QUrl withRtcPath(const QString& serverUrl, const QString& suffix, bool webSocket)
{
    QUrl url(serverUrl);
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") || scheme == QLatin1String("wss");
    if (webSocket)
        url.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    else
        url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + suffix);
    return url;
}

// Shared by both addresses, so the validate request presents the same client parameters as the
// upgrade it explains. setQuery() in the callers replaces a query already present in the server
// address.
QUrlQuery clientQuery(const SignalJoinOptions& options)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sdk"), QString::fromLatin1(SignalClient::kSdk));
    query.addQueryItem(QStringLiteral("version"), QString::fromLatin1(SignalClient::kSdkVersion));
    query.addQueryItem(QStringLiteral("protocol"), QString::number(SignalClient::kProtocolVersion));
    query.addQueryItem(QStringLiteral("auto_subscribe"),
                       options.autoSubscribe ? QStringLiteral("1") : QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("adaptive_stream"),
                       options.adaptiveStream ? QStringLiteral("1") : QStringLiteral("0"));
    return query;
}

livekit::SessionDescription description(const RtcSessionDescription& d)
{
    livekit::SessionDescription out;
    out.set_type(d.type.toStdString());
    out.set_sdp(d.sdp.toStdString());
    return out;
}

RtcSessionDescription description(const livekit::SessionDescription& d)
{
    return {text(d.type()), text(d.sdp())};
}

} // namespace

SignalClient::SignalClient(QObject* parent)
    : QObject(parent)
    , _pingTimer(new QTimer(this))
    , _pongTimer(new QTimer(this))
{
    // The ping timer repeats, while this one is a single deadline for the server's reply; its
    // expiry counts as a lost connection.
    _pongTimer->setSingleShot(true);
    connect(_pingTimer, &QTimer::timeout, this, &SignalClient::_ping);
    connect(_pongTimer, &QTimer::timeout, this, [this] { _lose(QStringLiteral("ping-timeout")); });
}

SignalClient::~SignalClient()
{
    // A join still waiting ends with an error and touches nothing of this object afterwards.
    *_alive = false;
    _joined = false;
    _dropSocket();
    // fail() resumes join() inside this destructor, which is why _alive is cleared first: join()
    // then throws without using the object. The local pointer keeps the outcome alive meanwhile.
    if (const std::shared_ptr<JoinWait> wait = std::move(_pendingJoin))
        wait->fail(MediaRoomError(MediaRoomError::Kind::Lost, kUnreachableText));
}

QUrl SignalClient::rtcUrl(const QString& serverUrl, const SignalJoinOptions& options)
{
    QUrl url = withRtcPath(serverUrl, QStringLiteral("/rtc"), true);
    url.setQuery(clientQuery(options));
    return url;
}

QUrl SignalClient::validateUrl(const QString& serverUrl, const SignalJoinOptions& options)
{
    QUrl url = withRtcPath(serverUrl, QStringLiteral("/rtc/validate"), false);
    url.setQuery(clientQuery(options));
    return url;
}

QCoro::Task<livekit::JoinResponse> SignalClient::join(QString serverUrl, QString token,
                                                      SignalJoinOptions options)
{
    // Joining again first discards the previous socket without emitting lost.
    _joined = false;
    _dropSocket();

    QNetworkRequest request(rtcUrl(serverUrl, options));
    request.setRawHeader("Authorization", bearer(token));

    auto wait = std::make_shared<JoinWait>();
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    _socket = socket;
    // The timer is the socket's child and goes away with it.
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket,
            [wait] { wait->fail(MediaRoomError(MediaRoomError::Kind::TimedOut, kTimedOutText)); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, wait](const QByteArray& data) {
        // Before the join only a join or a leave answer matters; other messages and unreadable
        // ones are skipped. succeed() runs join() on to the point where _joined is set before it
        // returns, so the message after the join answer already reaches _onBinary.
        if (_joined) {
            _onBinary(data);
            return;
        }
        livekit::SignalResponse response;
        if (!response.ParseFromArray(data.constData(), int(data.size())))
            return;
        if (response.has_join())
            wait->succeed(response.join());
        else if (response.has_leave())
            wait->fail(MediaRoomError(MediaRoomError::Kind::Unreachable, kUnreachableText));
    });
    // Matters only until the join is settled; after that fail() does nothing and a loss is
    // reported through disconnected.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [wait](QAbstractSocket::SocketError) {
                wait->fail(MediaRoomError(MediaRoomError::Kind::Unreachable, kUnreachableText));
            });
    connect(socket, &QWebSocket::disconnected, this, [this, wait] {
        // The same signal means a failed join before the outcome is settled and a possible loss
        // after it. _lose() ignores it when _joined is already false, as after a leave message.
        if (!wait->settled()) {
            wait->fail(MediaRoomError(MediaRoomError::Kind::Unreachable, kUnreachableText));
            return;
        }
        _lose(QStringLiteral("socket-closed"));
    });
    // Lets the destructor end this join. The copy of _alive taken next lives in the coroutine
    // frame, so it can still be read when the object is gone.
    _pendingJoin = wait;
    const std::shared_ptr<bool> alive = _alive;

    timeout->start(options.joinTimeout);
    socket->open(request);
    JoinWait::Awaiter awaiter{wait};
    co_await awaiter;

    // Built from the shared outcome alone, since the object may not exist any more at this point;
    // on success the value goes unused.
    const MediaRoomError error =
        wait->error.value_or(MediaRoomError(MediaRoomError::Kind::Lost, kUnreachableText));
    if (!*alive)
        throw error;
    _pendingJoin.reset();
    if (wait->join) {
        timeout->stop();
        _joined = true;
        _startPings(*wait->join);
        co_return *wait->join;
    }
    // Drops the socket only if it is still the one this join opened.
    if (_socket == socket)
        _dropSocket();
    if (error.kind() == MediaRoomError::Kind::Unreachable) {
        // The upgrade was refused or the socket closed before the join: the validate address tells a
        // refused token (401, 403) from a server that is down.
        QNetworkAccessManager network;
        // From here on only the coroutine's own parameters and locals are used, together with
        // static functions, so the object need not outlive the request.
        QNetworkRequest check(validateUrl(serverUrl, options));
        check.setRawHeader("Authorization", bearer(token));
        check.setTransferTimeout(int(options.joinTimeout.count()));
        std::unique_ptr<QNetworkReply> reply(network.get(check));
        co_await reply.get();
        // Without an HTTP answer the attribute is missing and the status becomes 0, so the
        // original error is thrown below. A 401 becomes TokenRefused and carries the status along.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 401 || status == 403)
            throw MediaRoomError(MediaRoomError::Kind::TokenRefused, kRefusedText, status);
    }
    throw error;
}

// Like the other send methods, this fills one member of the request's oneof and leaves serialising
// to _send(), which silently drops it outside a joined session.
void SignalClient::sendOffer(const RtcSessionDescription& offer)
{
    livekit::SignalRequest request;
    *request.mutable_offer() = description(offer);
    _send(request);
}

void SignalClient::sendAnswer(const RtcSessionDescription& answer)
{
    livekit::SignalRequest request;
    *request.mutable_answer() = description(answer);
    _send(request);
}

void SignalClient::sendTrickle(const RtcIceCandidate& candidate, livekit::SignalTarget target)
{
    livekit::SignalRequest request;
    livekit::TrickleRequest* trickle = request.mutable_trickle();
    trickle->set_candidateinit(candidateInit(candidate).toStdString());
    trickle->set_target(target);
    _send(request);
}

void SignalClient::sendAddTrack(const livekit::AddTrackRequest& addTrack)
{
    livekit::SignalRequest request;
    *request.mutable_add_track() = addTrack;
    _send(request);
}

void SignalClient::sendMuteTrack(const QString& trackSid, bool muted)
{
    livekit::SignalRequest request;
    request.mutable_mute()->set_sid(trackSid.toStdString());
    request.mutable_mute()->set_muted(muted);
    _send(request);
}

void SignalClient::sendSubscriptionPermission(const livekit::SubscriptionPermission& permission)
{
    livekit::SignalRequest request;
    *request.mutable_subscription_permission() = permission;
    _send(request);
}

void SignalClient::leave()
{
    // The leave message has to go out while _joined is still true, because _send() refuses it
    // afterwards. flush() pushes buffered bytes to the network before the close begins.
    if (_joined) {
        livekit::SignalRequest request;
        request.mutable_leave()->set_reason(livekit::CLIENT_INITIATED);
        request.mutable_leave()->set_action(livekit::LeaveRequest::DISCONNECT);
        _send(request);
        if (_socket)
            _socket->flush();
    }
    close();
}

void SignalClient::close()
{
    _joined = false;
    _pingTimer->stop();
    _pongTimer->stop();
    if (_socket) {
        QWebSocket* socket = _socket;
        _socket = nullptr;
        // Disconnected from this object before closing, so the close is not taken for a loss.
        // Unlike _dropSocket(), this ends with a normal close code instead of an abort.
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        socket->deleteLater();
    }
}

QString SignalClient::candidateInit(const RtcIceCandidate& candidate)
{
    QJsonObject init;
    init.insert(QStringLiteral("candidate"), candidate.candidate);
    init.insert(QStringLiteral("sdpMid"), candidate.sdpMid);
    init.insert(QStringLiteral("sdpMLineIndex"), candidate.sdpMLineIndex);
    return QString::fromUtf8(QJsonDocument(init).toJson(QJsonDocument::Compact));
}

// Text that does not parse yields a document that is no object, so it throws as well. Missing
// fields do not: they become empty strings and index 0.
RtcIceCandidate SignalClient::fromCandidateInit(const QString& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        throw std::runtime_error("A candidate that is not a JSON object.");
    const QJsonObject init = document.object();
    RtcIceCandidate candidate;
    candidate.candidate = init.value(QStringLiteral("candidate")).toString();
    candidate.sdpMid = init.value(QStringLiteral("sdpMid")).toString();
    candidate.sdpMLineIndex = init.value(QStringLiteral("sdpMLineIndex")).toInt();
    return candidate;
}

void SignalClient::_send(const livekit::SignalRequest& request)
{
    if (!_socket || !_joined)
        return;
    const std::string bytes = request.SerializeAsString();
    _socket->sendBinaryMessage(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void SignalClient::_onBinary(const QByteArray& data)
{
    livekit::SignalResponse response;
    if (!response.ParseFromArray(data.constData(), int(data.size())))
        return;
    _dispatch(response);
}

void SignalClient::_dispatch(const livekit::SignalResponse& response)
{
    using R = livekit::SignalResponse;
    switch (response.message_case()) {
    case R::kAnswer:
        Q_EMIT answerReceived(description(response.answer()));
        break;
    case R::kOffer:
        Q_EMIT offerReceived(description(response.offer()));
        break;
    case R::kTrickle:
        // Caught here so that one malformed candidate is skipped and the session goes on.
        try {
            const RtcIceCandidate candidate = fromCandidateInit(text(response.trickle().candidateinit()));
            Q_EMIT trickleReceived(candidate, response.trickle().target());
        } catch (const std::runtime_error&) {
            // A candidate the engine could not read anyway.
        }
        break;
    case R::kUpdate:
        Q_EMIT participantsUpdated(response.update());
        break;
    case R::kTrackPublished:
        Q_EMIT trackPublished(response.track_published());
        break;
    case R::kTrackUnpublished:
        Q_EMIT trackUnpublished(text(response.track_unpublished().track_sid()));
        break;
    case R::kSpeakersChanged:
        Q_EMIT speakersChanged(response.speakers_changed());
        break;
    case R::kMute:
        Q_EMIT muteRequested(text(response.mute().sid()), response.mute().muted());
        break;
    case R::kRefreshToken:
        Q_EMIT tokenRefreshed(text(response.refresh_token()));
        break;
    // The server returns the timestamp of the last ping, so a ping stamped 1000 and answered at
    // 1045 gives 45 ms, which the next ping reports as its rtt. A plain pong only stops the
    // deadline.
    case R::kPongResp:
        _rttMs = QDateTime::currentMSecsSinceEpoch() - response.pong_resp().last_ping_timestamp();
        _pongTimer->stop();
        break;
    case R::kPong:
        _pongTimer->stop();
        break;
    case R::kLeave:
        // The session ends here; the socket's close that follows is not a loss.
        _joined = false;
        _pingTimer->stop();
        _pongTimer->stop();
        Q_EMIT leaveRequested(response.leave());
        break;
    // The join answer is consumed by the handler in join(), so a repeated one changes nothing.
    case R::kJoin:
    case R::MESSAGE_NOT_SET:
        break;
    }
}

void SignalClient::_startPings(const livekit::JoinResponse& join)
{
    _pingTimeout = std::chrono::seconds(join.ping_timeout());
    // Both values are in seconds and both must be positive; otherwise no ping is sent and the pong
    // deadline never starts.
    if (join.ping_interval() <= 0 || join.ping_timeout() <= 0)
        return;
    _pingTimer->start(std::chrono::seconds(join.ping_interval()));
}

void SignalClient::_ping()
{
    livekit::SignalRequest request;
    request.mutable_ping_req()->set_timestamp(QDateTime::currentMSecsSinceEpoch());
    request.mutable_ping_req()->set_rtt(_rttMs);
    _send(request);
    // A running deadline is not extended by further pings. With an interval of 5 s and a time-out
    // of 15 s, the ping at 5 s sets the deadline to 20 s, and those at 10 s and 15 s leave it
    // there.
    if (!_pongTimer->isActive())
        _pongTimer->start(_pingTimeout);
}

void SignalClient::_lose(const QString& reason)
{
    // Reports a loss at most once per joined session. The signal comes last, when the timers are
    // stopped and the socket is gone, so a receiver finds the client ready for another join.
    if (!_joined)
        return;
    _joined = false;
    _pingTimer->stop();
    _pongTimer->stop();
    _dropSocket();
    Q_EMIT lost(reason);
}

void SignalClient::_dropSocket()
{
    if (!_socket)
        return;
    QWebSocket* socket = _socket;
    _socket = nullptr;
    // Disconnecting first keeps abort() from calling back into this object. Deletion is deferred
    // because this can run inside one of the socket's own signals, as when an error resumes
    // join().
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace quorvel
