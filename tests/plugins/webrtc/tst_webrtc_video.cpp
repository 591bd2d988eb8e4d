#include "audio_measure.h"
#include "gst_web_rtc.h"
#include "task_wait.h"
#include "video_frames.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using testing::FrameLog;

// One engine sending a video stream to another over 127.0.0.1.
struct VideoCall {
    std::shared_ptr<GstWebRtc> sender = std::make_shared<GstWebRtc>();
    std::shared_ptr<GstWebRtc> receiver = std::make_shared<GstWebRtc>();
    std::shared_ptr<RtcPeerConnection> out;
    std::shared_ptr<RtcPeerConnection> in;
    std::shared_ptr<MediaStream> stream;
    std::shared_ptr<VideoStreamTrack> received;

    // Streams disposed at the end besides `stream`.
    QList<std::shared_ptr<MediaStream>> more;
    // The connections' watchdog; zero for the engine's default.
    std::chrono::milliseconds stallTimeout{0};

    // The two connections, each one's candidates handed to the other.
    void connectPair()
    {
        RtcConfiguration configuration;
        configuration.localAddresses = {u"127.0.0.1"_s};
        configuration.stallTimeout = stallTimeout;
        out = testing::waitTask(sender->createPeerConnection(configuration));
        in = testing::waitTask(receiver->createPeerConnection(configuration));
        // By plain pointer: each connection holding the other would keep both alive for good.
        for (auto [from, to] : {std::pair{out.get(), in.get()}, std::pair{in.get(), out.get()}}) {
            RtcPeerConnection* target = to;
            QObject::connect(from, &RtcPeerConnection::iceCandidate, target,
                             [target](const RtcIceCandidate& candidate) { target->addCandidate(candidate); });
        }
    }

    // Sends `stream`'s video; true once the far end has its track. The sender offers, or the receiver
    // asks for video in its offer.
    bool start(std::shared_ptr<MediaStream> sent, bool receiverOffers = false)
    {
        stream = std::move(sent);
        connectPair();
        out->addTrack(stream->tracks().first(), stream);
        QObject::connect(in.get(), &RtcPeerConnection::trackAdded, in.get(),
                         [this](std::shared_ptr<MediaStreamTrack> track) {
                             received = std::dynamic_pointer_cast<VideoStreamTrack>(track);
                         });
        if (receiverOffers)
            negotiate(*in, *out, {{u"offerToReceiveVideo"_s, true}});
        else
            negotiate(*out, *in, {});
        return QTest::qWaitFor([this] { return received != nullptr; }, 30000);
    }

    // One offer and its answer; gives the offer.
    static RtcSessionDescription negotiate(RtcPeerConnection& offerer, RtcPeerConnection& answerer,
                                           const QVariantMap& options)
    {
        const RtcSessionDescription offer = testing::waitTask(offerer.createOffer(options));
        testing::waitTask(offerer.setLocalDescription(offer));
        testing::waitTask(answerer.setRemoteDescription(offer));
        const RtcSessionDescription answer = testing::waitTask(answerer.createAnswer({}));
        testing::waitTask(answerer.setLocalDescription(answer));
        testing::waitTask(offerer.setRemoteDescription(answer));
        return offer;
    }

    ~VideoCall()
    {
        if (received)
            received->setVideoSink(nullptr);
        if (out)
            out->close();
        if (in)
            in->close();
        if (stream)
            stream->dispose();
        for (const std::shared_ptr<MediaStream>& other : std::as_const(more))
            other->dispose();
    }
};

// Collects the tracks a connection receives.
QList<std::shared_ptr<MediaStreamTrack>>* collectTracks(RtcPeerConnection& connection)
{
    auto* tracks = new QList<std::shared_ptr<MediaStreamTrack>>();
    QObject::connect(&connection, &RtcPeerConnection::trackAdded, &connection,
                     [tracks](std::shared_ptr<MediaStreamTrack> track) { tracks->append(track); });
    QObject::connect(&connection, &QObject::destroyed, [tracks] { delete tracks; });
    return tracks;
}

// The media sections of a description of one kind ("audio", "video"), in order.
QStringList mediaSections(const QString& sdp, const QString& kind)
{
    QStringList found;
    const QStringList parts = sdp.split(u"\nm="_s);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts.at(i).startsWith(kind + u' '))
            found << parts.at(i);
    }
    return found;
}

std::shared_ptr<VideoStreamTrack> firstVideo(const QList<std::shared_ptr<MediaStreamTrack>>& tracks)
{
    for (const std::shared_ptr<MediaStreamTrack>& track : tracks) {
        if (auto video = std::dynamic_pointer_cast<VideoStreamTrack>(track))
            return video;
    }
    return nullptr;
}

