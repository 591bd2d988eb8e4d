#include "audio_plugin.h"
#include "core/diag/diag_log.h"
#include "core/platform/platform_registry.h"
#include "core/util/app_assets.h"
#include "features/calls/call_ringtone.h"
#include "support/pulse_audio.h"
#include "test_paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Records what each player is asked to do; can be told to refuse playing.
class RecordingPlayer : public AudioPlayer {
public:
    QStringList log;
    bool refuse = false;
    QCoro::Task<> play(QString) override { co_return; }
    void stop() override {}
    QCoro::Task<> playOn(QString playerId, QString path, Playback playback) override
    {
        if (refuse)
            throw std::runtime_error("no output device");
        log << u"play %1 %2 loop=%3 volume=%4"_s.arg(playerId, QFileInfo(path).fileName())
                   .arg(playback.loop)
                   .arg(playback.volume);
        co_return;
    }
    void stopOn(QString playerId) override { log << u"stop "_s + playerId; }
};

const QString kRingtone = u"play quorvel_call_ringtone ringtone.wav loop=1 volume=1"_s;
const QString kRingback = u"play quorvel_call_ringback ringtone.wav loop=1 volume=0.6"_s;

// The loudest 100 ms of what the default sink plays in the next `ms` milliseconds, as RMS of full scale.
double loudestAtTheSink(int ms)
{
    const QString sink = pactl({u"get-default-sink"_s});
    if (sink.isEmpty())
        return -1;
    QProcess parec;
    parec.start(u"parec"_s, {u"--device="_s + sink + u".monitor"_s, u"--format=s16le"_s, u"--rate=16000"_s,
                             u"--channels=1"_s, u"--raw"_s, u"--latency-msec=20"_s});
    if (!parec.waitForStarted(5000))
        return -1;
    QTest::qWait(ms);
    parec.terminate();
    parec.waitForFinished(3000);
    const QByteArray bytes = parec.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    const qsizetype window = 1600;
    double loudest = 0;
    for (qsizetype start = 0; start + window <= count; start += window / 4) {
        double sum = 0;
        for (qsizetype i = start; i < start + window; ++i)
            sum += double(samples[i]) * samples[i];
        loudest = std::max(loudest, std::sqrt(sum / double(window)) / 32768.0);
    }
    return loudest;
}

// Starts a sound until the sink plays it louder than `level` (a busy machine may start the media back
// end too slowly for the first try, which then fails and is logged), and returns the loudest level of
// the 3 seconds in which it was heard; 0 when it was not heard within 30 seconds.
double heardAfter(const std::function<void()>& start, double level)
{
    const QDeadlineTimer deadline(30000);
    do {
        start();
        const double heard = loudestAtTheSink(3000);
        if (heard > level)
            return heard;
    } while (!deadline.hasExpired());
    return 0;
}

} // namespace

// The two call sounds: one playback per player, both at once, one stop for both, failures logged, and
// the ringback quieter than the ringtone at the speakers.
class CallRingtoneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppAssets::setRoot(quorvel::testing::testPath("SOURCE_DIR"));
        QVERIFY(QFileInfo::exists(AppAssets::path(QString::fromLatin1(CallRingtone::kAsset))));
    }

    void cleanup()
    {
        CallRingtone::instance().stop();
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), nullptr);
    }

    void eachSoundPlaysOnceOnItsOwnPlayer()
    {
        auto player = std::make_shared<RecordingPlayer>();
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), player);
        CallRingtone& sounds = CallRingtone::instance();
        // Stopping when nothing plays does nothing.
        sounds.stop();
        QCOMPARE(player->log, QStringList());

        sounds.start();
        sounds.start();
        sounds.startRingback();
        sounds.startRingback();
        QTRY_COMPARE(player->log, QStringList({kRingtone, kRingback}));
        QVERIFY(sounds.isRinging() && sounds.isRingingBack());

        sounds.stop();
        QCOMPARE(player->log.mid(2),
                 QStringList({u"stop quorvel_call_ringtone"_s, u"stop quorvel_call_ringback"_s}));
        QVERIFY(!sounds.isRinging() && !sounds.isRingingBack());
        // The next start plays again.
        sounds.start();
        QTRY_COMPARE(player->log.last(), kRingtone);
    }

    void aSoundThatCannotPlayIsLoggedAndTriedAgain()
    {
        DiagLog::instance().clear();
        auto player = std::make_shared<RecordingPlayer>();
        player->refuse = true;
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), player);
        CallRingtone& sounds = CallRingtone::instance();
        sounds.start();
        sounds.startRingback();
        QTRY_VERIFY(!sounds.isRinging() && !sounds.isRingingBack());
        const QString log = DiagLog::instance().dump();
        QVERIFY2(log.contains("[call]  ringtone.FAIL  "_L1) && log.contains("no output device"_L1),
                 qPrintable(log));
        QVERIFY(log.contains("[call]  ringback.FAIL  "_L1));
        player->refuse = false;
        sounds.start();
        QTRY_COMPARE(player->log, QStringList{kRingtone});
        QVERIFY(sounds.isRinging());
    }

    void theRingbackIsQuieterAtTheSink()
    {
        if (!hasSoundServer())
            QSKIP("no sound server in this session");
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName),
                                         std::make_shared<QtAudioPlayer>());
        CallRingtone& sounds = CallRingtone::instance();
        // A cadence is 2.6 s: 3 s holds a whole burst wherever it starts.
        const double ringtone = heardAfter([&sounds] { sounds.start(); }, 0.05);
        QVERIFY(ringtone > 0);
        sounds.stop();
        QTRY_VERIFY_WITH_TIMEOUT(loudestAtTheSink(600) < 0.005, 10000);
        const double ringback = heardAfter([&sounds] { sounds.startRingback(); }, 0.03);
        QVERIFY(ringback > 0);
        // Both at once, and one stop ends both.
        sounds.start();
        QTest::qWait(500);
        sounds.stop();
        QTRY_VERIFY_WITH_TIMEOUT(loudestAtTheSink(600) < 0.005, 10000);
        const double ratio = ringback / ringtone;
        QVERIFY2(std::abs(ratio - 0.6) <= 0.06,
                 qPrintable(u"ringtone %1, ringback %2, ratio %3"_s.arg(ringtone).arg(ringback).arg(ratio)));
    }
};

QTEST_GUILESS_MAIN(CallRingtoneTest)
#include "tst_call_ringtone.moc"
