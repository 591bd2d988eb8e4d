#include "audio_plugin.h"
#include "core/util/clock.h"
#include "features/recording/meeting_audio_recorder.h"
#include "gst_web_rtc.h"
#include "org_server/ai_recording_routes.h"
#include "org_server/test_org_server.h"
#include "pulse_audio.h"
#include "task_wait.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The frequency of a steady tone from its upward zero crossings.
double toneOf(const std::vector<float>& samples, int sampleRate)
{
    qsizetype first = -1, last = -1, crossings = 0;
    for (qsizetype i = 1; i < qsizetype(samples.size()); ++i) {
        if (samples[size_t(i) - 1] < 0 && samples[size_t(i)] >= 0) {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : double(crossings - 1) * sampleRate / double(last - first);
}

// The tone of a recording as the median of its tenths of a second: the encoder's last frame ends the
// file with a burst of noise, which would count as crossings of the tone.
double medianToneOf(const std::vector<float>& samples, int sampleRate)
{
    const size_t window = size_t(sampleRate) / 10;
    std::vector<double> tones;
    for (size_t start = 0; start + window <= samples.size(); start += window)
        tones.push_back(toneOf(
            {samples.begin() + qsizetype(start), samples.begin() + qsizetype(start + window)}, sampleRate));
    if (tones.empty())
        return 0.0;
    std::nth_element(tones.begin(), tones.begin() + qsizetype(tones.size() / 2), tones.end());
    return tones[tones.size() / 2];
}

} // namespace

// The recorder on the sound server of the test session, while the mesh captures the same microphone:
// the sound server serves both, and what the recorder uploads is the tone played into the microphone.
class TstMeetingRecordingMicrophone : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsTheMicrophoneBesideTheMesh()
    {
        if (!testing::hasSoundServer())
            QSKIP("No PulseAudio server in this session (scripts/test starts one)");
        const QString previous = testing::pactl({u"get-default-source"_s}).trimmed();
        testing::PulseModules modules;
        QVERIFY(modules.load(u"module-null-sink"_s, {u"sink_name=quorvel_meeting_room"_s}));
        QVERIFY(modules.load(u"module-remap-source"_s, {u"master=quorvel_meeting_room.monitor"_s,
                                                        u"source_name=quorvel_meeting_mic"_s}));
        QVERIFY(modules.load(u"module-sine"_s, {u"sink=quorvel_meeting_room"_s, u"frequency=440"_s}));
        // Held to real time: a sink that runs at the pace of its readers hands out the tone in bursts, and
        // the recorder then drops samples to keep up with its clock, which raises the tone it hears.
        QVERIFY(modules.keepTicking(u"quorvel_meeting_room"_s));
        testing::pactl({u"set-default-source"_s, u"quorvel_meeting_mic"_s});
        auto restore = qScopeGuard([&] {
            if (!previous.isEmpty())
                testing::pactl({u"set-default-source"_s, previous});
        });

        // The mesh holds its capture of the microphone meanwhile.
        GstWebRtc engine;
        const std::shared_ptr<MediaStream> capture = testing::waitTask(engine.getUserMedia({}));
        QVERIFY(capture);

        TestOrgServer server;
        server.setAcceptedTokens({u"t"_s});
        AiRecordingRoutes& routes = AiRecordingRoutes::install(server);
        QTemporaryDir folder;
        auto microphone = std::make_shared<GstAudioRecorder>();
        MeetingAudioRecorder recorder(u"en"_s, u"m-1"_s, server.baseUrl().toString(), u"Dana Reyes"_s,
                                      []() -> QCoro::Task<QString> { co_return u"t"_s; },
                                      {microphone, nullptr, folder.path()});
        QVERIFY(testing::waitTask(recorder.start()));
        QTest::qWait(3000);
        testing::waitTask(recorder.stopAndUpload(), std::chrono::seconds(60));
        for (const std::shared_ptr<MediaStreamTrack>& track : capture->tracks())
            track->stop();
        capture->dispose();

        QCOMPARE(routes.uploads().size(), 1);
        const AiRecordingRoutes::Upload upload = routes.uploads().first();
        for (const QString& key : {u"language"_s, u"sessionId"_s, u"speakerName"_s, u"recordedStartUtc"_s})
            QVERIFY2(!upload.query.queryItemValue(key).isEmpty(), qPrintable(key));
        QVERIFY(upload.query.queryItemValue(u"recordedStartUtc"_s, QUrl::FullyDecoded).endsWith(u'Z'));

        const QString copy = folder.filePath(u"received.m4a"_s);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(upload.bytes);
        file.close();
        QAudioDecoder decoder;
        decoder.setSource(QUrl::fromLocalFile(copy));
        QSignalSpy finished(&decoder, &QAudioDecoder::finished);
        std::vector<float> samples;
        int sampleRate = 0;
        connect(&decoder, &QAudioDecoder::bufferReady, this, [&] {
            const QAudioBuffer buffer = decoder.read();
            const QAudioFormat format = buffer.format();
            sampleRate = format.sampleRate();
            for (qsizetype frame = 0; frame < buffer.frameCount(); ++frame) {
                const char* at = buffer.constData<char>() + frame * format.bytesPerFrame();
                samples.push_back(format.normalizedSampleValue(at));
            }
        });
        decoder.start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(decoder.error(), QAudioDecoder::NoError);
        // Half a second in: the encoder's start is left out.
        QVERIFY(sampleRate > 0 && samples.size() > size_t(sampleRate));
        const std::vector<float> steady(samples.begin() + sampleRate / 2, samples.end());
        const double heard = medianToneOf(steady, sampleRate);
        QVERIFY2(std::abs(heard - 440.0) <= 5.0, qPrintable(u"heard %1 Hz"_s.arg(heard)));
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstMeetingRecordingMicrophone)
#include "tst_meeting_recording_microphone.moc"
