#include "gst_web_rtc.h"
#include "media_room_server/media_room_server.h"
#include "room_transport.h"
#include "task_wait.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;

namespace {

const QString kToken = u"room-token"_s;

QString str(const std::string& s)
{
    return QString::fromStdString(s);
}

// One data packet as the far end saw it.
struct Packet {
    QString label;
    QString topic;
    QByteArray payload;
    QString identity;
    int kind = -1;
};

// The media half of a media server, run by the test on its own engine: it answers the client's
// publisher offers, offers a subscriber connection of its own with two data channels, relays
// candidates both ways and records every data packet it receives.
class ScriptedMedia : public QObject {
public:
    explicit ScriptedMedia(testing::MediaRoomServer& server) : _server(server)
    {
        _configuration.localAddresses = {u"127.0.0.1"_s};
        connect(&server, &testing::MediaRoomServer::requestReceived, this,
                [this](const livekit::SignalRequest& r) { _handle(r); });
    }
    ~ScriptedMedia() override
    {
        for (const std::shared_ptr<RtcPeerConnection>& c : {publisher, subscriber})
            if (c)
                c->close();
    }

    bool answerOffers = true;
    std::shared_ptr<GstWebRtc> engine = std::make_shared<GstWebRtc>();
    std::shared_ptr<RtcPeerConnection> publisher;    // faces the client's publisher
    std::shared_ptr<RtcPeerConnection> subscriber;   // faces the client's subscriber
    QList<std::shared_ptr<RtcDataChannel>> channels; // the client's, then the server's own
    QList<Packet> packets;
    int running = 0;

    // Offers the subscriber connection with "_reliable" and "_lossy" channels of the server's own.
    QCoro::Task<> offerSubscriber()
    {
        ++running;
        subscriber = co_await engine->createPeerConnection(_configuration);
        _trickleOut(subscriber, livekit::SUBSCRIBER);
        RtcDataChannelInit lossy;
        lossy.ordered = false;
        lossy.maxRetransmits = 0;
        _watch(subscriber->createDataChannel(u"_reliable"_s, RtcDataChannelInit{}));
        _watch(subscriber->createDataChannel(u"_lossy"_s, lossy));
        const QVariantMap options;
        const RtcSessionDescription offer = co_await subscriber->createOffer(options);
        co_await subscriber->setLocalDescription(offer);
        livekit::SignalResponse r;
        r.mutable_offer()->set_type(offer.type.toStdString());
        r.mutable_offer()->set_sdp(offer.sdp.toStdString());
        _server.send(r);
        --running;
    }

    std::shared_ptr<RtcDataChannel> channel(const QString& label, RtcPeerConnection* on) const
    {
        for (const std::shared_ptr<RtcDataChannel>& c : channels)
            if (c->label() == label && _owner.value(c.get()) == on)
                return c;
        return nullptr;
    }

