#include "audio_measure.h"
#include "gst_web_rtc.h"
#include "node_peer.h"
#include "pulse_audio.h"
#include "task_wait.h"
#include "test_paths.h"
#include "video_frames.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <functional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel {

using testing::FrameLog;
using testing::listen;
using testing::rms;
using testing::toneFrequency;

namespace {

const QString kPeers = u"webrtc"_s; // tests/conformance/webrtc
const AudioCaptureConstraints kProcessingOff{false, false, false, false, {}};
constexpr double kTone = 440.0;
constexpr double kAmplitude = 0.5;
// A sine of amplitude 0.5 has an RMS of 0.354.
const double kSentRms = kAmplitude / std::sqrt(2.0);

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// A measurement of the peer's, for failure messages.
QByteArray json(const QJsonObject& measurement)
{
    return QJsonDocument(measurement).toJson(QJsonDocument::Compact);
}

// What a frame log has seen, for failure messages.
QByteArray seen(const FrameLog& log)
{
    return QByteArray::number(log.frames) + " frames, last " + QByteArray::number(log.size.width()) + 'x' +
           QByteArray::number(log.size.height()) + ", " + QByteArray::number(log.pictures.size()) +
           " pictures";
}

std::function<bool(const QJsonObject&)> hasTone(double frequency)
{
    return [frequency](const QJsonObject& m) {
        return std::abs(m.value(u"frequency"_s).toDouble() - frequency) <= 5.0;
    };
}

// Runs a command; false when it fails.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A network link between this process and a peer in a network namespace of its own: a veth pair, one end
// here, the other in the peer's namespace, each with an address of a small private network. Taking this
// end down cuts the link as a pulled cable would. Needs root.
class VethLink {
public:
    // Why no link can be made here; "" when one can.
    static QString unavailable()
    {
        if (geteuid() != 0)
            return u"network namespaces and veth pairs need root"_s;
        for (const QString& tool : {u"ip"_s, u"unshare"_s, u"nsenter"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool + u" is not installed"_s;
        }
        if (!run(u"unshare"_s, {u"-n"_s, u"true"_s}))
            return u"this machine does not allow new network namespaces"_s;
        return {};
    }

    explicit VethLink(qint64 peerPid)
        : _pid(QString::number(peerPid))
        , _here(u"qvflap"_s + _pid)
        , _net(u"10.213.%1."_s.arg(peerPid % 250))
    {
        const QStringList inPeer{u"-t"_s, _pid, u"-n"_s, u"ip"_s};
        _ok = run(u"ip"_s, {u"link"_s, u"add"_s, _here, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s,
                            u"qvpeer0"_s, u"netns"_s, _pid}) &&
              run(u"ip"_s, {u"addr"_s, u"add"_s, _net + u"1/30"_s, u"dev"_s, _here}) &&
              run(u"nsenter"_s,
                  inPeer + QStringList{u"addr"_s, u"add"_s, _net + u"2/30"_s, u"dev"_s, u"qvpeer0"_s}) &&
              run(u"nsenter"_s, inPeer + QStringList{u"link"_s, u"set"_s, u"qvpeer0"_s, u"up"_s}) &&
              setUp(true);
    }
    ~VethLink() { run(u"ip"_s, {u"link"_s, u"del"_s, _here}); }

    bool ok() const { return _ok; }
    bool setUp(bool up) { return run(u"ip"_s, {u"link"_s, u"set"_s, _here, up ? u"up"_s : u"down"_s}); }
    // Runs a further peer in the same namespace.
    QStringList launcher() const { return {u"nsenter"_s, u"-t"_s, _pid, u"-n"_s}; }

private:
    QString _pid;
    QString _here;
    QString _net;
    bool _ok = false;
};

// One call between our engine and the Node peer, signalled through the peer's stdin and stdout.
struct Call {
    // Without a tap, what the call receives plays on the sound server's output. The peer runs through
    // `launcher` when given; a call may share another's engine. With `peerVideo` ("<width>x<height>") the
    // peer sends a moving picture of that size too.
    explicit Call(bool weOffer, bool tapped = true, const QStringList& launcher = {},
                  std::shared_ptr<GstWebRtc> sharedEngine = nullptr, const QString& peerVideo = {})
        : engine(sharedEngine ? sharedEngine : std::make_shared<GstWebRtc>())
        , tap(tapped ? engine->tapPlayout() : nullptr)
        , peer(kPeers, testing::testPath("PEER_SCRIPT"),
               QStringList{weOffer ? u"answer"_s : u"offer"_s, QString::number(kTone),
                           QString::number(kAmplitude)} +
                   (peerVideo.isEmpty() ? QStringList{} : QStringList{peerVideo}),
               launcher)
    {
        configuration.localAddresses = {u"127.0.0.1"_s};
    }