// Bytes the connection has sent as RTP so far.
qint64 sentBytes(RtcPeerConnection& connection)
{
    qint64 bytes = 0;
    for (const RtcStatsReport& report : testing::waitTask(connection.getStats())) {
        if (report.type == "outbound-rtp"_L1)
            bytes += report.values.value(u"bytes-sent"_s).toLongLong();
    }
    return bytes;
}

} // namespace

class TstWebRtcVideo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testPictureArrivesMovingAndEndsWithItsTrack()
    {
        VideoCall call;
        // A cap below the encoder's own default, so that it shows only when it is applied.
        constexpr int kCap = 150000;
        QVERIFY(call.start(testing::waitTask(call.sender->createSyntheticVideo({{}, 640, 480, 30, kCap}))));
        QCOMPARE(call.received->kind(), u"video"_s);
        FrameLog far;
        call.received->setVideoSink(&far.sink);
        // The sender's own preview shows what it captures.
        FrameLog preview;
        auto sent = std::dynamic_pointer_cast<VideoStreamTrack>(call.stream->tracks().first());
        QVERIFY(sent);
        sent->setVideoSink(&preview.sink);

        QTRY_VERIFY_WITH_TIMEOUT(far.frames >= 15, 20000);
        QCOMPARE(far.size, QSize(640, 480));
        QTRY_VERIFY(preview.frames >= 5);
        QCOMPARE(preview.size, QSize(640, 480));
        // Opaque RGB pictures, ready to paint as they are.
        QVERIFY(far.opaque);
        QVERIFY(preview.opaque);
        // Moving colour bars: the pictures differ, and they are not black.
        QVERIFY2(far.pictures.size() >= 5, qPrintable(QString::number(far.pictures.size())));
        QVERIFY2(far.meanLuma > 60, qPrintable(QString::number(far.meanLuma)));

        // The encoder keeps to the cap. Its rate control may run a second's worth ahead within any
        // window, and packets add headers: over four seconds that is up to about 1.3 times the cap, and
        // on a starved machine (a checked build beside a busy suite) frames that arrive late come out in
        // bursts, up to about 1.9 times. Left uncapped, this picture comes out at over four times.
        const qint64 before = sentBytes(*call.out);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(4000);
        const double bitsPerSecond = double(sentBytes(*call.out) - before) * 8000.0 / double(clock.elapsed());
        QVERIFY2(bitsPerSecond > 0.2 * kCap && bitsPerSecond < 2.5 * kCap,
                 qPrintable(QString::number(bitsPerSecond)));

        // Disabled, the camera sends black.
        sent->setEnabled(false);
        QTRY_VERIFY_WITH_TIMEOUT(far.meanLuma >= 0 && far.meanLuma < 24, 5000);
        sent->setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(far.meanLuma > 60, 5000);

        // Stopped, nothing more arrives (frames under way land within the first second).
        sent->stop();
        QTest::qWait(1500);
        const int seen = far.frames;
        QTest::qWait(1500);
        QCOMPARE(far.frames, seen);
    }

    void testCamerasJoinARunningVoiceCallBothWays()
    {
        VideoCall call;
        call.connectPair();
        const AudioCaptureConstraints processingOff{false, false, false, false, {}};
        const SyntheticAudio tone{SyntheticAudio::Kind::Tone, 440.0, 0.5};
        call.stream = testing::waitTask(call.sender->createSyntheticStream(tone, processingOff));
        call.more << testing::waitTask(call.receiver->createSyntheticStream(tone, processingOff));
        call.out->addTrack(call.stream->tracks().first(), call.stream);
        call.in->addTrack(call.more.first()->tracks().first(), call.more.first());
        QList<std::shared_ptr<MediaStreamTrack>>* atSender = collectTracks(*call.out);
        QList<std::shared_ptr<MediaStreamTrack>>* atReceiver = collectTracks(*call.in);
        VideoCall::negotiate(*call.out, *call.in, {});
        QTRY_COMPARE_WITH_TIMEOUT(atReceiver->size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(atSender->size(), 1, 20000);
        QCOMPARE(atReceiver->first()->kind(), u"audio"_s);

        // One side turns its camera on and offers again; then the other does, and offers in turn.
        struct Turn {
            RtcPeerConnection* offerer;
            RtcPeerConnection* answerer;
            GstWebRtc* engine;
            QList<std::shared_ptr<MediaStreamTrack>>* farTracks;
            QSize size;
        };
        std::vector<std::unique_ptr<FrameLog>> logs;
        for (const Turn& turn :
             {Turn{call.out.get(), call.in.get(), call.sender.get(), atReceiver, {640, 480}},
              Turn{call.in.get(), call.out.get(), call.receiver.get(), atSender, {320, 240}}}) {
            const std::shared_ptr<MediaStream> camera = testing::waitTask(
                turn.engine->createSyntheticVideo({{}, turn.size.width(), turn.size.height(), 30, 500000}));
            call.more << camera;
            turn.offerer->addTrack(camera->tracks().first(), camera);
            VideoCall::negotiate(*turn.offerer, *turn.answerer, {});
            QTRY_COMPARE_WITH_TIMEOUT(turn.farTracks->size(), 2, 20000);
            auto video = std::dynamic_pointer_cast<VideoStreamTrack>(turn.farTracks->last());
            QVERIFY(video);
            logs.push_back(std::make_unique<FrameLog>());
            video->setVideoSink(&logs.back()->sink);
            QTRY_VERIFY_WITH_TIMEOUT(logs.back()->frames >= 5, 20000);
            QCOMPARE(logs.back()->size, turn.size);
        }
        // The first camera still arrives after the second negotiation.
        const int seen = logs.front()->frames;
        QTRY_VERIFY(logs.front()->frames > seen + 5);
        for (QList<std::shared_ptr<MediaStreamTrack>>* tracks : {atSender, atReceiver}) {
            if (auto video = std::dynamic_pointer_cast<VideoStreamTrack>(tracks->last()))
                video->setVideoSink(nullptr);
        }
    }

    void testATrackTakenOffTheCallStopsAndANewOneArrives_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("camera") << u"video"_s;
        QTest::newRow("microphone") << u"audio"_s;
    }

    void testATrackTakenOffTheCallStopsAndANewOneArrives()
    {
        QFETCH(QString, removed);
        using namespace std::chrono_literals;
        using testing::listen;
        using testing::toneFrequency;
        VideoCall call;
        const std::shared_ptr<PlayoutTap> heard = call.receiver->tapPlayout();
        // A short watchdog: a line the far end took off must not pass for a broken path.
        call.stallTimeout = 3s;
        call.connectPair();
        const AudioCaptureConstraints processingOff{false, false, false, false, {}};
        call.stream = testing::waitTask(call.sender->createSyntheticStream(
            SyntheticAudio{SyntheticAudio::Kind::Tone, 440.0, 0.5}, processingOff));
        const std::shared_ptr<MediaStream> camera =
            testing::waitTask(call.sender->createSyntheticVideo({{}, 320, 240, 30, 300000}));
        call.more << camera;
        const std::shared_ptr<MediaStreamTrack> microphone = call.stream->tracks().first();
        const std::shared_ptr<MediaStreamTrack> picture = camera->tracks().first();
        call.out->addTrack(microphone, call.stream);
        call.out->addTrack(picture, camera);
        QList<std::shared_ptr<MediaStreamTrack>>* arrived = collectTracks(*call.in);
        VideoCall::negotiate(*call.out, *call.in, {});
        QTRY_COMPARE_WITH_TIMEOUT(arrived->size(), 2, 30000);
        FrameLog far;
        firstVideo(*arrived)->setVideoSink(&far.sink);
        QTRY_VERIFY_WITH_TIMEOUT(far.frames >= 5, 20000);
        // Half a second at a time (on a loaded machine a window now and then holds a gap), within a time
        // limit that counts the listening too.
        const auto hears = [&heard](double hz) {
            return std::abs(toneFrequency(listen(*heard, 500)) - hz) <= 5.0;
        };
        QVERIFY(QTest::qWaitFor([&hears] { return hears(440.0); }, 30000));

        // Taken off: its line is inactive in the next offer, the other one still sends.
        const QString kept = removed == "video"_L1 ? u"audio"_s : u"video"_s;
        call.out->removeTrack(removed == "video"_L1 ? picture : microphone);
        const RtcSessionDescription offer = VideoCall::negotiate(*call.out, *call.in, {});
        QVERIFY2(mediaSections(offer.sdp, removed).value(0).contains("a=inactive"_L1), qPrintable(offer.sdp));
        QVERIFY2(mediaSections(offer.sdp, kept).value(0).contains("a=sendrecv"_L1), qPrintable(offer.sdp));

        // Nothing more of it arrives (what was under way lands within a second or so); the other
        // track keeps flowing.
        QTest::qWait(1500);
        if (removed == "video"_L1) {
            const int seen = far.frames;
            QTest::qWait(1500);
            QCOMPARE(far.frames, seen);
            QVERIFY(QTest::qWaitFor([&hears] { return hears(440.0); }, 10000));
        } else {
            const double level = testing::rms(listen(*heard, 1000));
            QVERIFY2(level < 0.01, qPrintable(QString::number(level)));
            // With no sound left to hear, the receiver stays connected past its watchdog, and the picture
            // goes on.
            const int seen = far.frames;
            QTest::qWait(4000);
            QCOMPARE(call.in->connectionState(), RtcPeerConnectionState::Connected);
            QTRY_VERIFY_WITH_TIMEOUT(far.frames > seen + 10, 10000);
        }
        QCOMPARE(arrived->size(), 2);

        // A new track of the same kind arrives on a line of its own.
        if (removed == "video"_L1) {
            const std::shared_ptr<MediaStream> next =
                testing::waitTask(call.sender->createSyntheticVideo({{}, 640, 480, 30, 300000}));
            call.more << next;
            call.out->addTrack(next->tracks().first(), next);
        } else {
            const std::shared_ptr<MediaStream> next = testing::waitTask(call.sender->createSyntheticStream(
                SyntheticAudio{SyntheticAudio::Kind::Tone, 660.0, 0.5}, processingOff));
            call.more << next;
            call.out->addTrack(next->tracks().first(), next);
        }
        const RtcSessionDescription again = VideoCall::negotiate(*call.out, *call.in, {});
        QCOMPARE(mediaSections(again.sdp, removed).size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(arrived->size(), 3, 30000);
        QCOMPARE(arrived->last()->kind(), removed);
        if (removed == "video"_L1) {
            FrameLog next;
            auto video = std::dynamic_pointer_cast<VideoStreamTrack>(arrived->last());
            video->setVideoSink(&next.sink);
            QTRY_VERIFY_WITH_TIMEOUT(next.frames >= 5, 20000);
            QCOMPARE(next.size, QSize(640, 480));
            video->setVideoSink(nullptr);
        } else {
            QVERIFY(QTest::qWaitFor([&hears] { return hears(660.0); }, 30000));
        }
        firstVideo(*arrived)->setVideoSink(nullptr);
    }

    void testScreenArrivesWithinTheAskedSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<bool>("receiverOffers");
        QTest::newRow("room defaults") << 1920 << 1080 << false << false;
        QTest::newRow("smaller than the screen, viewer offers") << 640 << 360 << true << true;
    }

    void testScreenArrivesWithinTheAskedSize()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, scaled);
        QFETCH(bool, receiverOffers);
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb"_L1)
            QSKIP("Needs an X server (scripts/test provides one)");
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size() *
                             QGuiApplication::primaryScreen()->devicePixelRatio();
        const QSize expected = scaled ? screen.scaled(width, height, Qt::KeepAspectRatio) : screen;
        QVERIFY(!scaled || expected.width() < screen.width());

        VideoCall call;
        QVERIFY(call.start(
            testing::waitTask(call.sender->getDisplayMedia(u"screen:0"_s, {{}, width, height, 15, 2500000})),
            receiverOffers));
        FrameLog far;
        call.received->setVideoSink(&far.sink);
        QTRY_VERIFY_WITH_TIMEOUT(far.frames >= 5, 20000);
        QCOMPARE(far.size, QSize(expected.width() & ~1, expected.height() & ~1));
    }

    void testUnknownSourcesFailCleanly_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("screen");
        QTest::newRow("camera path") << u"/dev/quorvel-no-such-camera"_s << QString();
        QTest::newRow("kind of source") << QString() << u"tab:1"_s;
        QTest::newRow("screen number") << QString() << u"screen:one"_s;
        QTest::newRow("no such screen") << QString() << u"screen:7"_s;
        QTest::newRow("no window") << QString() << u"window:0"_s;
    }

    void testUnknownSourcesFailCleanly()
    {
        QFETCH(QString, camera);
        QFETCH(QString, screen);
        GstWebRtc engine;
        const auto open = [&] {
            if (!camera.isEmpty())
                return engine.getUserVideo({camera, 640, 480, 30, 1000000});
            return engine.getDisplayMedia(screen, {});
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, testing::waitTask(open()));
        // The engine carries on: a capture after the failed one works.
        const std::shared_ptr<MediaStream> stream =
            testing::waitTask(engine.createSyntheticVideo({{}, 320, 240, 15, 300000}));
        QCOMPARE(stream->tracks().size(), 1);
        stream->dispose();
        // Cameras are listed by path; the generated picture is never among them.
        const QList<MediaDeviceInfo> devices = testing::waitTask(engine.enumerateDevices());
        for (const MediaDeviceInfo& device : devices) {
            if (device.kind == "videoinput"_L1)
                QVERIFY2(device.deviceId.startsWith("/dev/"_L1), qPrintable(device.deviceId));
        }
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::TstWebRtcVideo)
#include "tst_webrtc_video.moc"