    static void sendPacket(RtcDataChannel& channel, const QString& identity, const QString& topic,
                           const QByteArray& payload, livekit::DataPacket::Kind kind)
    {
        livekit::DataPacket packet;
        packet.set_kind(kind);
        packet.set_participant_identity(identity.toStdString());
        packet.mutable_user()->set_payload(payload.toStdString());
        packet.mutable_user()->set_topic(topic.toStdString());
        const std::string bytes = packet.SerializeAsString();
        channel.sendBinary(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }

private:
    void _handle(const livekit::SignalRequest& r)
    {
        if (r.has_offer() && answerOffers)
            _answer({str(r.offer().type()), str(r.offer().sdp())});
        if (r.has_answer())
            _takeAnswer({str(r.answer().type()), str(r.answer().sdp())});
        if (r.has_trickle())
            _candidate(r.trickle());
    }

    QCoro::Task<> _answer(RtcSessionDescription offer)
    {
        ++running;
        if (!publisher) {
            publisher = co_await engine->createPeerConnection(_configuration);
            _trickleOut(publisher, livekit::PUBLISHER);
            RtcPeerConnection* owner = publisher.get();
            connect(owner, &RtcPeerConnection::dataChannelAdded, this,
                    [this, owner](std::shared_ptr<RtcDataChannel> c) { _watch(c, owner); });
        }
        co_await publisher->setRemoteDescription(offer);
        _flush(livekit::PUBLISHER);
        const QVariantMap options;
        const RtcSessionDescription answer = co_await publisher->createAnswer(options);
        co_await publisher->setLocalDescription(answer);
        livekit::SignalResponse response;
        response.mutable_answer()->set_type(answer.type.toStdString());
        response.mutable_answer()->set_sdp(answer.sdp.toStdString());
        _server.send(response);
        --running;
    }

    QCoro::Task<> _takeAnswer(RtcSessionDescription answer)
    {
        ++running;
        co_await subscriber->setRemoteDescription(answer);
        _flush(livekit::SUBSCRIBER);
        --running;
    }

    void _candidate(const livekit::TrickleRequest& trickle)
    {
        const RtcIceCandidate c = SignalClient::fromCandidateInit(str(trickle.candidateinit()));
        _pending[trickle.target()].append(c);
        if (_remoteSet.value(trickle.target()))
            _flush(trickle.target());
    }

    void _flush(livekit::SignalTarget target)
    {
        _remoteSet[target] = true;
        const std::shared_ptr<RtcPeerConnection> c = target == livekit::PUBLISHER ? publisher : subscriber;
        for (const RtcIceCandidate& candidate : std::exchange(_pending[target], {}))
            c->addCandidate(candidate);
    }

    void _trickleOut(const std::shared_ptr<RtcPeerConnection>& c, livekit::SignalTarget target)
    {
        connect(c.get(), &RtcPeerConnection::iceCandidate, this,
                [this, target](const RtcIceCandidate& candidate) {
                    livekit::SignalResponse r;
                    r.mutable_trickle()->set_candidateinit(
                        SignalClient::candidateInit(candidate).toStdString());
                    r.mutable_trickle()->set_target(target);
                    _server.send(r);
                });
    }

    void _watch(std::shared_ptr<RtcDataChannel> c, RtcPeerConnection* owner = nullptr)
    {
        _owner.insert(c.get(), owner ? owner : subscriber.get());
        channels << c;
        const QString label = c->label();
        connect(c.get(), &RtcDataChannel::binaryReceived, this, [this, label](const QByteArray& data) {
            livekit::DataPacket p;
            if (!p.ParseFromArray(data.constData(), int(data.size())))
                return;
            packets.append({label, str(p.user().topic()), QByteArray::fromStdString(p.user().payload()),
                            str(p.participant_identity()), int(p.kind())});
        });
    }

    testing::MediaRoomServer& _server;
    RtcConfiguration _configuration;
    QHash<int, QList<RtcIceCandidate>> _pending;
    QHash<int, bool> _remoteSet;
    QHash<RtcDataChannel*, RtcPeerConnection*> _owner;
};

struct Received {
    QByteArray payload;
    QString topic;
    QString sender;
    bool reliable = false;
};

} // namespace

class RoomTransportTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void joinsBothConnectionsAndCarriesData();
    void leaveTellsTheServer();
    void lostSignallingFailsTheSession();
    void unansweredOfferTimesOut();

private:
    livekit::JoinResponse _connect(std::chrono::milliseconds timeout = 20s);

    std::unique_ptr<testing::MediaRoomServer> _server;
    std::unique_ptr<ScriptedMedia> _media;
    std::shared_ptr<GstWebRtc> _engine;
    std::unique_ptr<RoomTransport> _room;
    QList<Received> _received;
};

void RoomTransportTest::init()
{
    _server = std::make_unique<testing::MediaRoomServer>(kToken);
    _media = std::make_unique<ScriptedMedia>(*_server);
    _engine = std::make_shared<GstWebRtc>();
    _room = std::make_unique<RoomTransport>(_engine);
    _received.clear();
    connect(_room.get(), &RoomTransport::dataReceived, this,
            [this](const QByteArray& payload, const QString& topic, const QString& sender, bool reliable) {
                _received.append({payload, topic, sender, reliable});
            });
}

void RoomTransportTest::cleanup()
{
    _room.reset();
    QTRY_COMPARE(_media->running, 0);
    _media.reset();
    _server.reset();
    _engine.reset();
}

livekit::JoinResponse RoomTransportTest::_connect(std::chrono::milliseconds timeout)
{
    RoomConnectOptions options;
    options.localAddresses = {u"127.0.0.1"_s};
    options.signal.joinTimeout = timeout;
    return testing::waitTask(_room->connect(_server->url(), kToken, options), 60s);
}

