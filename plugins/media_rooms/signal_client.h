#pragma once

#include "core/platform/media_rooms.h"
#include "core/platform/web_rtc.h"

#include <livekit.pb.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <stdexcept>

class QTimer;
class QWebSocket;

namespace quorvel {

struct JoinWait;

struct SignalJoinOptions {
    bool autoSubscribe = true;
    bool adaptiveStream = true;
    // From opening the socket to the server's join answer.
    std::chrono::milliseconds joinTimeout{15000};
};

// The signalling half of a media-room connection: one WebSocket to the media server carrying
// protobuf messages (SignalRequest up, SignalResponse down). It joins, keeps the connection alive with
// the pings the server asks for, relays descriptions and candidates for both peer connections, and
// reports every other server message as a signal. The access token travels only in the
// "Authorization" header: never in the address, never in a log line.
class SignalClient : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSdk = "cpp";
    static constexpr const char* kSdkVersion = "1.0.0";
    static constexpr int kProtocolVersion = 12;

    explicit SignalClient(QObject* parent = nullptr);
    ~SignalClient() override;

    // The signalling address for a media server address ("https://h" or "wss://h/base"): ws for http,
    // wss for https, "/rtc" appended to its path, and the query that names this client.
    static QUrl rtcUrl(const QString& serverUrl, const SignalJoinOptions& options);
    // The address that explains a refused upgrade: the same with "/rtc/validate" over http(s).
    static QUrl validateUrl(const QString& serverUrl, const SignalJoinOptions& options);

    // Opens the socket and waits for the server's join answer. Throws MediaRoomError. Once joined, a
    // loss of the connection is reported by `lost`, never thrown.
    QCoro::Task<livekit::JoinResponse> join(QString serverUrl, QString token, SignalJoinOptions options);
    bool isJoined() const { return _joined; }

    void sendOffer(const RtcSessionDescription& offer);
    void sendAnswer(const RtcSessionDescription& answer);
    void sendTrickle(const RtcIceCandidate& candidate, livekit::SignalTarget target);
    void sendAddTrack(const livekit::AddTrackRequest& request);
    void sendMuteTrack(const QString& trackSid, bool muted);
    void sendSubscriptionPermission(const livekit::SubscriptionPermission& permission);
    // Tells the server that this client leaves (CLIENT_INITIATED), then closes the socket.
    void leave();
    // Closes the socket without telling the server; `lost` is not reported.
    void close();

    // The JSON text of a candidate as the "candidateInit" field carries it, and back. `fromCandidateInit`
    // throws std::runtime_error for text that is not such an object.
    static QString candidateInit(const RtcIceCandidate& candidate);
    static RtcIceCandidate fromCandidateInit(const QString& json);

Q_SIGNALS:
    void offerReceived(const quorvel::RtcSessionDescription& offer);
    void answerReceived(const quorvel::RtcSessionDescription& answer);
    void trickleReceived(const quorvel::RtcIceCandidate& candidate, livekit::SignalTarget target);
    void participantsUpdated(const livekit::ParticipantUpdate& update);
    void trackPublished(const livekit::TrackPublishedResponse& response);
    void trackUnpublished(const QString& trackSid);
    void speakersChanged(const livekit::SpeakersChanged& speakers);
    // The server muted or unmuted one of this client's tracks.
    void muteRequested(const QString& trackSid, bool muted);
    // A fresh token for the next rejoin.
    void tokenRefreshed(const QString& token);
    // The server ends this client's session; the socket closes after it.
    void leaveRequested(const livekit::LeaveRequest& request);
    // The joined connection is gone: socket closed or no pong within the server's ping time-out.
    void lost(const QString& reason);

private:
    void _send(const livekit::SignalRequest& request);
    void _onBinary(const QByteArray& data);
    void _dispatch(const livekit::SignalResponse& response);
    void _startPings(const livekit::JoinResponse& join);
    void _ping();
    void _lose(const QString& reason);
    void _dropSocket();

    QPointer<QWebSocket> _socket;
    std::shared_ptr<JoinWait> _pendingJoin;
    const std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _joined = false;
    QTimer* _pingTimer = nullptr;
    QTimer* _pongTimer = nullptr;
    std::chrono::milliseconds _pingTimeout{0};
    qint64 _rttMs = 0;
};

} // namespace quorvel

Q_DECLARE_METATYPE(livekit::SignalTarget)
