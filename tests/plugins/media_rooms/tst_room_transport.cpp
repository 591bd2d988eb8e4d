/*
 * Tests RoomTransport end to end: real peer connections are negotiated between the transport and
 * scripted media attached to a test server. The path starts with _connect(), which joins over
 * signalling and brings up the publisher connection; data packets then travel over labelled
 * channels, and those coming down are gathered in _received through a connection made in init().
 * Other tests cover the ways a session ends and the order of overlapping offers. Most waits poll
 * with a time limit, since signalling, connection setup and packets all progress through the event
 * loop.
 */
#include "media_room_server/scripted_media.h"
#include "room_transport.h"
#include "task_wait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;
using testing::Packet;
using testing::ScriptedMedia;

namespace {

const QString kToken = u"room-token"_s;

// One packet as dataReceived delivered it. The handler in init() fills it by position, so the
// field order must match payload, topic, sender, reliable.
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
    void reliablePacketsWaitForTheirChannel();
    void leaveTellsTheServer();
    void lostSignallingFailsTheSession();
    void unansweredOfferTimesOut();
    void anOfferAskedForWhileAnotherWaitsFollowsItsAnswer();

private:
    // Joins and returns the server's join response. The time-out is the room's own join limit;
    // tests that expect success keep the roomy default.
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
    // The fixture object is shared by all test functions, so packets of an earlier one would
    // otherwise be counted again.
    _received.clear();
    connect(_room.get(), &RoomTransport::dataReceived, this,
            [this](const QByteArray& payload, const QString& topic, const QString& sender, bool reliable) {
                _received.append({payload, topic, sender, reliable});
            });
}

void RoomTransportTest::cleanup()
{
    // The room closes first, then the wait lets the scripted media finish while the server it
    // refers to is still alive. Destroying the server earlier would leave that reference dangling.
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
    // The outer limit of 60 s lies well above the 20 s default join time-out, so the room's own
    // time-out comes first.
    return testing::waitTask(_room->connect(_server->url(), kToken, options), 60s);
}

void RoomTransportTest::joinsBothConnectionsAndCarriesData()
{
    const livekit::JoinResponse join = _connect();
    QCOMPARE(join.participant().identity(), "me");
    QCOMPARE(_room->publisher()->connectionState(), RtcPeerConnectionState::Connected);
    // One offer for the join: the publisher connection is set up by the client, while the
    // subscriber connection waits for an offer from the server.
    QCOMPARE(_server->received(livekit::SignalRequest::kOffer).size(), 1);
    // Trickled candidates of both connections share one signalling stream, so the target field is
    // what shows which connection a candidate belongs to.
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
    // Two separate channels promise no order between them, so the lines are sorted before
    // comparing. The last number is the packet's kind: 0 for reliable, 1 for lossy.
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
    // The transport's side being connected does not mean the channels are open yet, and sending is
    // only tried once both are.
    QTRY_VERIFY_WITH_TIMEOUT(subReliable->isOpen() && subLossy->isOpen(), 10000);
    ScriptedMedia::sendPacket(*subReliable, u"guest-1"_s, u"quorvel-call-bye"_s, "bye",
                              livekit::DataPacket::LOSSY);
    ScriptedMedia::sendPacket(*subLossy, u"guest-2"_s, u"quorvel-call-share"_s, "{}",
                              livekit::DataPacket::RELIABLE);
    // This packet comes down on the publisher connection, so the transport has to listen on its
    // own channels too. Its payload is not valid UTF-8 and holds a zero byte, which would expose
    // any detour through text or a C string.
    ScriptedMedia::sendPacket(*_media->channel(u"_reliable"_s, _media->publisher.get()), u"guest-3"_s,
                              u"quorvel-call-chat"_s, "\xff\x00 raw"_ba, livekit::DataPacket::RELIABLE);
    QTRY_COMPARE_WITH_TIMEOUT(_received.size(), 3, 10000);
    // Hex keeps arbitrary bytes comparable: "bye" becomes 627965, and the raw payload becomes
    // ff0020726177, all six bytes of it.
    QStringList down;
    for (const Received& r : std::as_const(_received))
        down << u"%1 %2 %3 %4"_s.arg(r.sender, r.topic, QString::fromLatin1(r.payload.toHex()),
                                     r.reliable ? u"reliable"_s : u"lossy"_s);
    down.sort();
    QCOMPARE(down, (QStringList{u"guest-1 quorvel-call-bye 627965 reliable"_s,
                                u"guest-2 quorvel-call-share 7b7d lossy"_s,
                                u"guest-3 quorvel-call-chat ff0020726177 reliable"_s}));
}