void RoomTransportTest::joinsBothConnectionsAndCarriesData()
{
    const livekit::JoinResponse join = _connect();
    QCOMPARE(join.participant().identity(), "me");
    QCOMPARE(_room->publisher()->connectionState(), RtcPeerConnectionState::Connected);
    QCOMPARE(_server->received(livekit::SignalRequest::kOffer).size(), 1);
    bool publisherTrickle = false;
    for (const livekit::SignalRequest& r : _server->received(livekit::SignalRequest::kTrickle))
        publisherTrickle |= r.trickle().target() == livekit::PUBLISHER;
    QVERIFY(publisherTrickle);

    // The server's offer on the subscriber connection is answered, with candidates for that connection.
    testing::waitTask(_media->offerSubscriber());
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kAnswer).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(_media->subscriber->connectionState(), RtcPeerConnectionState::Connected,
                              20000);
    QTRY_COMPARE_WITH_TIMEOUT(_room->subscriber()->connectionState(), RtcPeerConnectionState::Connected,
                              20000);
    bool subscriberTrickle = false;
    for (const livekit::SignalRequest& r : _server->received(livekit::SignalRequest::kTrickle))
        subscriberTrickle |= r.trickle().target() == livekit::SUBSCRIBER;
    QVERIFY(subscriberTrickle);

    // Up: each channel carries its packet with topic and sender, and the kind that matches it.
    QTRY_VERIFY_WITH_TIMEOUT(_media->channel(u"_reliable"_s, _media->publisher.get()) &&
                                 _media->channel(u"_lossy"_s, _media->publisher.get()),
                             10000);
    _room->publishData("chat line", u"quorvel-call-chat"_s, true);
    _room->publishData("lossy line", u"quorvel-call-share"_s, false);
    QTRY_COMPARE_WITH_TIMEOUT(_media->packets.size(), 2, 10000);
    QStringList up;
    for (const Packet& p : std::as_const(_media->packets))
        up << u"%1 %2 %3 %4 %5"_s.arg(p.label, p.topic, QString::fromUtf8(p.payload), p.identity).arg(p.kind);
    up.sort();
    QCOMPARE(up, (QStringList{u"_lossy quorvel-call-share lossy line me 1"_s,
                              u"_reliable quorvel-call-chat chat line me 0"_s}));

    // Down, on both connections: the reliability follows the channel's label, not the packet's kind.
    const std::shared_ptr<RtcDataChannel> subReliable =
        _media->channel(u"_reliable"_s, _media->subscriber.get());
    const std::shared_ptr<RtcDataChannel> subLossy = _media->channel(u"_lossy"_s, _media->subscriber.get());
    QTRY_VERIFY_WITH_TIMEOUT(subReliable->isOpen() && subLossy->isOpen(), 10000);
    ScriptedMedia::sendPacket(*subReliable, u"guest-1"_s, u"quorvel-call-bye"_s, "bye",
                              livekit::DataPacket::LOSSY);
    ScriptedMedia::sendPacket(*subLossy, u"guest-2"_s, u"quorvel-call-share"_s, "{}",
                              livekit::DataPacket::RELIABLE);
    ScriptedMedia::sendPacket(*_media->channel(u"_reliable"_s, _media->publisher.get()), u"guest-3"_s,
                              u"quorvel-call-chat"_s, "\xff\x00 raw"_ba, livekit::DataPacket::RELIABLE);
    QTRY_COMPARE_WITH_TIMEOUT(_received.size(), 3, 10000);
    QStringList down;
    for (const Received& r : std::as_const(_received))
        down << u"%1 %2 %3 %4"_s.arg(r.sender, r.topic, QString::fromLatin1(r.payload.toHex()),
                                     r.reliable ? u"reliable"_s : u"lossy"_s);
    down.sort();
    QCOMPARE(down, (QStringList{u"guest-1 quorvel-call-bye 627965 reliable"_s,
                                u"guest-2 quorvel-call-share 7b7d lossy"_s,
                                u"guest-3 quorvel-call-chat ff0020726177 reliable"_s}));
}

void RoomTransportTest::leaveTellsTheServer()
{
    _connect();
    const std::shared_ptr<RtcPeerConnection> publisher = _room->publisher();
    QSignalSpy failed(_room.get(), &RoomTransport::failed);
    _room->leave();
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kLeave).size(), 1);
    QCOMPARE(_server->received(livekit::SignalRequest::kLeave).first().leave().reason(),
             livekit::CLIENT_INITIATED);
    QCOMPARE(publisher->connectionState(), RtcPeerConnectionState::Closed);
    QVERIFY(!_room->publisher());
    QTest::qWait(100);
    QCOMPARE(failed.size(), 0);
}

void RoomTransportTest::lostSignallingFailsTheSession()
{
    _connect();
    QSignalSpy failed(_room.get(), &RoomTransport::failed);
    _server->dropConnections();
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), u"socket-closed"_s);
    QVERIFY(!_room->publisher());
    QVERIFY(!_room->signal()->isJoined());
}

void RoomTransportTest::unansweredOfferTimesOut()
{
    _media->answerOffers = false;
    try {
        _connect(1500ms);
        QFAIL("joined without an answer");
    } catch (const MediaRoomError& e) {
        QCOMPARE(int(e.kind()), int(MediaRoomError::Kind::TimedOut));
    }
    QVERIFY(!_room->publisher());
    QVERIFY(!_room->signal()->isJoined());
}

QTEST_GUILESS_MAIN(RoomTransportTest)
#include "tst_room_transport.moc"
