#include "audio_plugin.h"
#include "core/l10n/l10n.h"
#include "core/util/clock.h"
#include "features/audiocheck/audio_check_tone.h"
#include "features/audiocheck/ui/audio_check_parts.h"
#include "features/audiocheck/ui/audio_check_screen.h"
#include "level_recorder_plugin.h"
#include "pulse_monitor.h"
#include "support/page_window.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The session's sound server as the check meets it, with the devices Qt Multimedia takes by default:
// a microphone that records what a sink plays (the test session's microphone hears its speaker), into
// which a 440-Hz tone goes while the microphone is tested, and the speaker the player plays on, whose
// monitor the test listens to. Both may be the same sink: the tone is taken away before anything is
// played back. Each sink is held to real time.
constexpr double kMicHz = 440;

// The audio check on the desktop's real recorder and player, on a clock the test moves.
struct SystemCheck : PageWindow {
    QTemporaryDir folder;
    ManualClock clock;
    std::shared_ptr<QtLevelRecorder> recorder = std::make_shared<QtLevelRecorder>();
    std::shared_ptr<QtAudioPlayer> player = std::make_shared<QtAudioPlayer>();
    QList<double> readings;
    QPointer<AudioCheckScreen> screen;

    SystemCheck()
    {
        QObject::connect(recorder.get(), &LevelRecorder::amplitude, recorder.get(),
                         [this](double dbfs) { readings << dbfs; });
        AudioCheckScreen::Platform platform;
        platform.recorder = recorder;
        platform.player = player;
        platform.clock = &clock;
        platform.folder = folder.path();
        platform.openMicrophoneSettings = []() -> QCoro::Task<bool> { co_return true; };
        screen = open(new AudioCheckScreen(std::move(platform)));
        showWindow({460, 900});
    }
    ~SystemCheck() { closePages(); }

    void startTest()
    {
        click(u"micButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(screen->listening(), 10000);
    }
    void stopTest()
    {
        click(u"micButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->listening(), 10000);
    }
    // What the recorder has read, and from where, for a failure message.
    QString heardSoFar() const
    {
        QStringList shown;
        for (double dbfs : readings)
            shown << QString::number(dbfs, 'f', 1);
        return QMediaDevices::defaultAudioInput().id() + u": "_s + shown.join(u' ');
    }
    // Waits for `count` more readings of the recorder.
    bool moreReadings(qsizetype count)
    {
        const qsizetype wanted = readings.size() + count;
        return QTest::qWaitFor([&] { return readings.size() >= wanted; }, 20000);
    }
};

// The sink whose monitor the source `source` records (a remapped monitor), or "".
QString sinkHeardBy(const QString& source)
{
    bool inSource = false;
    const QStringList lines = pactl({u"list"_s, u"sources"_s}).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u"Name: "_s))
            inSource = line.mid(6) == source;
        if (inSource && line.startsWith(u"device.master_device = \""_s) && line.endsWith(u".monitor\""_s))
            return line.mid(24, line.size() - 24 - 9);
    }
    return {};
}

// How many of `tones` are within 8 Hz of `hz`.
qsizetype near(const std::vector<double>& tones, double hz)
{
    return std::count_if(tones.begin(), tones.end(), [hz](double t) { return std::abs(t - hz) <= 8.0; });
}

QString listed(const std::vector<double>& tones)
{
    QStringList shown;
    for (double t : tones)
        shown << QString::number(t, 'f', 0);
    return shown.join(u' ');
}

} // namespace

