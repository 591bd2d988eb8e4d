/*
 * Runs the GstWebRtc engine against a PulseAudio server for device listing, and against a second
 * engine in the same process for calls. For a call, the candidate relay and the signal handlers
 * are connected first, then offer and answer are exchanged, and the event loop runs until the
 * connections are up. Sound is judged by what each engine's playout tap hears of a known tone, and
 * data by what the far end echoes. Streams are disposed of only after the connections are closed.
 */
#include "audio_measure.h"
#include "gst_web_rtc.h"
#include "pulse_audio.h"
#include "task_wait.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

using testing::hearTone;
using testing::listen;
using testing::rms;
using testing::toneFrequency;

namespace {

// Processing could change the level of a steady tone, and the tests compare levels to within 1 dB.
const AudioCaptureConstraints kProcessingOff{false, false, false, false, {}};

// One end of a call. Members are initialised in the order they are declared, so engine has to stay
// above tap, which is made from it; they are released in reverse, so the Side lets go of its
// engine last.
struct Side {
    std::shared_ptr<GstWebRtc> engine = std::make_shared<GstWebRtc>();
    std::shared_ptr<PlayoutTap> tap = engine->tapPlayout();
    std::shared_ptr<MediaStream> stream;
    std::shared_ptr<RtcPeerConnection> connection;
    // Keeps the channels opened by the other end alive: the echo handlers hold only raw pointers
    // and end with their channel.
    QList<std::shared_ptr<RtcDataChannel>> received;
};

} // namespace

class TstWebRtcPlugin : public QObject {
    Q_OBJECT

private:
    // Each side's candidates go to the other.
    void _relayCandidates(Side& one, Side& other)
    {
        for (auto [from, to] : {std::pair{&one, &other}, std::pair{&other, &one}}) {
            // Weakly: each connection holding the other would keep both alive for good.
            std::weak_ptr<RtcPeerConnection> target = to->connection;
            // The receiving connection is the context object, so Qt drops the link when either
            // connection is destroyed.
            connect(from->connection.get(), &RtcPeerConnection::iceCandidate, to->connection.get(),
                    [target](const RtcIceCandidate& candidate) {
                        if (auto peer = target.lock())
                            peer->addCandidate(candidate);
                    });
        }
    }

    // Two engines connected over loopback, each sending a tone of its own.
    void _connect(Side& offerer, Side& answerer, double offererTone, double answererTone,
                  QList<std::shared_ptr<RtcDataChannel>>* channels = nullptr)
    {
        // A failed check in here returns from this helper only, so callers must look at
        // QTest::currentTestFailed() before they use the connections.
        RtcConfiguration configuration;
        configuration.localAddresses = {u"127.0.0.1"_s};
        for (auto [side, tone] : {std::pair{&offerer, offererTone}, std::pair{&answerer, answererTone}}) {
            side->stream = testing::waitTask(side->engine->createSyntheticStream(
                SyntheticAudio{SyntheticAudio::Kind::Tone, tone, 0.5}, kProcessingOff));
            side->connection = testing::waitTask(side->engine->createPeerConnection(configuration));
            // Added before the offer and the answer are created, so that both descriptions already
            // cover the tracks.
            side->connection->addTrack(side->stream->tracks().first(), side->stream);
            // side is a structured binding, which a lambda may capture only since C++20; a plain
            // pointer works either way. It points at the caller's Side, which must not move while
            // the connection can still report channels.
            Side* self = side;
            connect(side->connection.get(), &RtcPeerConnection::dataChannelAdded, this,
                    [self](std::shared_ptr<RtcDataChannel> channel) {
                        // The handlers are stored in the channel's own connections, so capturing
                        // the shared pointer there would make the channel keep itself alive.
                        RtcDataChannel* raw = channel.get();
                        // The far end echoes every text.
                        connect(raw, &RtcDataChannel::textReceived, raw,
                                [raw](const QString& text) { raw->send(text); });
                        connect(raw, &RtcDataChannel::binaryReceived, raw,
                                [raw](const QByteArray& data) { raw->sendBinary(data); });
                        self->received << channel;
                    });
        }
        // Created before the offer, so that the first negotiation already includes the data
        // transport and no second one is needed.
        if (channels) {
            *channels << offerer.connection->createDataChannel(u"reliable"_s, RtcDataChannelInit{});
            *channels << offerer.connection->createDataChannel(u"lossy"_s, RtcDataChannelInit{false, 0});
        }
        // Has to come before the first setLocalDescription(), which starts the gathering of
        // candidates: a candidate signalled with nothing connected would be lost.
        _relayCandidates(offerer, answerer);
        const QVariantMap options{{u"offerToReceiveAudio"_s, true}};
        const RtcSessionDescription offer = testing::waitTask(offerer.connection->createOffer(options));
        QCOMPARE(offer.type, u"offer"_s);
        // Each description is set as local where it was made and as remote at the other end, offer
        // first: an answer can only be created once the offer has been applied.
        testing::waitTask(offerer.connection->setLocalDescription(offer));
        testing::waitTask(answerer.connection->setRemoteDescription(offer));
        const RtcSessionDescription answer = testing::waitTask(answerer.connection->createAnswer({}));
        QCOMPARE(answer.type, u"answer"_s);
        testing::waitTask(answerer.connection->setLocalDescription(answer));
        testing::waitTask(offerer.connection->setRemoteDescription(answer));
        // The waiting macros run the event loop, so candidates and state changes are still
        // delivered meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(offerer.connection->connectionState(), RtcPeerConnectionState::Connected,
                                  20000);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.connection->connectionState(), RtcPeerConnectionState::Connected,
                                  20000);
    }

