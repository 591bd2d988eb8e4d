/*
 * Runs the audio check screen, with its microphone test and its speaker test, on a scripted
 * recorder, player and permission answer and on a clock the test moves. The harness builds the
 * screen from these; the tests click its buttons, feed loudness readings through the recorder and
 * report the end of a sound through the player. The reaction is read from the screen's state and
 * from the named lines and buttons on show. Time limits follow the manual clock, so they can be
 * checked to the millisecond without waiting. Recordings and chime are real files in a temporary
 * folder.
 */
#include "core/errors/app_exception.h"
#include "core/l10n/l10n.h"
#include "core/platform/audio_player.h"
#include "core/platform/level_recorder.h"
#include "core/platform/permissions.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "features/audiocheck/ui/audio_check_parts.h"
#include "features/audiocheck/ui/audio_check_screen.h"
#include "support/accessibility_check.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Writes a stand-in file where a recording would go and hands out the readings a test gives it.
class ScriptedLevelRecorder : public LevelRecorder {
public:
    QStringList started;
    int stops = 0;
    bool failStart = false;

    // Nothing in here suspends, so the work is done within the call. The failure is thrown before
    // a file, path or flag is touched and reaches whoever awaits the task.
    QCoro::Task<> start(QString path, Settings settings) override
    {
        if (failStart)
            throw AppException(u"The device is busy."_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write");
        file.write("RIFF");
        started << path;
        lastSettings = settings;
        _recording = true;
        co_return;
    }
    QCoro::Task<> stop() override
    {
        ++stops;
        _recording = false;
        co_return;
    }
    bool isRecording() const override { return _recording; }
    // Emits whether or not a recording runs, which lets a test deliver a reading after the stop.
    void reading(double dbfs) { emit amplitude(dbfs); }

    Settings lastSettings;

private:
    bool _recording = false;
};

// Neither play() nor stop() emits finished(): the test decides with end() when a sound has run
// out, so the playing state can be examined for as long as needed.
class ScriptedPlayer : public AudioPlayer {
public:
    QStringList played;
    int stops = 0;

    QCoro::Task<> play(QString path) override
    {
        played << path;
        co_return;
    }
    void stop() override { ++stops; }
    void end() { emit finished(); }
};

class ScriptedPermissions : public Permissions {
public:
    PermissionStatus answer = PermissionStatus::Granted;
    int settingsOpened = 0;

    QCoro::Task<PermissionStatus> requestMicrophone() override { co_return answer; }
    QCoro::Task<bool> openAppSettings() override
    {
        ++settingsOpened;
        co_return true;
    }
};

struct CheckHarness : PageWindow {
    QTemporaryDir folder;
    ManualClock clock;
    std::shared_ptr<ScriptedLevelRecorder> recorder = std::make_shared<ScriptedLevelRecorder>();
    std::shared_ptr<ScriptedPlayer> player = std::make_shared<ScriptedPlayer>();
    std::shared_ptr<ScriptedPermissions> permissions = std::make_shared<ScriptedPermissions>();
    int microphoneSettingsOpened = 0;
    QPointer<AudioCheckScreen> screen;

    CheckHarness()
    {
        // The screen gets the address of clock, and the callback captures this, so the screen must
        // not outlive the harness.
        screen = open(new AudioCheckScreen(
            {recorder, player, permissions, &clock, folder.path(), [this]() -> QCoro::Task<bool> {
                 ++microphoneSettingsOpened;
                 co_return true;
             }}));
        showWindow({460, 900});
    }
    // Members are destroyed before the PageWindow base, so the pages are closed here, while the
    // clock and the folder still exist.
    ~CheckHarness() { closePages(); }

    // Null when nothing of that name is shown or when it is no push button. buttonText() turns
    // null into an empty string, so a comparison fails instead of dereferencing it.
    QPushButton* buttonShown(const QString& name) const { return qobject_cast<QPushButton*>(shown(name)); }
    QString buttonText(const QString& name) const
    {
        QPushButton* b = buttonShown(name);
        return b ? b->text() : QString();
    }
    bool showsLine(const QString& name) const { return shown(name) != nullptr; }
    // The same button starts and stops the test, so call this with no test running. The wait
    // covers the permission request and the recorder's start.
    void startTest()
    {
        click(u"micButton"_s);
        QTRY_VERIFY(screen->listening());
    }
};

} // namespace

class AudioCheckScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { L10n::setLanguage(AppLanguage::english); }

    void silenceShowsTheNoSoundWarningAfterItsTime()
    {
        CheckHarness h;
        h.startTest();
        QCOMPARE(h.recorder->lastSettings.sampleRate, 16000);
        QCOMPARE(h.recorder->lastSettings.channels, 1);
        QCOMPARE(h.recorder->lastSettings.readingInterval, std::chrono::milliseconds(120));
        QVERIFY(QFileInfo(h.recorder->started.first()).fileName().startsWith(u"vesk_mic_test_"_s));
        QVERIFY(h.showsLine(u"micWaiting"_s));
        QCOMPARE(h.buttonText(u"micButton"_s), u"Stop"_s);
        for (int i = 0; i < 20; ++i)
            h.recorder->reading(LevelRecorder::kSilenceDbfs);
        // The twenty silent readings must not hold the warning back. It is due at 2500 ms: absent
        // at 2499, brought by one millisecond more.
        h.clock.advance(std::chrono::milliseconds(2499));
        QVERIFY(!h.screen->noSound());
        h.clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(h.showsLine(u"micNoSound"_s));
        QVERIFY(!h.screen->heard());
        // The settings button goes to the desktop's microphone settings.
        h.click(u"openMicSettings"_s);
        QTRY_COMPARE(h.microphoneSettingsOpened, 1);
        // Any sound above the floor takes the warning away.
        h.recorder->reading(-70);
        QVERIFY(!h.showsLine(u"micNoSound"_s));
        QVERIFY(!h.screen->heard());
    }

    void aVoiceIsHeardAndTheTestStopsByItself()
    {
        CheckHarness h;
        h.startTest();
        // The expected levels fit (dbfs + 50) / 50: -20 gives 30 / 50 = 0.6, and -45 further down
        // gives 5 / 50 = 0.1.
        h.recorder->reading(-20);
        QCOMPARE(h.screen->level(), 0.6);
        QCOMPARE(h.screen->peak(), 0.6);
        QVERIFY(h.showsLine(u"micHeard"_s));
        QCOMPARE(h.shown<AudioStatusLine>(u"micHeard"_s)->text(),
                 u"Your microphone is picking up sound clearly."_s);
        // The peak decays while the level falls; heard stays.
        h.recorder->reading(-45);
        QCOMPARE(h.screen->level(), 0.1);
        // One quieter reading takes the peak to 0.6 * 0.92 = 0.552, not straight down to the new
        // level of 0.1.
        QVERIFY(std::abs(h.screen->peak() - 0.6 * 0.92) < 1e-9);
        QVERIFY(h.screen->heard());
        // No-sound never shows once something was heard.
        h.clock.advance(std::chrono::seconds(3));
        QVERIFY(!h.screen->noSound());
        // Together with the 3 s above this makes 15 s, by which time the test has to end without a
        // click and with a single stop of the recorder.
        h.clock.advance(std::chrono::seconds(12));
        QTRY_VERIFY(!h.screen->listening());
        QCOMPARE(h.recorder->stops, 1);
        QVERIFY(h.showsLine(u"micWorking"_s));
        QCOMPARE(h.screen->level(), 0.0);
        // The recording can be played back, and stopped.
        QVERIFY(h.showsLine(u"playbackSection"_s));
        h.click(u"playbackButton"_s);
        QTRY_COMPARE(h.player->played, QStringList{h.recorder->started.first()});
        QCOMPARE(h.buttonText(u"playbackButton"_s), u"Stop"_s);
        h.player->end();
        QTRY_COMPARE(h.buttonText(u"playbackButton"_s), u"Play back my recording"_s);
        // A reading after the stop changes nothing.
        h.recorder->reading(-10);
        QCOMPARE(h.screen->level(), 0.0);
    }

    // The status travels as an int and is cast back in the test. Of the two refusals, the
    // permanent one alone brings the button to the app settings.
    void refusedPermission_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("settingsButton");
        QTest::newRow("denied") << int(PermissionStatus::Denied) << false;
        QTest::newRow("denied for good") << int(PermissionStatus::PermanentlyDenied) << true;
    }

    void refusedPermission()
    {
        QFETCH(int, answer);
        QFETCH(bool, settingsButton);
        CheckHarness h;
        h.permissions->answer = PermissionStatus(answer);
        h.click(u"micButton"_s);
        QTRY_VERIFY(h.showsLine(u"micDenied"_s));
        // Permission comes before recording: after a refusal the recorder has not been started and
        // no file was written.
        QVERIFY(h.recorder->started.isEmpty());
        QVERIFY(!h.screen->listening());
        QCOMPARE(h.buttonShown(u"openAppSettings"_s) != nullptr, settingsButton);
        if (settingsButton) {
            h.click(u"openAppSettings"_s);
            QTRY_COMPARE(h.permissions->settingsOpened, 1);
        }
        // Granted the next time: the line goes.
        h.permissions->answer = PermissionStatus::Granted;
        h.startTest();
        QVERIFY(!h.showsLine(u"micDenied"_s));
    }

    void recorderFailureIsReported()
    {
        CheckHarness h;
        h.recorder->failStart = true;
        h.click(u"micButton"_s);
        // The exception's own text is appended to the message, and the button goes back to its
        // first label, so the test can be started again.
        QTRY_COMPARE(h.message(), u"Could not start the microphone test: The device is busy."_s);
        QVERIFY(!h.screen->listening());
        QCOMPARE(h.buttonText(u"micButton"_s), u"Start microphone test"_s);
    }

    void recordingsAndTheChimeAreCleanedUp()
    {
        QString first, second, tone;
        {
            CheckHarness h;
            h.startTest();
            h.click(u"micButton"_s);
            QTRY_VERIFY(!h.screen->listening());
            first = h.screen->recordingFile();
            QVERIFY(QFile::exists(first));
            // The manual clock stands still by itself. It moves 5 ms here, so the two recordings
            // start at different times, and their file names have to differ.
            h.clock.advance(std::chrono::milliseconds(5));
            h.startTest();
            second = h.screen->recordingFile();
            QVERIFY(second != first);
            // Starting a new recording deletes the one before; the last one stays until the pages
            // close.
            QVERIFY(!QFile::exists(first));
            h.click(u"speakerButton"_s);
            QTRY_VERIFY(!h.screen->toneFile().isEmpty());
            tone = h.screen->toneFile();
            QCOMPARE(tone, h.folder.path() + u"/vesk_audio_test_tone.wav"_s);
            // The exact size pins the chime's length and format: whoever changes either has to
            // change this number too.
            QCOMPARE(QFileInfo(tone).size(), 85598);
            // Only this user can read the chime.
            QCOMPARE(QFile::permissions(tone) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
            QVERIFY(QFile::exists(second));
            // The pages are closed before the block ends because QTemporaryDir removes its folder
            // on destruction: the files would then be gone whether or not the screen had deleted
            // them.
            h.closePages();
            QTRY_VERIFY(!QFile::exists(second));
            QTRY_VERIFY(!QFile::exists(tone));
            // One stop came from micButton and one from the chime, which ended the second test.
            // Closing adds none, as no recording was running.
            QCOMPARE(h.recorder->stops, 2);
        }
    }

    void speakerTestAndItsVerdict()
    {
        CheckHarness h;
        // Playing the chime while the microphone test runs stops the test first.
        h.startTest();
        h.click(u"speakerButton"_s);
        // tonePlayed() turns true while the chime is still sounding: the player has not reported
        // an end yet, so the button reads as playing and is disabled, but the question is already
        // there.
        QTRY_VERIFY(h.screen->tonePlayed());
        QVERIFY(!h.screen->listening());
        QCOMPARE(h.player->played, QStringList{h.screen->tonePath()});
        QCOMPARE(h.buttonText(u"speakerButton"_s), u"Playing…"_s);
        QVERIFY(!h.buttonShown(u"speakerButton"_s)->isEnabled());
        QVERIFY(h.showsLine(u"verdictQuestion"_s));
        h.player->end();
        QTRY_COMPARE(h.buttonText(u"speakerButton"_s), u"Play the sound again"_s);

        // Not heard: the error line and "Try again", which plays the chime again and hides the line.
        h.click(u"verdictNo"_s);
        QVERIFY(!h.showsLine(u"verdictQuestion"_s));
        QVERIFY(h.showsLine(u"speakerFailed"_s));
        h.click(u"tryAgain"_s);
        QTRY_COMPARE(h.player->played.size(), 2);
        QVERIFY(!h.showsLine(u"speakerFailed"_s));
        QVERIFY(h.showsLine(u"verdictQuestion"_s));

        // A new microphone test stops the chime: the speaker button works again without waiting for an
        // end the stopped player never reports.
        h.startTest();
        QVERIFY(!h.screen->tonePlaying());
        QVERIFY(h.buttonShown(u"speakerButton"_s)->isEnabled());

        // Heard, and the microphone heard too: all set.
        h.recorder->reading(-10);
        h.click(u"micButton"_s);
        QTRY_VERIFY(!h.screen->listening());
        // The microphone's half is done, but the all-set line also needs the speaker's verdict and
        // appears with verdictYes.
        QVERIFY(!h.showsLine(u"audioAllSet"_s));
        h.click(u"verdictYes"_s);
        QVERIFY(h.showsLine(u"speakerWorking"_s));
        QVERIFY(h.showsLine(u"audioAllSet"_s));
    }

    void playBackOfAVanishedRecording()
    {
        CheckHarness h;
        QVERIFY(!h.showsLine(u"playbackSection"_s));
        h.startTest();
        h.click(u"micButton"_s);
        QTRY_VERIFY(!h.screen->listening());
        // The file goes after the screen has offered playback, so the click itself has to notice:
        // it shows the message, and the player is not called.
        QFile::remove(h.screen->recordingFile());
        h.click(u"playbackButton"_s);
        QTRY_COMPARE(h.message(), u"Run the microphone test first, then play it back."_s);
        QVERIFY(h.player->played.isEmpty());
    }

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        const QString look = appearanceName(dark, arabic);
        {
            CheckHarness h;
            QVERIFY(h.window.grab().save(screenshotPath(u"audio_check_start_"_s + look)));
            QVERIFY(expectAccessible(&h.window));
            h.startTest();
            // By the formula above the levels are 0.76 and then 0.44, while the peak decays to
            // about 0.70, so the picture has level and peak apart.
            h.recorder->reading(-12);
            h.recorder->reading(-28);
            // Twice the meter's animation time, in real time and not on the manual clock, so the
            // bar has settled before the grab.
            QTest::qWait(2 * AudioLevelMeter::kAnimationMs);
            QVERIFY(h.window.grab().save(screenshotPath(u"audio_check_listening_"_s + look)));
            h.click(u"micButton"_s);
            QTRY_VERIFY(!h.screen->listening());
            h.click(u"speakerButton"_s);
            QTRY_VERIFY(h.screen->tonePlayed());
            h.player->end();
            h.click(u"verdictYes"_s);
            QVERIFY(h.window.grab().save(screenshotPath(u"audio_check_all_set_"_s + look)));
            QVERIFY(expectAccessible(&h.window));
        }
        {
            CheckHarness h;
            h.startTest();
            // No reading arrives at all in this run, and the warning still comes once the clock is
            // past 2500 ms.
            h.clock.advance(std::chrono::seconds(3));
            QTRY_VERIFY(h.showsLine(u"micNoSound"_s));
            QVERIFY(h.window.grab().save(screenshotPath(u"audio_check_no_sound_"_s + look)));
            QVERIFY(expectAccessible(&h.window));
        }
        AppTheme::apply(AppTheme::light());
        L10n::setLanguage(AppLanguage::english);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT parts to be defined.
QTEST_MAIN(AudioCheckScreenTest)
#include "tst_audio_check_screen.moc"