    std::shared_ptr<GstWebRtc> engine;
    std::shared_ptr<PlayoutTap> tap;
    RtcConfiguration configuration;
    std::shared_ptr<MediaStream> stream;
    // The video we send, if any, and the peer's as it arrives.
    std::shared_ptr<MediaStream> video;
    std::shared_ptr<VideoStreamTrack> remoteVideo;
    std::shared_ptr<RtcPeerConnection> connection;
    QList<std::shared_ptr<RtcDataChannel>> channels;
    NodePeer peer;
    QList<RtcIceCandidate> earlyCandidates;
    bool remoteSet = false;

    // What the peer received over the next `ms` milliseconds: "frequency", "rms", "trackId".
    QJsonObject measureAtPeer(int ms)
    {
        const qsizetype before = peer.events(u"measured"_s).size();
        peer.send({{u"type"_s, u"measure"_s}, {u"ms"_s, ms}});
        if (!peer.waitFor(u"measured"_s, int(before) + 1, ms + 10000))
            return {};
        return peer.events(u"measured"_s).constLast();
    }

    // The video the peer has received so far: "frames", "width", "height", "pictures" (how many differ),
    // "luma" (the last frame's mean brightness).
    QJsonObject videoAtPeer()
    {
        const qsizetype before = peer.events(u"video"_s).size();
        peer.send({{u"type"_s, u"video"_s}});
        if (!peer.waitFor(u"video"_s, int(before) + 1, 10000))
            return {};
        return peer.events(u"video"_s).constLast();
    }

    // Measures at the peer until `test` holds for a measurement of `ms`, for at most `timeoutMs`; the
    // last measurement is kept in `last` for the failure message.
    bool peerHears(const std::function<bool(const QJsonObject&)>& test, int ms, int timeoutMs,
                   QJsonObject* last)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            *last = measureAtPeer(ms);
            if (test(*last))
                return true;
        } while (clock.elapsed() < timeoutMs);
        return false;
    }

    void setRemote(const QJsonObject& description)
    {
        testing::waitTask(connection->setRemoteDescription(
            {description.value(u"type"_s).toString(), description.value(u"sdp"_s).toString()}));
        remoteSet = true;
        for (const RtcIceCandidate& candidate : std::as_const(earlyCandidates))
            connection->addCandidate(candidate);
        earlyCandidates.clear();
    }

    ~Call()
    {
        if (peer.waitFor(u"ready"_s, 1, 0))
            peer.send({{u"type"_s, u"close"_s}});
        peer.waitForExit(5000);
        if (remoteVideo)
            remoteVideo->setVideoSink(nullptr);
        if (connection)
            connection->close();
        if (stream)
            stream->dispose();
        if (video)
            video->dispose();
    }
};

} // namespace

// Our engine against libwebrtc (through @roamhq/wrtc under Node) on 127.0.0.1: whatever the engine-to-engine
// tests show must hold against the implementation most peers use.
class WebRtcConformanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void callCarriesToneDataAndMute_data();
    void callCarriesToneDataAndMute();
    void inputSwitchedMidCallKeepsTheTrack();
    void echoCancellationRemovesTheFarEndFromTheCapture_data();
    void echoCancellationRemovesTheFarEndFromTheCapture();
    void linkFlaps_data();
    void linkFlaps();
    void videoBothWays_data();
    void videoBothWays();
    void screenArrivesAtItsSize();
    void mediaSentBeforeTheAnswerIsAppliedWaitsForIt_data();
    void mediaSentBeforeTheAnswerIsAppliedWaitsForIt();
    void soundItsDescriptionDoesNotNameWaitsForAName();
    void aCameraWhosePictureStartsLateIsShown();

private:
    // Relays candidates both ways and keeps the channels and the picture the connection receives.
    void _wire(Call& call);
    // Connects with `stream` (a synthetic tone when null) as what we send, and `video` besides when given.
    void _connect(Call& call, bool weOffer, std::shared_ptr<MediaStream> stream = nullptr,
                  std::shared_ptr<MediaStream> video = nullptr);
    // Connects for data only, as a media room's first connection does (we offer), receiving sound when
    // `receiving`; counts the tracks that arrive in `remoteTracks`.
    void _connectForData(Call& call, bool receiving, int* remoteTracks);
    // We offer again with `options`; the peer's answer, not applied yet ({} when none came).
    QJsonObject _offerAgain(Call& call, const QVariantMap& options);
    // How many packets the peer has sent on its track `trackId`, once at least `atLeast` or after 20 s.
    int _packetsSentOn(Call& call, const QString& trackId, int atLeast);
    // Whether our first data channel still carries a text there and back.
    bool _dataGoesBothWays(Call& call);
};