private Q_SLOTS:
    void devicesFromTheSoundServer()
    {
        if (!testing::hasSoundServer())
            QSKIP("No PulseAudio server in this session (scripts/test starts one)");
        testing::PulseModules modules;
        // Each pass makes a silent output and a microphone fed by its monitor:
        // quorvel_usb_mic_sink.monitor becomes the source quorvel_usb_mic. The backslash in the
        // second label escapes the space for the module's argument parser; the label is expected
        // back without it.
        for (const auto& [name, label] : {std::pair{u"quorvel_stereo_mix"_s, u"Stereo Mix"_s},
                                          std::pair{u"quorvel_usb_mic"_s, u"USB\\ Microphone"_s}}) {
            QVERIFY(modules.load(u"module-null-sink"_s, {u"sink_name="_s + name + u"_sink"_s}));
            QVERIFY(modules.load(u"module-remap-source"_s,
                                 {u"master="_s + name + u"_sink.monitor"_s, u"source_name="_s + name,
                                  u"source_properties=\"device.description='"_s + label + u"'\""_s}));
        }

        GstWebRtc engine;
        const QList<MediaDeviceInfo> devices = testing::waitTask(engine.enumerateDevices());
        QStringList inputs, labels;
        for (const MediaDeviceInfo& device : devices) {
            if (device.kind == "audioinput"_L1) {
                inputs << device.deviceId;
                labels << device.label;
            }
        }
        // value(0) gives an empty string for an empty list, so the comparison fails with a message
        // instead of running out of range.
        QCOMPARE(inputs.value(0), u"default"_s);
        QVERIFY2(inputs.contains(u"quorvel_stereo_mix"_s) && inputs.contains(u"quorvel_usb_mic"_s),
                 qPrintable(inputs.join(u", "_s)));
        // inputs and labels are filled in step, so an index into one is valid for the other.
        QCOMPARE(labels.value(inputs.indexOf(u"quorvel_usb_mic"_s)), u"USB Microphone"_s);
        // Monitors record what is played; they are not microphones.
        for (const QString& id : std::as_const(inputs))
            QVERIFY2(!id.endsWith(".monitor"_L1), qPrintable(id));
        // An output is listed under its sink's name, which here is the source's name plus "_sink".
        QVERIFY(std::any_of(devices.cbegin(), devices.cend(), [](const MediaDeviceInfo& d) {
            return d.kind == "audiooutput"_L1 && d.deviceId == "quorvel_usb_mic_sink"_L1;
        }));
    }

    void tonesCrossBothWaysAndMuteSilences()
    {
        Side a, b;
        QList<std::shared_ptr<RtcDataChannel>> channels;
        _connect(a, b, 440.0, 660.0, &channels);
        if (QTest::currentTestFailed())
            return;

        // Decoders and jitter buffers settle first (longer on a loaded machine).
        const double atB440 = hearTone(*b.tap, 440.0, 15);
        // The two tones lie 220 Hz apart, so an engine that played back its own tone would miss
        // the 5 Hz margin by far.
        QVERIFY2(std::abs(atB440 - 440.0) <= 5.0, qPrintable(QString::number(atB440)));
        const double atA660 = hearTone(*a.tap, 660.0, 15);
        QVERIFY2(std::abs(atA660 - 660.0) <= 5.0, qPrintable(QString::number(atA660)));
        // Also the reference level for the mute checks below.
        const std::vector<float> atB = listen(*b.tap, 1000);
        // Amplitude 0.5 is an RMS of 0.354; with processing off it arrives within 1 dB.
        const double sent = 0.5 / std::sqrt(2.0);
        // Within 1 dB of 0.354 means an RMS between about 0.315 and 0.397. Silence gives an
        // infinite difference and fails too.
        QVERIFY2(std::abs(20 * std::log10(rms(atB) / sent)) <= 1.0, qPrintable(QString::number(rms(atB))));

        // Levels: the receiver hears the tone, the sender reports its source.
        const QList<RtcStatsReport> reports = testing::waitTask(b.connection->getStats());
        // No level can be -1, so a report that never turns up fails the range checks below.
        double inbound = -1, source = -1;
        for (const RtcStatsReport& report : reports) {
            // A missing value would read as 0 and could overwrite a level already found.
            if (!report.values.contains(u"audioLevel"_s))
                continue;
            if (report.type == "inbound-rtp"_L1)
                inbound = report.values.value(u"audioLevel"_s).toDouble();
            else if (report.type == "media-source"_L1)
                source = report.values.value(u"audioLevel"_s).toDouble();
        }
        // The lower bound lets through both ways of stating the level of this tone, an RMS of
        // 0.354 and a peak of 0.5.
        QVERIFY2(inbound > 0.3 && inbound <= 1.0, qPrintable(QString::number(inbound)));
        QVERIFY2(source > 0.3 && source <= 1.0, qPrintable(QString::number(source)));

        // Data channels: each text and each binary message (bytes that are no UTF-8 included) comes back
        // from the far end as it was sent, on the reliable and the lossy one.
        QTRY_COMPARE_WITH_TIMEOUT(b.received.size(), 2, 10000);
        for (const std::shared_ptr<RtcDataChannel>& channel : std::as_const(channels)) {
            // Opening takes its own handshake after the connection is up, so sending waits for it.
            QTRY_VERIFY_WITH_TIMEOUT(channel->isOpen(), 10000);
            QStringList echoed;
            connect(channel.get(), &RtcDataChannel::textReceived, this,
                    [&echoed](const QString& t) { echoed << t; });
            channel->send(u"ping "_s + channel->label());
            QTRY_COMPARE_WITH_TIMEOUT(echoed, QStringList{u"ping "_s + channel->label()}, 10000);
            // The handler writes to echoed, which ends with this pass of the loop.
            disconnect(channel.get(), &RtcDataChannel::textReceived, this, nullptr);
            QList<QByteArray> bytes;
            connect(channel.get(), &RtcDataChannel::binaryReceived, this,
                    [&bytes](const QByteArray& d) { bytes << d; });
            // The length is given because the data starts with a zero byte, where a plain C string
            // would end. The 8 bytes are 00, ff, fe, a space, the letters of "bin" and a space; ff
            // and fe never occur in UTF-8.
            const QByteArray binary = QByteArray("\x00\xff\xfe bin ", 8) + channel->label().toUtf8();
            channel->sendBinary(binary);
            QTRY_COMPARE_WITH_TIMEOUT(bytes, QList<QByteArray>{binary}, 10000);
            QCOMPARE(echoed.size(), 1);
            disconnect(channel.get(), &RtcDataChannel::binaryReceived, this, nullptr);
        }

        // Mute: the far end hears (next to) nothing within a second.
        a.stream->tracks().first()->setEnabled(false);
        // Lets the sound already encoded, on its way or buffered play out before measuring.
        QTest::qWait(1000);
        const std::vector<float> muted = listen(*b.tap, 500);
        // A hundredth of the earlier level is 40 dB down: about 0.0035 against 0.354.
        QVERIFY2(rms(muted) < 0.01 * rms(atB), qPrintable(QString::number(rms(muted))));
        a.stream->tracks().first()->setEnabled(true);
        // Enabling the track again must bring the tone back without a new negotiation; every try
        // listens afresh until the level passes half of the earlier one.
        QVERIFY(QTest::qWaitFor([&] { return rms(listen(*b.tap, 300)) > 0.5 * rms(atB); }, 3000));

        a.connection->close();
        b.connection->close();
        QCOMPARE(a.connection->connectionState(), RtcPeerConnectionState::Closed);
        a.stream->dispose();
        b.stream->dispose();
    }

    // The far end (another engine here) applies its answer and sends at once over the running transport,
    // while the answer is still on its way: what arrives before it is applied waits for it.
    void mediaSentBeforeTheAnswerIsAppliedWaitsForIt()
    {
        // a makes both offers and is the end whose answer is delayed; b is the far end, which
        // echoes texts and later sends the tone.
        Side a, b;
        RtcConfiguration configuration;
        configuration.localAddresses = {u"127.0.0.1"_s};
        a.connection = testing::waitTask(a.engine->createPeerConnection(configuration));
        b.connection = testing::waitTask(b.engine->createPeerConnection(configuration));
        _relayCandidates(a, b);
        Side* far = &b;
        connect(b.connection.get(), &RtcPeerConnection::dataChannelAdded, this,
                [far](std::shared_ptr<RtcDataChannel> channel) {
                    RtcDataChannel* raw = channel.get();
                    connect(raw, &RtcDataChannel::textReceived, raw,
                            [raw](const QString& text) { raw->send(text); });
                    far->received << channel;
                });
        // Counts the tracks that a announces, to tell the time before the answer is applied from
        // the time after it.
        int remoteTracks = 0;
        connect(a.connection.get(), &RtcPeerConnection::trackAdded, this,
                [&remoteTracks] { ++remoteTracks; });

        // First only data, as a media room's first connection carries.
        const std::shared_ptr<RtcDataChannel> channel =
            a.connection->createDataChannel(u"reliable"_s, RtcDataChannelInit{});
        // One round of offer and answer. With applyAnswer the offer asks for no audio and the
        // round is completed; without it the offer asks for audio and a is left waiting, while b
        // has already applied its own answer. The answer is returned so that the caller can apply
        // it later.
        const auto negotiate = [&](bool applyAnswer) {
            const RtcSessionDescription offer =
                testing::waitTask(a.connection->createOffer({{u"offerToReceiveAudio"_s, !applyAnswer}}));
            testing::waitTask(a.connection->setLocalDescription(offer));
            testing::waitTask(b.connection->setRemoteDescription(offer));
            const RtcSessionDescription answer = testing::waitTask(b.connection->createAnswer({}));
            testing::waitTask(b.connection->setLocalDescription(answer));
            if (applyAnswer)
                testing::waitTask(a.connection->setRemoteDescription(answer));
            return answer;
        };
        negotiate(true);
        QTRY_COMPARE_WITH_TIMEOUT(a.connection->connectionState(), RtcPeerConnectionState::Connected, 20000);

        // Then the far end's tone: its answer is applied there, and its packets go out, before ours is.
        b.stream = testing::waitTask(b.engine->createSyntheticStream(
            SyntheticAudio{SyntheticAudio::Kind::Tone, 660.0, 0.5}, kProcessingOff));
        // Added before the second round, so that the answer b creates there announces the track.
        b.connection->addTrack(b.stream->tracks().first(), b.stream);
        const RtcSessionDescription late = negotiate(false);
        // Adds up all outgoing streams; a report without the counter adds 0.
        const auto sentPackets = [&] {
            qint64 packets = 0;
            for (const RtcStatsReport& report : testing::waitTask(b.connection->getStats()))
                if (report.type == "outbound-rtp"_L1)
                    packets += report.values.value(u"packets-sent"_s).toLongLong();
            return packets;
        };
        // Makes sure the early packets really exist: at least 50 have left b before a applies the
        // answer. Without this wait the test could pass with nothing having arrived early.
        QVERIFY2(QTest::qWaitFor([&] { return sentPackets() >= 50; }, 20000),
                 qPrintable(QString::number(sentPackets())));
        // The packets sent so far must not have made a announce a track; only the answer describes
        // it.
        QCOMPARE(remoteTracks, 0);

        // Applied late, the answer finds the connection alive: the tone plays, and data still goes both ways.
        testing::waitTask(a.connection->setRemoteDescription(late));
        const double heard = hearTone(*a.tap, 660.0, 15);
        QVERIFY2(std::abs(heard - 660.0) <= 5.0, qPrintable(QString::number(heard)));
        // Exactly one: the early packets and the late answer together must not announce the track
        // twice.
        QCOMPARE(remoteTracks, 1);
        // This is the channel from the first round, so an echo shows that the second negotiation
        // left the data transport working.
        QTRY_VERIFY_WITH_TIMEOUT(channel->isOpen(), 10000);
        QStringList echoed;
        connect(channel.get(), &RtcDataChannel::textReceived, this,
                [&echoed](const QString& t) { echoed << t; });
        channel->send(u"after the answer"_s);
        QTRY_COMPARE_WITH_TIMEOUT(echoed, QStringList{u"after the answer"_s}, 10000);

        a.connection->close();
        b.connection->close();
        b.stream->dispose();
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstWebRtcPlugin)
#include "tst_webrtc_plugin.moc"
