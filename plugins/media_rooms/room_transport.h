#pragma once

#include "core/platform/web_rtc.h"
#include "signal_client.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvel {

struct RoomConnectOptions {
    SignalJoinOptions signal;
    // Extra host addresses of both connections (loopback, for tests on one machine).
    QStringList localAddresses;
};

// The transport of one media-room session: the signalling client and the two WebRTC connections the
// media server expects, built from the join answer's ICE servers. This client offers on the publisher
// connection (which also carries the data channels "_reliable", ordered, and "_lossy", unordered
// without retransmits) and answers the server's offers on the subscriber connection; candidates travel
// as trickle messages naming their connection. Data packets arrive on either connection; their
// reliability is told by the channel's label alone, since senders do not set the packet's kind
// consistently.
class RoomTransport : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kReliableLabel = "_reliable";
    static constexpr const char* kLossyLabel = "_lossy";
    // Reliable packets that may wait for their channel to open; more are refused.
    static constexpr int kMaxWaitingPackets = 256;

    explicit RoomTransport(std::shared_ptr<WebRtc> engine, QObject* parent = nullptr);
    ~RoomTransport() override;

    // Joins, builds both connections and waits until the primary one (the subscriber when the server
    // says so, else the publisher) is connected, within the join time-out. Throws MediaRoomError; the
    // half-built session is closed then.
    QCoro::Task<livekit::JoinResponse> connect(QString url, QString token, RoomConnectOptions options);

    SignalClient* signal() const { return _signal; }
    std::shared_ptr<RtcPeerConnection> publisher() const { return _publisher; }
    std::shared_ptr<RtcPeerConnection> subscriber() const { return _subscriber; }
    QString localIdentity() const { return _identity; }

    // Offers the publisher connection's current tracks and channels again; the answer comes through the
    // signalling client. While an earlier offer still waits for its answer, the new one goes out once
    // that answer is applied.
    QCoro::Task<> negotiate();

    // Sends a user packet to every participant on the reliable or the lossy channel. A reliable packet
    // sent while its channel is still opening waits for the opening, in order (a chat line or a mute
    // request typed just after the join is not lost). Throws std::runtime_error when the channel is
    // missing, a lossy one is not open, or too many packets already wait.
    void publishData(const QByteArray& payload, const QString& topic, bool reliable);

    // Tells the server that this client leaves and closes everything; nothing is reported afterwards.
    void leave();
    // Closes everything without telling the server.
    void close();

Q_SIGNALS:
    void dataReceived(const QByteArray& payload, const QString& topic, const QString& senderIdentity,
                      bool reliable);
    // The server's join answer, as soon as it is there (the connections are built after it).
    void joinAnswered(const livekit::JoinResponse& join);
    // A track the server sends on the subscriber connection; its stream's id names the participant
    // and the track ("<participant sid>|<track sid>").
    void remoteTrackAdded(std::shared_ptr<quorvel::MediaStreamTrack> track,
                          QList<std::shared_ptr<quorvel::MediaStream>> streams);
    // The session is gone: the signalling connection was lost or a connection failed.
    void failed(const QString& reason);

private:
    QCoro::Task<> _answerOffer(RtcSessionDescription offer);
    QCoro::Task<> _takeAnswer(RtcSessionDescription answer);
    QCoro::Task<> _negotiateAgain();
    void _addCandidate(const RtcIceCandidate& candidate, livekit::SignalTarget target);
    void _watchChannel(const std::shared_ptr<RtcDataChannel>& channel);
    void _sendWaitingPackets();
    void _watchConnection(const std::shared_ptr<RtcPeerConnection>& connection, livekit::SignalTarget target);
    void _fail(const QString& reason);

    std::shared_ptr<WebRtc> _engine;
    SignalClient* _signal;
    std::shared_ptr<RtcPeerConnection> _publisher;
    std::shared_ptr<RtcPeerConnection> _subscriber;
    std::shared_ptr<RtcDataChannel> _reliable;
    std::shared_ptr<RtcDataChannel> _lossy;
    QList<std::shared_ptr<RtcDataChannel>> _remoteChannels;
    // Reliable packets sent before their channel opened, oldest first.
    QList<QByteArray> _waitingPackets;
    // Candidates that came before their connection's remote description.
    QList<RtcIceCandidate> _pendingPublisher;
    QList<RtcIceCandidate> _pendingSubscriber;
    bool _publisherRemoteSet = false;
    bool _subscriberRemoteSet = false;
    // A publisher offer waits for its answer; another was asked for meanwhile.
    bool _offering = false;
    bool _offerAgain = false;
    QString _identity;
    bool _closed = false;
    std::function<void()> _abortConnect;
};

} // namespace quorvel
