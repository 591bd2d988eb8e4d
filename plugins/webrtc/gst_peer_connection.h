#pragma once

#include "core/platform/web_rtc.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstWebRTCRTPTransceiver GstWebRTCRTPTransceiver;
typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;
typedef struct _GBytes GBytes;

namespace quorvel {

class GstWebRtc;
struct ReceiveGate;
class GstLocalTrack;
class GstMediaStream;

// A data channel of webrtcbin; its signals come on the interface thread.
template <class T> class ThreadGuard;

class GstDataChannel : public RtcDataChannel {
    Q_OBJECT
public:
    explicit GstDataChannel(GstWebRTCDataChannel* channel);
    ~GstDataChannel() override;
    QString label() const override;
    bool isOpen() const override;
    void send(const QString& text) override;
    void sendBinary(const QByteArray& data) override;
    void close() override;

private:
    static void _onOpen(GstWebRTCDataChannel*, void* guard);
    static void _onClose(GstWebRTCDataChannel*, void* guard);
    static void _onText(GstWebRTCDataChannel*, char* text, void* guard);
    static void _onData(GstWebRTCDataChannel*, GBytes* data, void* guard);

    GstWebRTCDataChannel* _channel;
    // The channel's signals come from webrtcbin's threads, also while this object is being deleted.
    std::shared_ptr<ThreadGuard<GstDataChannel>> _guard;
    QList<unsigned long> _handlers;
};

class GstPeerConnection : public RtcPeerConnection {
    Q_OBJECT
public:
    GstPeerConnection(GstWebRtc* engine, const RtcConfiguration& configuration);
    ~GstPeerConnection() override;

    void addTrack(std::shared_ptr<MediaStreamTrack> track, std::shared_ptr<MediaStream> stream) override;
    void removeTrack(std::shared_ptr<MediaStreamTrack> track) override;
    QCoro::Task<RtcSessionDescription> createOffer(QVariantMap options) override;
    QCoro::Task<RtcSessionDescription> createAnswer(QVariantMap options) override;
    QCoro::Task<> setLocalDescription(RtcSessionDescription description) override;
    QCoro::Task<> setRemoteDescription(RtcSessionDescription description) override;
    QCoro::Task<> addCandidate(RtcIceCandidate candidate) override;
    QCoro::Task<QList<RtcStatsReport>> getStats() override;
    std::shared_ptr<RtcDataChannel> createDataChannel(const QString& label, RtcDataChannelInit init) override;
    RtcPeerConnectionState connectionState() const override { return _state; }
    RtcIceConnectionState iceConnectionState() const override { return _iceState; }
    void close() override;

private:
    // What the connection sends of one track: the branch from the track's tee into webrtcbin, the line
    // it goes out on, and for audio the capture's level element.
    struct Sender {
        std::shared_ptr<MediaStreamTrack> track;
        QList<GstElement*> branch;
        std::shared_ptr<GstWebRTCRTPTransceiver> transceiver;
        QString level;
        // webrtcbin names the line's track after its transceiver ("webrtctransceiver3"); the descriptions
        // we hand out name it by the track's id instead, the id the owner gives the far end elsewhere.
        QString lineTrackName;
    };
    // A received audio line: its level element, by the line's index in the descriptions.
    struct ReceivedAudio {
        QString level;
        unsigned mline;
    };

    RtcSessionDescription _describe(const char* signal);
    // The description's track names as the owner knows them (see Sender::lineTrackName).
    QString _withTrackIds(QString sdp) const;
    void _setDescription(const char* signal, const RtcSessionDescription& description);
    void _setState(RtcPeerConnectionState state);
    void _checkStall();
    void _addRemoteAudio(GstPad* pad);
    void _addRemoteVideo(GstPad* pad);
    // Adds the chain that plays or shows what `pad` receives, linked in order (its end to `into` when
    // given), and feeds it from the pad; throws, the chain removed again, when it does not link. On
    // webrtcbin's streaming thread.
    void _linkReceiver(GstPad* pad, const QList<GstElement*>& chain, GstElement* into);
    // Hands a received track to the owner, with its own stream or the connection's one.
    void _announceRemote(const std::shared_ptr<MediaStreamTrack>& track, const QStringList& msid);
    // Links an encoded track's tee through `payloader` to a new sending line of webrtcbin, which names
    // the stream `streamId`.
    Sender _linkSender(GstElement* tee, GstElement* payloader, const char* rtpCaps, const QString& streamId);
    bool _sends(const QString& kind) const;
    // After a remote description: lines the far end no longer sends on are not expected to carry sound.
    void _forgetSilencedLines();
    void _addReceiveOnly(const char* rtpCaps);
    // Gives lines created by the far end's offer the codecs it offered, so that we can offer again.
    void _keepRemoteCodecs();

    static void _onIceCandidate(GstElement*, unsigned mline, char* candidate, void* guard);
    static void _onPadAdded(GstElement*, GstPad* pad, void* self);
    static void _onStateNotify(GstElement*, void*, void* guard);
    static void _onDataChannel(GstElement*, GstWebRTCDataChannel* channel, void* guard);
    static void _onElementAdded(GstElement*, GstElement*, GstElement* element, void* self);

    QPointer<GstWebRtc> _engine;
    // The engine's, read from webrtcbin's threads too; they live as long as the engine.
    GstElement* _pipeline;
    GstElement* _mixer;
    std::atomic<int> _remoteCount{0};
    GstElement* _webrtc = nullptr;
    // Elements this connection added besides webrtcbin (payloaders, decoders), removed on close.
    QList<GstElement*> _elements;
    QStringList _localMids;
    QList<Sender> _senders;
    // The received audio lines that carry sound, which the watchdog and the statistics follow.
    QList<ReceivedAudio> _receivedAudio;
    std::shared_ptr<GstMediaStream> _remoteStream;
    // Shared with the probes on webrtcbin's streaming threads, which may outlive the connection.
    std::shared_ptr<ReceiveGate> _receiveGate;
    // Candidates, state changes and data channels come from webrtcbin's own thread, which runs until
    // webrtcbin is finalised, after this connection has gone (see ThreadGuard). Pads and elements come
    // from streaming threads, which closing stops.
    std::shared_ptr<ThreadGuard<GstPeerConnection>> _guard;
    QList<unsigned long> _guardedHandlers;
    RtcPeerConnectionState _state = RtcPeerConnectionState::New;
    RtcIceConnectionState _iceState = RtcIceConnectionState::New;
    std::chrono::milliseconds _stallTimeout;
    QTimer _watchdog;
    qint64 _connectedForMs = 0;
    bool _closed = false;
};

} // namespace quorvel