void WebRtcConformanceTest::initTestCase()
{
    QString problem;
    if (NodePeer::modulesDir(kPeers, u"@roamhq/wrtc"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
}

void WebRtcConformanceTest::_wire(Call& call)
{
    Call* self = &call;
    connect(call.connection.get(), &RtcPeerConnection::iceCandidate, this, [self](const RtcIceCandidate& c) {
        self->peer.send({{u"type"_s, u"candidate"_s},
                         {u"candidate"_s, c.candidate},
                         {u"sdpMid"_s, c.sdpMid},
                         {u"sdpMLineIndex"_s, c.sdpMLineIndex}});
    });
    connect(call.connection.get(), &RtcPeerConnection::dataChannelAdded, this,
            [self](std::shared_ptr<RtcDataChannel> channel) { self->channels << channel; });
    connect(call.connection.get(), &RtcPeerConnection::trackAdded, this,
            [self](std::shared_ptr<MediaStreamTrack> track) {
                if (auto picture = std::dynamic_pointer_cast<VideoStreamTrack>(track))
                    self->remoteVideo = picture;
            });
    call.peer.onEvent([self](const QJsonObject& event) {
        if (event.value(u"event"_s).toString() != "candidate"_L1)
            return;
        const RtcIceCandidate candidate{event.value(u"candidate"_s).toString(),
                                        event.value(u"sdpMid"_s).toString(),
                                        event.value(u"sdpMLineIndex"_s).toInt()};
        if (self->remoteSet)
            self->connection->addCandidate(candidate);
        else
            self->earlyCandidates << candidate;
    });
}

void WebRtcConformanceTest::_connect(Call& call, bool weOffer, std::shared_ptr<MediaStream> stream,
                                     std::shared_ptr<MediaStream> video)
{
    QVERIFY2(call.peer.waitFor(u"ready"_s), call.peer.transcript());
    call.stream = stream
                      ? stream
                      : testing::waitTask(call.engine->createSyntheticStream(
                            SyntheticAudio{SyntheticAudio::Kind::Tone, kTone, kAmplitude}, kProcessingOff));
    call.connection = testing::waitTask(call.engine->createPeerConnection(call.configuration));
    call.connection->addTrack(call.stream->tracks().constFirst(), call.stream);
    if (video) {
        call.video = video;
        call.connection->addTrack(video->tracks().constFirst(), video);
    }
    _wire(call);

    if (weOffer) {
        call.channels << call.connection->createDataChannel(u"reliable"_s, RtcDataChannelInit{});
        call.channels << call.connection->createDataChannel(u"lossy"_s, RtcDataChannelInit{false, 0});
        const RtcSessionDescription offer =
            testing::waitTask(call.connection->createOffer({{u"offerToReceiveAudio"_s, true}}));
        testing::waitTask(call.connection->setLocalDescription(offer));
        call.peer.send({{u"type"_s, u"offer"_s}, {u"sdp"_s, offer.sdp}});
        QVERIFY2(call.peer.waitFor(u"description"_s), call.peer.transcript());
        const QJsonObject answer = call.peer.events(u"description"_s).constFirst();
        QCOMPARE(answer.value(u"type"_s).toString(), u"answer"_s);
        call.setRemote(answer);
    } else {
        QVERIFY2(call.peer.waitFor(u"description"_s), call.peer.transcript());
        const QJsonObject offer = call.peer.events(u"description"_s).constFirst();
        QCOMPARE(offer.value(u"type"_s).toString(), u"offer"_s);
        call.setRemote(offer);
        const RtcSessionDescription answer = testing::waitTask(call.connection->createAnswer({}));
        QCOMPARE(answer.type, u"answer"_s);
        testing::waitTask(call.connection->setLocalDescription(answer));
        call.peer.send({{u"type"_s, u"answer"_s}, {u"sdp"_s, answer.sdp}});
    }
    QTRY_VERIFY2_WITH_TIMEOUT(call.connection->connectionState() == RtcPeerConnectionState::Connected,
                              call.peer.transcript(), 20000);
    QVERIFY2(call.peer.waitFor(u"track"_s), call.peer.transcript());
}

void WebRtcConformanceTest::callCarriesToneDataAndMute_data()
{
    QTest::addColumn<bool>("weOffer");
    QTest::newRow("we offer") << true;
    QTest::newRow("they offer") << false;
}

void WebRtcConformanceTest::callCarriesToneDataAndMute()
{
    QFETCH(bool, weOffer);
    Call call(weOffer);
    _connect(call, weOffer);
    if (QTest::currentTestFailed())
        return;

    // Their tone at our playout, after decoders and jitter buffers settled (longer on a loaded machine).
    const double heard = testing::hearTone(*call.tap, kTone, 15);
    QVERIFY2(std::abs(heard - kTone) <= 5.0, qPrintable(QString::number(heard)));
    const std::vector<float> ours = listen(*call.tap, 1000);
    QVERIFY2(std::abs(toneFrequency(ours) - kTone) <= 5.0, qPrintable(QString::number(toneFrequency(ours))));
    QVERIFY2(std::abs(decibels(rms(ours) / kSentRms)) <= 1.0, qPrintable(QString::number(rms(ours))));

    // Our tone at theirs, on the track we sent.
    QJsonObject theirs;
    QVERIFY2(call.peerHears(hasTone(kTone), 1000, 20000, &theirs), json(theirs));
    theirs = call.measureAtPeer(1000);
    const double theirRms = theirs.value(u"rms"_s).toDouble();
    QVERIFY2(std::abs(theirs.value(u"frequency"_s).toDouble() - kTone) <= 5.0, call.peer.transcript());
    QVERIFY2(std::abs(decibels(theirRms / kSentRms)) <= 1.0, qPrintable(QString::number(theirRms)));

    // Data channels, opened by whoever offered: every text and binary message comes back as sent.
    QTRY_COMPARE_WITH_TIMEOUT(call.channels.size(), 2, 10000);
    for (const std::shared_ptr<RtcDataChannel>& channel : std::as_const(call.channels)) {
        QTRY_VERIFY_WITH_TIMEOUT(channel->isOpen(), 10000);
        QStringList texts;
        QList<QByteArray> bytes;
        connect(channel.get(), &RtcDataChannel::textReceived, this,
                [&texts](const QString& t) { texts << t; });
        connect(channel.get(), &RtcDataChannel::binaryReceived, this,
                [&bytes](const QByteArray& d) { bytes << d; });
        const QString text = u"ping \u00e9 "_s + channel->label();
        const QByteArray binary = QByteArray("\x00\xff\xfe bin ", 8) + channel->label().toUtf8();
        channel->send(text);
        channel->sendBinary(binary);
        QTRY_COMPARE_WITH_TIMEOUT(texts, QStringList{text}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(bytes, QList<QByteArray>{binary}, 10000);
        if (channel->label() == u"reliable"_s) {
            // The largest message both ends take comes back whole; a larger one is refused, not dropped
            // on the way, and the channel carries on.
            const QByteArray largest(64 * 1024, 'L');
            channel->sendBinary(largest);
            QTRY_COMPARE_WITH_TIMEOUT(bytes.size(), 2, 10000);
            QVERIFY(bytes.last() == largest);
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, channel->sendBinary(QByteArray(64 * 1024 + 1, 'X')));
            QVERIFY(channel->isOpen());
            channel->sendBinary(binary);
            QTRY_COMPARE_WITH_TIMEOUT(bytes.size(), 3, 10000);
            QCOMPARE(bytes.last(), binary);
        }
        disconnect(channel.get(), nullptr, this, nullptr);
    }
    QStringList labels;
    for (const std::shared_ptr<RtcDataChannel>& channel : std::as_const(call.channels))
        labels << channel->label();
    labels.sort();
    QCOMPARE(labels, (QStringList{u"lossy"_s, u"reliable"_s}));

    // Mute: the far end hears (next to) nothing within a second, and the tone again after unmuting.
    call.stream->tracks().constFirst()->setEnabled(false);
    QTest::qWait(1000);
    const double muted = call.measureAtPeer(500).value(u"rms"_s).toDouble(-1);
    QVERIFY2(muted >= 0 && muted < 0.01 * theirRms, qPrintable(QString::number(muted)));
    call.stream->tracks().constFirst()->setEnabled(true);
    QJsonObject unmuted;
    QVERIFY2(
        call.peerHears([&](const QJsonObject& m) { return m.value(u"rms"_s).toDouble() > 0.5 * theirRms; },
                       300, 5000, &unmuted),
        json(unmuted));
    QVERIFY2(call.peer.events(u"error"_s).isEmpty(), call.peer.transcript());
}

void WebRtcConformanceTest::inputSwitchedMidCallKeepsTheTrack()
{
    if (!testing::hasSoundServer())
        QSKIP("No PulseAudio server in this session (scripts/test starts one)");
    // Two microphones, each hearing its own tone: a speaker (null sink) playing a sine, recorded from its
    // monitor.
    testing::PulseModules modules;
    for (const auto& [name, frequency] :
         {std::pair{u"quorvel_tone_a"_s, 330}, std::pair{u"quorvel_tone_b"_s, 660}}) {
        QVERIFY(modules.load(u"module-null-sink"_s, {u"sink_name="_s + name + u"_sink"_s, u"rate=48000"_s}));
        QVERIFY(modules.load(u"module-sine"_s,
                             {u"sink="_s + name + u"_sink"_s, u"frequency="_s + QString::number(frequency)}));
        QVERIFY(modules.load(u"module-remap-source"_s,
                             {u"master="_s + name + u"_sink.monitor"_s, u"source_name="_s + name}));
        QVERIFY(modules.keepTicking(name + u"_sink"_s));
    }

    Call call(true);
    AudioCaptureConstraints constraints = kProcessingOff;
    constraints.deviceId = u"quorvel_tone_a"_s;
    std::shared_ptr<MediaStream> microphone = testing::waitTask(call.engine->getUserMedia(constraints));
    const std::shared_ptr<MediaStreamTrack> track = microphone->tracks().constFirst();
    _connect(call, true, microphone);
    if (QTest::currentTestFailed())
        return;

    QJsonObject heard;
    QVERIFY2(call.peerHears(hasTone(330.0), 500, 20000, &heard), json(heard));
    const QString trackId = heard.value(u"trackId"_s).toString();

    testing::waitTask(call.engine->selectAudioInput(u"quorvel_tone_b"_s));
    QCOMPARE(track->deviceId(), u"quorvel_tone_b"_s);
    QVERIFY(track->enabled());
    QVERIFY2(call.peerHears(hasTone(660.0), 500, 5000, &heard), json(heard));
    // The same track: the far end was offered nothing new and still receives on the first one.
    QCOMPARE(heard.value(u"trackId"_s).toString(), trackId);
    QCOMPARE(call.peer.events(u"track"_s).size(), 1);
    QCOMPARE(call.stream->tracks().constFirst(), track);

    // And back: a switch is not a one-off.
    testing::waitTask(call.engine->selectAudioInput(u"quorvel_tone_a"_s));
    QVERIFY2(call.peerHears(hasTone(330.0), 500, 5000, &heard), json(heard));
    QCOMPARE(call.peer.events(u"track"_s).size(), 1);
}

void WebRtcConformanceTest::echoCancellationRemovesTheFarEndFromTheCapture_data()
{
    QTest::addColumn<bool>("echoCancellation");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// The far end's tone plays on a speaker whose sound the microphone records in full (a null sink and a
// source made from its monitor), the strongest echo a room can give. What goes back to the far end is
// measured there: without the echo canceller the tone returns at the level it was played.
void WebRtcConformanceTest::echoCancellationRemovesTheFarEndFromTheCapture()
{
    QFETCH(bool, echoCancellation);
    if (!testing::hasSoundServer())
        QSKIP("No PulseAudio server in this session (scripts/test starts one)");
    testing::PulseModules modules;
    QVERIFY(modules.load(u"module-null-sink"_s, {u"sink_name=quorvel_room"_s, u"rate=48000"_s}));
    QVERIFY(modules.load(u"module-remap-source"_s,
                         {u"master=quorvel_room.monitor"_s, u"source_name=quorvel_room_mic"_s}));
    QVERIFY(modules.keepTicking(u"quorvel_room"_s));

    Call call(true, false);
    testing::waitTask(call.engine->selectAudioOutput(u"quorvel_room"_s));
    AudioCaptureConstraints constraints = kProcessingOff;
    constraints.echoCancellation = echoCancellation;
    constraints.deviceId = u"quorvel_room_mic"_s;
    _connect(call, true, testing::waitTask(call.engine->getUserMedia(constraints)));
    if (QTest::currentTestFailed())
        return;

    // The far end's tone plays here before anything is measured: silence would pass for cancelled echo.
    const auto inboundLevel = [&call] {
        for (const RtcStatsReport& report : testing::waitTask(call.connection->getStats())) {
            if (report.type == "inbound-rtp"_L1 && report.values.contains(u"audioLevel"_s))
                return report.values.value(u"audioLevel"_s).toDouble();
        }
        return 0.0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(inboundLevel() > 0.3, 20000);

    // The canceller takes a second or two to learn the room; meanwhile some echo goes through.
    QTest::qWait(4000);
    QJsonObject echo;
    if (echoCancellation) {
        QVERIFY2(call.peerHears(
                     [](const QJsonObject& m) {
                         return decibels(m.value(u"rms"_s).toDouble() / kSentRms) <= -20.0;
                     },
                     1000, 10000, &echo),
                 json(echo));
        echo = call.measureAtPeer(2000);
        QVERIFY2(decibels(echo.value(u"rms"_s).toDouble() / kSentRms) <= -20.0, json(echo));
    } else {
        echo = call.measureAtPeer(2000);
        QVERIFY2(std::abs(echo.value(u"frequency"_s).toDouble() - kTone) <= 5.0, json(echo));
        QVERIFY2(std::abs(decibels(echo.value(u"rms"_s).toDouble() / kSentRms)) <= 1.0, json(echo));
    }
}

void WebRtcConformanceTest::linkFlaps_data()
{
    QTest::addColumn<int>("downMs");
    QTest::addColumn<bool>("heals");
    QTest::newRow("3 s: heals on the same connection") << 3000 << true;
    QTest::newRow("long: fails, a new connection carries both tones") << 8000 << false;
}

void WebRtcConformanceTest::linkFlaps()
{
    QFETCH(int, downMs);
    QFETCH(bool, heals);
    if (const QString reason = VethLink::unavailable(); !reason.isEmpty()) {
        // On the build machines this must run: a skip there would hide a broken recovery.
        if (qEnvironmentVariable("CI") == "true"_L1)
            QFAIL(qPrintable(reason));
        QSKIP(qPrintable(reason));
    }

    Call call(true, true, {u"unshare"_s, u"-n"_s});
    QVERIFY2(call.peer.waitFor(u"ready"_s), call.peer.transcript());
    VethLink link(call.peer.processId());
    QVERIFY(link.ok());
    // The peer reaches us only over the link; a short stall time makes the long flap fail quickly.
    call.configuration.localAddresses.clear();
    if (!heals)
        call.configuration.stallTimeout = std::chrono::milliseconds(3000);
    _connect(call, true);
    if (QTest::currentTestFailed())
        return;
    // "" when the tone arrives both ways within 20 s, else which way it did not.
    const auto bothTonesCross = [](Call& c) -> QByteArray {
        QJsonObject heard;
        if (!c.peerHears(hasTone(kTone), 1000, 20000, &heard))
            return "ours did not arrive there: " + json(heard) + '\n' + c.peer.transcript();
        double frequency = 0;
        if (!QTest::qWaitFor(
                [&] { return std::abs((frequency = toneFrequency(listen(*c.tap, 1000))) - kTone) <= 5.0; },
                20000))
            return "theirs did not arrive here: " + QByteArray::number(frequency) + " Hz";
        return {};
    };
    const QByteArray before = bothTonesCross(call);
    QVERIFY2(before.isEmpty(), before.constData());
    QSignalSpy states(call.connection.get(), &RtcPeerConnection::connectionStateChanged);

    QVERIFY(link.setUp(false));
    QElapsedTimer down;
    down.start();
    // Cut: nothing of ours arrives any more. The far end's concealment of the lost packets fades what it
    // last had out over the first moments (seen at -36 dB on a loaded machine), far below the tone.
    QTest::qWait(500);
    const QJsonObject cut = call.measureAtPeer(1000);
    QVERIFY2(cut.value(u"rms"_s).toDouble(1) < 0.03 * kSentRms, json(cut));
    if (heals) {
        QTest::qWait(std::max<qint64>(0, downMs - down.elapsed()));
        QVERIFY(link.setUp(true));
        const QByteArray healed = bothTonesCross(call);
        QVERIFY2(healed.isEmpty(), healed.constData());
        QCOMPARE(call.connection->connectionState(), RtcPeerConnectionState::Connected);
        for (const QList<QVariant>& change : std::as_const(states))
            QVERIFY(change.at(0).value<RtcPeerConnectionState>() != RtcPeerConnectionState::Failed);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(call.connection->connectionState(), RtcPeerConnectionState::Failed, downMs);
    QVERIFY(link.setUp(true));
    call.connection->close();

    // Its owner makes a new connection to the same far end (a new peer connection there too).
    Call again(true, true, link.launcher(), call.engine);
    again.configuration.localAddresses.clear();
    _connect(again, true, call.stream);
    if (QTest::currentTestFailed())
        return;
    const QByteArray renewed = bothTonesCross(again);
    QVERIFY2(renewed.isEmpty(), renewed.constData());
    again.stream = nullptr; // the first call disposes of the shared stream
}

void WebRtcConformanceTest::videoBothWays_data()
{
    QTest::addColumn<bool>("weOffer");
    QTest::newRow("we offer") << true;
    QTest::newRow("they offer") << false;
}

// A 640×480 camera each way: moving pictures arrive at their size on both sides.
void WebRtcConformanceTest::videoBothWays()
{
    QFETCH(bool, weOffer);
    FrameLog here; // outlives the call, whose track shows in it
    Call call(weOffer, true, {}, nullptr, u"640x480"_s);
    _connect(call, weOffer, nullptr,
             testing::waitTask(call.engine->createSyntheticVideo({{}, 640, 480, 30, 1000000})));
    if (QTest::currentTestFailed())
        return;

    // Theirs here: a bar sweeping over a grey field.
    QTRY_VERIFY_WITH_TIMEOUT(call.remoteVideo != nullptr, 10000);
    call.remoteVideo->setVideoSink(&here.sink);
    const auto seenHere = [&here] { return seen(here); };
    QTRY_VERIFY2_WITH_TIMEOUT(here.frames >= 15 && here.size == QSize(640, 480), seenHere(), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(here.pictures.size() >= 5, seenHere(), 10000);
    QVERIFY2(here.meanLuma > 60, qPrintable(QString::number(here.meanLuma)));

    // Ours there: moving colour bars, not black.
    QJsonObject there;
    const bool arrived = QTest::qWaitFor(
        [&] {
            there = call.videoAtPeer();
            return there.value(u"frames"_s).toInt() >= 15 && there.value(u"width"_s).toInt() == 640 &&
                   there.value(u"height"_s).toInt() == 480 && there.value(u"pictures"_s).toInt() >= 5;
        },
        20000);
    QVERIFY2(arrived, json(there));
    QVERIFY2(there.value(u"luma"_s).toDouble() > 60, json(there));
    QVERIFY2(call.peer.events(u"error"_s).isEmpty(), call.peer.transcript());
}

// Our screen (the test's X server) shared in a call arrives whole, at the screen's size.
void WebRtcConformanceTest::screenArrivesAtItsSize()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb"_L1)
        QSKIP("Needs an X server (scripts/test provides one)");
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size() *
                         QGuiApplication::primaryScreen()->devicePixelRatio();
    const QSize expected(screen.width() & ~1, screen.height() & ~1);

    Call call(true);
    _connect(call, true, nullptr,
             testing::waitTask(call.engine->getDisplayMedia(
                 u"screen:0"_s, {{}, screen.width(), screen.height(), 15, 2500000})));
    if (QTest::currentTestFailed())
        return;
    QJsonObject there;
    const bool arrived = QTest::qWaitFor(
        [&] {
            there = call.videoAtPeer();
            return there.value(u"frames"_s).toInt() >= 5 &&
                   QSize(there.value(u"width"_s).toInt(), there.value(u"height"_s).toInt()) == expected;
        },
        20000);
    QVERIFY2(arrived, json(there) + " expected " + QByteArray::number(expected.width()) + 'x' +
                          QByteArray::number(expected.height()));
}

void WebRtcConformanceTest::mediaSentBeforeTheAnswerIsAppliedWaitsForIt_data()
{
    QTest::addColumn<bool>("receiving"); // whether a line receives sound before the early stream comes
    QTest::addColumn<double>("earlyHz"); // what the early stream plays
    // A connection that carries only data so far, as a media room's first one does.
    QTest::newRow("no line receives yet") << false << kTone;
    // One that already plays a stream: webrtcbin looks for the new stream's line before it exists.
    QTest::newRow("a line receives already") << true << 660.0;
}

void WebRtcConformanceTest::_connectForData(Call& call, bool receiving, int* remoteTracks)
{
    QVERIFY2(call.peer.waitFor(u"ready"_s), call.peer.transcript());
    call.connection = testing::waitTask(call.engine->createPeerConnection(call.configuration));
    _wire(call);
    connect(call.connection.get(), &RtcPeerConnection::trackAdded, this, [remoteTracks] { ++*remoteTracks; });
    call.channels << call.connection->createDataChannel(u"reliable"_s, RtcDataChannelInit{});
    const RtcSessionDescription offer =
        testing::waitTask(call.connection->createOffer({{u"offerToReceiveAudio"_s, receiving}}));
    testing::waitTask(call.connection->setLocalDescription(offer));
    call.peer.send({{u"type"_s, u"offer"_s}, {u"sdp"_s, offer.sdp}});
    QVERIFY2(call.peer.waitFor(u"description"_s), call.peer.transcript());
    call.setRemote(call.peer.events(u"description"_s).constFirst());
    QTRY_VERIFY2_WITH_TIMEOUT(call.connection->connectionState() == RtcPeerConnectionState::Connected,
                              call.peer.transcript(), 20000);
}

QJsonObject WebRtcConformanceTest::_offerAgain(Call& call, const QVariantMap& options)
{
    const qsizetype answered = call.peer.events(u"description"_s).size();
    const RtcSessionDescription again = testing::waitTask(call.connection->createOffer(options));
    testing::waitTask(call.connection->setLocalDescription(again));
    call.peer.send({{u"type"_s, u"offer"_s}, {u"sdp"_s, again.sdp}});
    if (!call.peer.waitFor(u"description"_s, int(answered) + 1))
        return {};
    return call.peer.events(u"description"_s).constLast();
}

int WebRtcConformanceTest::_packetsSentOn(Call& call, const QString& trackId, int atLeast)
{
    int packets = 0;
    QElapsedTimer waited;
    waited.start();
    while (packets < atLeast && waited.elapsed() < 20000) {
        const qsizetype before = call.peer.events(u"sent"_s).size();
        call.peer.send({{u"type"_s, u"sent"_s}});
        if (!call.peer.waitFor(u"sent"_s, int(before) + 1))
            return packets;
        packets = call.peer.events(u"sent"_s).constLast()[u"tracks"_s][trackId].toInt();
        QTest::qWait(100);
    }
    return packets;
}

bool WebRtcConformanceTest::_dataGoesBothWays(Call& call)
{
    const std::shared_ptr<RtcDataChannel> channel = call.channels.constFirst();
    if (!QTest::qWaitFor([&channel] { return channel->isOpen(); }, 10000))
        return false;
    QStringList echoed;
    connect(channel.get(), &RtcDataChannel::textReceived, this, [&echoed](const QString& t) { echoed << t; });
    channel->send(u"still there"_s);
    const bool back = QTest::qWaitFor([&echoed] { return echoed == QStringList{u"still there"_s}; }, 10000);
    disconnect(channel.get(), &RtcDataChannel::textReceived, this, nullptr);
    return back;
}

void WebRtcConformanceTest::mediaSentBeforeTheAnswerIsAppliedWaitsForIt()
{
    QFETCH(bool, receiving);
    QFETCH(double, earlyHz);
    Call call(true);
    int remoteTracks = 0;
    _connectForData(call, receiving, &remoteTracks);
    if (QTest::currentTestFailed())
        return;
    QString earlyTrack = call.peer.events(u"ready"_s).constFirst().value(u"trackId"_s).toString();
    if (receiving) {
        const double heard = testing::hearTone(*call.tap, kTone, 15);
        QVERIFY2(std::abs(heard - kTone) <= 5.0, qPrintable(QString::number(heard)));
        // The peer's sound moves to a new track, which goes out on the next line we offer to receive.
        call.peer.send({{u"type"_s, u"tone"_s}, {u"hz"_s, earlyHz}});
        QVERIFY2(call.peer.waitFor(u"toned"_s), call.peer.transcript());
        earlyTrack = call.peer.events(u"toned"_s).constFirst().value(u"trackId"_s).toString();
    }

    // We ask for sound on a new line; the peer answers and sends on it at once, over the running
    // transport, while its answer is still on the way to us.
    const QJsonObject answer = _offerAgain(call, {{u"offerToReceiveAudio"_s, true}});
    QCOMPARE(answer.value(u"type"_s).toString(), u"answer"_s);
    const int packets = _packetsSentOn(call, earlyTrack, 50);
    QVERIFY2(packets >= 50, qPrintable(QString::number(packets)));
    // Held until then: nothing of the early stream is handed on.
    QCOMPARE(remoteTracks, receiving ? 1 : 0);

    // Applied late, the answer finds the connection alive: the early stream plays as a track of its own,
    // and data still goes both ways.
    call.setRemote(answer);
    const double heard = testing::hearTone(*call.tap, earlyHz, 15);
    QVERIFY2(std::abs(heard - earlyHz) <= 5.0, qPrintable(QString::number(heard)));
    QCOMPARE(remoteTracks, receiving ? 2 : 1);
    QVERIFY(_dataGoesBothWays(call));
    disconnect(call.connection.get(), &RtcPeerConnection::trackAdded, this, nullptr);
}

// webrtcbin finds a received stream's line through the name the far end's description gives it
// ("a=ssrc"); for an unnamed one it takes the transport's own line, here the data channels' one, and
// used to crash on it. Such a stream waits until a description names it, and the connection lives on.
void WebRtcConformanceTest::soundItsDescriptionDoesNotNameWaitsForAName()
{
    Call call(true);
    int remoteTracks = 0;
    _connectForData(call, false, &remoteTracks);
    if (QTest::currentTestFailed())
        return;
    const QString tone = call.peer.events(u"ready"_s).constFirst().value(u"trackId"_s).toString();
    QJsonObject answer = _offerAgain(call, {{u"offerToReceiveAudio"_s, true}});
    QCOMPARE(answer.value(u"type"_s).toString(), u"answer"_s);
    QString sdp = answer.value(u"sdp"_s).toString();
    QVERIFY(sdp.contains(u"a=ssrc:"_s));
    sdp.remove(QRegularExpression(u"^a=ssrc[:-][^\\n]*\\n"_s, QRegularExpression::MultilineOption));
    QVERIFY(!sdp.contains(u"a=ssrc"_s));
    answer.insert(u"sdp"_s, sdp);
    call.setRemote(answer);
    const int packets = _packetsSentOn(call, tone, 100);
    QVERIFY2(packets >= 100, qPrintable(QString::number(packets)));
    QCOMPARE(remoteTracks, 0);
    QVERIFY(_dataGoesBothWays(call));

    // Once a description names it, it plays.
    const QJsonObject named = _offerAgain(call, {{u"offerToReceiveAudio"_s, true}});
    QVERIFY2(named.value(u"sdp"_s).toString().contains(u"a=ssrc:"_s), call.peer.transcript());
    call.setRemote(named);
    const double heard = testing::hearTone(*call.tap, kTone, 15);
    QVERIFY2(std::abs(heard - kTone) <= 5.0, qPrintable(QString::number(heard)));
    QCOMPARE(remoteTracks, 1);
    QVERIFY(_dataGoesBothWays(call));
    disconnect(call.connection.get(), &RtcPeerConnection::trackAdded, this, nullptr);
}

// A camera whose picture starts a while after its line was negotiated, as a media server's forwarded
// camera does while the picture is still on its way: its stream meets the gate only then, on a
// connection whose transport line is the data channels' one, and is shown.
void WebRtcConformanceTest::aCameraWhosePictureStartsLateIsShown()
{
    constexpr int kPictureAfterMs = 6000;
    FrameLog here; // outlives the call, whose track shows in it
    Call call(true);
    int remoteTracks = 0;
    _connectForData(call, false, &remoteTracks);
    if (QTest::currentTestFailed())
        return;
    call.peer.send({{u"type"_s, u"camera"_s}, {u"size"_s, u"320x240"_s}, {u"afterMs"_s, kPictureAfterMs}});
    QVERIFY2(call.peer.waitFor(u"camera"_s), call.peer.transcript());
    const QJsonObject answer = _offerAgain(call, {{u"offerToReceiveVideo"_s, true}});
    QCOMPARE(answer.value(u"type"_s).toString(), u"answer"_s);
    call.setRemote(answer);

    QTRY_VERIFY2_WITH_TIMEOUT(call.remoteVideo != nullptr, call.peer.transcript(), kPictureAfterMs + 20000);
    call.remoteVideo->setVideoSink(&here.sink);
    const auto seenHere = [&here] { return seen(here); };
    QTRY_VERIFY2_WITH_TIMEOUT(here.frames >= 15 && here.size == QSize(320, 240), seenHere(), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(here.pictures.size() >= 5, seenHere(), 10000);
    QCOMPARE(remoteTracks, 1);
    QVERIFY(_dataGoesBothWays(call));
    QVERIFY2(call.peer.events(u"error"_s).isEmpty(), call.peer.transcript());
    disconnect(call.connection.get(), &RtcPeerConnection::trackAdded, this, nullptr);
}

} // namespace quorvel

QTEST_MAIN(quorvel::WebRtcConformanceTest)
#include "tst_webrtc_conformance.moc"