// The microphone and speaker check against the session's PulseAudio server: what the recorder hears
// is what is played into the default source, what the player plays comes out of the default sink.
class AudioCheckSystemTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!hasSoundServer())
            QSKIP("No PulseAudio server in this session (scripts/test starts one)");
        _room = sinkHeardBy(QMediaDevices::defaultAudioInput().id());
        _speaker = QMediaDevices::defaultAudioOutput().id();
        if (_room.isEmpty() || _speaker.isEmpty())
            QSKIP("The default microphone does not record a sink here (scripts/test's session has one that "
                  "does)");
        _modules = std::make_unique<PulseModules>();
        QVERIFY(_modules->keepTicking(_room));
        QVERIFY(_modules->keepTicking(_speaker));
        L10n::setLanguage(AppLanguage::english);
    }

    void cleanupTestCase() { _modules.reset(); }

    void theChimeIs660ThenThe988Tone()
    {
        SystemCheck check;
        SinkMonitor speaker(_speaker);
        QVERIFY(speaker.started());
        check.click(u"speakerButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(check.screen->tonePlayed(), 10000);
        // The player says when it is done; the monitor then has the whole chime and a little after it.
        QTRY_VERIFY_WITH_TIMEOUT(!check.screen->tonePlaying(), 20000);
        std::vector<float> heard = speaker.take();
        const std::vector<float> after = speaker.listen(0.5);
        heard.insert(heard.end(), after.begin(), after.end());

        // Fifty-millisecond windows: 0.42 s of the first tone, then 0.55 s of the second. Windows across
        // the change, and those a busy machine breaks, read otherwise: two in three read either tone.
        const std::vector<double> tones = loudTones(heard, SinkMonitor::kRate);
        const qsizetype low = near(tones, 660);
        const qsizetype high = near(tones, 988);
        QVERIFY2(low >= 3 && high >= 3, qPrintable(listed(tones)));
        QVERIFY2(3 * (low + high) >= 2 * qsizetype(tones.size()), qPrintable(listed(tones)));
        const auto lastLow =
            std::find_if(tones.rbegin(), tones.rend(), [](double t) { return std::abs(t - 660) <= 8.0; });
        const auto firstHigh =
            std::find_if(tones.begin(), tones.end(), [](double t) { return std::abs(t - 988) <= 8.0; });
        QVERIFY2(std::distance(tones.begin(), lastLow.base()) <= std::distance(tones.begin(), firstHigh),
                 qPrintable(listed(tones)));
        QVERIFY(QFile::exists(check.screen->toneFile()));
    }

    void aToneIsHeardPlayedBackAndBothFilesGoOnClosing()
    {
        SystemCheck check;
        check.click(u"speakerButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!check.screen->toneFile().isEmpty() && !check.screen->tonePlaying(), 20000);
        const QString tone = check.screen->toneFile();

        auto sine = std::make_unique<PulseModules>();
        QVERIFY(sine->load(u"module-sine"_s, {u"sink="_s + _room, u"frequency=%1"_s.arg(kMicHz)}));
        check.startTest();
        QTRY_VERIFY2_WITH_TIMEOUT(check.shown(u"micHeard"_s), qPrintable(check.heardSoFar()), 20000);
        QCOMPARE(check.shown<AudioStatusLine>(u"micHeard"_s)->text(),
                 u"Your microphone is picking up sound clearly."_s);
        const auto* meter = check.shown<AudioLevelMeter>(u"levelMeter"_s);
        QVERIFY(meter);
        // The meter stands at least at the level that counts as heard, and its bar follows.
        const double heardLevel = audio_check::levelFromDbfs(-32);
        QVERIFY2(meter->level() >= heardLevel, qPrintable(QString::number(meter->level())));
        QTRY_VERIFY(meter->shownLevel() >= heardLevel);
        // Two seconds of the tone on record.
        QVERIFY(check.moreReadings(16));
        check.stopTest();
        sine.reset();
        const QString recording = check.screen->recordingFile();
        QVERIFY(QFileInfo(recording).size() > 44 + 2 * AudioCheckScreen::kRecordSampleRate);

        SinkMonitor speaker(_speaker);
        QVERIFY(speaker.started());
        check.click(u"playbackButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(check.screen->playbackPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!check.screen->playbackPlaying(), 30000);
        const std::vector<double> tones = loudTones(speaker.take(), SinkMonitor::kRate);
        // The recording is the tone, at least a second of it, in three windows of four at least (a busy
        // machine breaks the stream here and there).
        QVERIFY2(near(tones, kMicHz) >= 20, qPrintable(listed(tones)));
        QVERIFY2(4 * near(tones, kMicHz) >= 3 * qsizetype(tones.size()), qPrintable(listed(tones)));

        QVERIFY(QFile::exists(recording));
        QVERIFY(QFile::exists(tone));
        check.closePages();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(recording), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(tone), 10000);
    }

    void aSilentMicrophoneShowsTheNoSoundLine()
    {
        // No tone: the microphone hears the digital silence its sink is held to.
        SystemCheck check;
        check.startTest();
        // The recorder reads the silent source: digital silence, never above the floor.
        QVERIFY(check.moreReadings(6));
        for (double dbfs : std::as_const(check.readings))
            QVERIFY2(dbfs <= audio_check::kSilenceFloorDbfs, qPrintable(QString::number(dbfs)));
        check.clock.advance(std::chrono::milliseconds(2499));
        QVERIFY(!check.shown(u"micNoSound"_s));
        check.clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(check.shown(u"micNoSound"_s));
        QVERIFY(!check.shown(u"micHeard"_s));
        QCOMPARE(check.screen->level(), 0.0);
        check.stopTest();
    }

private:
    std::unique_ptr<PulseModules> _modules;
    QString _room;
    QString _speaker;
};

QTEST_MAIN(AudioCheckSystemTest)
#include "tst_audio_check_system.moc"