// A chat line or a mute request sent while the join is still opening the channels is not lost: the
// reliable ones go out in order once their channel opens; a lossy one is refused.
void RoomTransportTest::reliablePacketsWaitForTheirChannel()
{
    RoomConnectOptions options;
    options.localAddresses = {u"127.0.0.1"_s};
    // The task starts running at the call and is awaited only further down, which leaves room to
    // publish in the middle of the join.
    QCoro::Task<livekit::JoinResponse> connecting = _room->connect(_server->url(), kToken, options);
    QElapsedTimer waited;
    waited.start();
    // Short steps of at most 5 ms let the test act soon after the publisher appears, before its
    // channels have opened. The refusal of the lossy packet below depends on hitting that window.
    while (!_room->publisher() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QVERIFY(_room->publisher());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             _room->publishData("pointer", u"quorvel-call-share"_s, false));
    _room->publishData("first", u"quorvel-call-chat"_s, true);
    _room->publishData("second", u"quorvel-call-share"_s, true);
    testing::waitTask(std::move(connecting), 60s);
    QTRY_COMPARE_WITH_TIMEOUT(_media->packets.size(), 2, 10000);
    // Not sorted here, because the order of arrival is the point: both packets share one ordered
    // channel.
    QCOMPARE(_media->packets[0].payload, "first"_ba);
    QCOMPARE(_media->packets[1].payload, "second"_ba);
    // The second packet uses a topic that travels lossy elsewhere in these tests; the reliable
    // flag alone picks the channel.
    QCOMPARE(_media->packets[1].label, u"_reliable"_s);
}

void RoomTransportTest::leaveTellsTheServer()
{
    _connect();
    // Held here because the room gives up its pointer on leaving, and the closed state could not
    // be read afterwards.
    const std::shared_ptr<RtcPeerConnection> publisher = _room->publisher();
    QSignalSpy failed(_room.get(), &RoomTransport::failed);
    _room->leave();
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kLeave).size(), 1);
    QCOMPARE(_server->received(livekit::SignalRequest::kLeave).first().leave().reason(),
             livekit::CLIENT_INITIATED);
    QCOMPARE(publisher->connectionState(), RtcPeerConnectionState::Closed);
    QVERIFY(!_room->publisher());
    // Gives a late failure time to appear: a departure the client asked for must not be reported
    // as one.
    QTest::qWait(100);
    QCOMPARE(failed.size(), 0);
}

void RoomTransportTest::lostSignallingFailsTheSession()
{
    _connect();
    QSignalSpy failed(_room.get(), &RoomTransport::failed);
    _server->dropConnections();
    QTRY_COMPARE(failed.size(), 1);
    // The reason is the same word that SignalClient reports through lost when its socket drops.
    QCOMPARE(failed.first().first().toString(), u"socket-closed"_s);
    QVERIFY(!_room->publisher());
    QVERIFY(!_room->signal()->isJoined());
}

void RoomTransportTest::unansweredOfferTimesOut()
{
    // The server still answers the signalling join; only the publisher's offer stays unanswered.
    // The join time-out therefore has to cover the negotiation as well.
    _media->answerOffers = false;
    try {
        _connect(1500ms);
        QFAIL("joined without an answer");
    } catch (const MediaRoomError& e) {
        // Compared as integers so that a mismatch prints both values.
        QCOMPARE(int(e.kind()), int(MediaRoomError::Kind::TimedOut));
    }
    // A failed join must leave nothing half open: neither a publisher nor a joined signalling
    // client.
    QVERIFY(!_room->publisher());
    QVERIFY(!_room->signal()->isJoined());
}

// Two tracks added one straight after the other, each negotiated at once (as a call turns on the
// microphone and then the camera): the second offer goes out only once the first one's answer is
// applied, so that answer still fits, the connection does not fail, and the last offer has both lines.
void RoomTransportTest::anOfferAskedForWhileAnotherWaitsFollowsItsAnswer()
{
    _connect();
    QSignalSpy failed(_room.get(), &RoomTransport::failed);
    // The client sends a line's media only once the answer that takes it is applied: tracks arriving at
    // the server show that both answers were.
    int arrived = 0;
    // This is the server's end of the publisher connection, where the client's tracks come in.
    connect(_media->publisher.get(), &RtcPeerConnection::trackAdded, this, [&arrived] { ++arrived; });
    const AudioCaptureConstraints off{false, false, false, false, {}};
    QList<std::shared_ptr<MediaStream>> streams;
    for (const double hz : {440.0, 660.0})
        streams << testing::waitTask(
            _engine->createSyntheticStream(SyntheticAudio{SyntheticAudio::Kind::Tone, hz, 0.5}, off));
    // The loop does not check for the first track's answer before it adds the second track; that
    // overlap is what the test is about.
    for (const std::shared_ptr<MediaStream>& stream : std::as_const(streams)) {
        _room->publisher()->addTrack(stream->tracks().constFirst(), stream);
        testing::waitTask(_room->negotiate());
    }
    // The join's offer, the first track's, then (after its answer) one with both.
    QTRY_COMPARE_WITH_TIMEOUT(_server->received(livekit::SignalRequest::kOffer).size(), 3, 20000);
    const QString last =
        QString::fromStdString(_server->received(livekit::SignalRequest::kOffer).last().offer().sdp());
    // Each track sent takes its own audio line, so the final offer must contain two. An offer made
    // from an outdated state would have only one.
    QCOMPARE(last.count(u"m=audio"_s), 2);
    QTRY_COMPARE_WITH_TIMEOUT(arrived, 2, 20000);
    // The message reads the spy only when it has an entry, since the macro may evaluate its
    // message even when the check holds.
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
    QCOMPARE(_room->publisher()->connectionState(), RtcPeerConnectionState::Connected);
    for (const std::shared_ptr<MediaStream>& stream : std::as_const(streams))
        stream->dispose();
}

QTEST_GUILESS_MAIN(RoomTransportTest)
#include "tst_room_transport.moc"
