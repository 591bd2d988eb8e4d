/*
 * Runs the speaker and microphone check and shows its result. All widgets are built once; after
 * that the handlers change the state fields and call _render(), which derives texts and visibility
 * from them. Sound work runs in coroutines that hold a QPointer to the screen and test it after
 * waiting, because the screen may be destroyed meanwhile. One player serves the chime and the
 * playback, and recording and playing exclude each other: a microphone test stops the player
 * first, and both kinds of playing first wait for stopMicTest().
 */
#include "features/audiocheck/ui/audio_check_screen.h"

#include "core/desktop/microphone_settings.h"
#include "core/errors/app_exception.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/platform/audio_player.h"
#include "core/platform/level_recorder.h"
#include "core/platform/permissions.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/audiocheck/audio_check_tone.h"
#include "features/audiocheck/ui/audio_check_parts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

KitText* audioCheckText(const QString& text, QWidget* parent, KitText::Style style = TextStyle::body,
                        KitText::ColorFn color = KitPalette::currentMuted)
{
    return new KitText(text, style, std::move(color), parent);
}

// A null role leaves the property unset, as for the two main buttons of the page.
KitPushButton* audioCheckButton(const QString& text, const QString& name, const char* role, QWidget* parent)
{
    auto* button = new KitPushButton(text, parent);
    button->setObjectName(name);
    if (role)
        button->setProperty(AppThemeData::kRole, QString::fromLatin1(role));
    return button;
}

// An empty path means that no file was made yet. The result of the removal is ignored, so a file
// already gone is no error.
void removeCheckFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

// With an empty Platform, the other constructor looks up every dependency itself.
AudioCheckScreen::AudioCheckScreen(QWidget* parent) : AudioCheckScreen(Platform(), parent)
{
}

// The initialisers build on each other: _clock reads _platform, and both timers are created by
// _clock. Members are initialised in the order of their declaration, so the class must keep
// declaring them in this order.
AudioCheckScreen::AudioCheckScreen(Platform platform, QWidget* parent)
    : PageScaffold(L10n::t(u"Test microphone & speaker"_s), new KitScrollArea, {}, parent)
    , _platform(std::move(platform))
    , _clock(_platform.clock ? _platform.clock : &Clock::system())
    , _stopTimer(_clock->createTimer(this))
    , _noSoundTimer(_clock->createTimer(this))
{
    setObjectName(u"audioCheckScreen"_s);
    PlatformRegistry& registry = PlatformRegistry::instance();
    // Only what the caller left out is looked up. A service can still be null afterwards, so the
    // later methods check before they use one.
    if (!_platform.recorder)
        _platform.recorder = registry.get<LevelRecorder>();
    if (!_platform.player)
        _platform.player = registry.get<AudioPlayer>();
    if (!_platform.permissions)
        _platform.permissions = registry.get<Permissions>();
    if (_platform.folder.isEmpty())
        _platform.folder = QDir::tempPath();
    if (!_platform.openMicrophoneSettings)
        _platform.openMicrophoneSettings = [] { return openMicrophoneSettings(); };

    _stopTimer->setSingleShot(true);
    _noSoundTimer->setSingleShot(true);
    connect(_stopTimer, &ClockTimer::timeout, this, [this] { spawn(stopMicTest()); });
    connect(_noSoundTimer, &ClockTimer::timeout, this, [this] {
        // Only a test in which no reading rose above digital silence gets the warning. A quiet
        // microphone that delivers some signal has set _signalSeen and goes on waiting for speech.
        if (isVisible() && _listening && !_signalSeen) {
            _noSound = true;
            _render();
        }
    });
    if (_platform.player)
        connect(_platform.player.get(), &AudioPlayer::finished, this, &AudioCheckScreen::_onPlayerFinished);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AudioCheckScreen::_onApplicationState);
    // The widgets must exist before the first _render(), which uses their pointers without
    // checking them.
    _build();
    _render();
}

// Cuts the timers and signals first, so that nothing calls into a screen being torn down, then
// leaves the recorder and the files to a coroutine that does not touch the screen.
AudioCheckScreen::~AudioCheckScreen()
{
    _stopTimer->stop();
    _noSoundTimer->stop();
    disconnect(_amplitudeSubscription);
    if (_platform.player) {
        // Disconnected before stop(), so that no signal from the player can reach a slot of this
        // object during its destruction.
        disconnect(_platform.player.get(), nullptr, this, nullptr);
        _platform.player->stop();
    }
    // The recorder finishes its file in the background; both files go once it has.
    const std::shared_ptr<LevelRecorder> recorder = _platform.recorder;
    const QString recording = _recordingFile;
    const QString tone = _toneFile;
    // The values are passed as parameters, not captured: a coroutine keeps copies of its
    // parameters, while captures would die with the lambda object at the end of this statement,
    // before a suspended stop() resumes.
    spawn([](std::shared_ptr<LevelRecorder> recorder, QString recording, QString tone) -> QCoro::Task<> {
        if (recorder && recorder->isRecording()) {
            // A recorder that fails to stop must not keep the two files from being removed, so the
            // error ends here.
            try {
                co_await recorder->stop();
            } catch (...) {
            }
        }
        removeCheckFile(recording);
        removeCheckFile(tone);
    }(recorder, recording, tone));
}

QString AudioCheckScreen::tonePath() const
{
    return _platform.folder + u"/"_s + QString::fromLatin1(kToneFileName);
}

void AudioCheckScreen::_build()
{
    auto* content = new QWidget;
    content->setObjectName(u"audioCheckContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xxl);
    column->setSpacing(Space::xl);
    column->addWidget(
        audioCheckText(L10n::t(u"Check your audio works before you join a meeting. This test runs only "
                               u"on your phone — nothing is sent anywhere."_s),
                       content));

    _allSet = new QWidget(content);
    _allSet->setObjectName(u"audioAllSet"_s);
    _allSet->setAttribute(Qt::WA_StyledBackground);
    // HexArgb writes the alpha into the colour; the default form of name() would drop it and turn
    // a translucent tint solid. The id selector keeps the rule off the icon and the text inside.
    _allSet->setStyleSheet(u"#audioAllSet { background: %1; border-radius: %2px; }"_s
                               .arg(KitPalette::tint(KitPalette::success(), 0.14).name(QColor::HexArgb))
                               .arg(Radius::lg));
    auto* banner = new QHBoxLayout(_allSet);
    banner->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    const auto green = [] { return KitPalette::textTone(KitPalette::success()); };
    banner->addWidget(new AppIconView(AppIcon::checkCircle, IconSize::action, green, _allSet), 0,
                      Qt::AlignTop);
    banner->addWidget(audioCheckText(L10n::t(u"You're all set — your microphone and speaker are working."_s),
                                     _allSet, TextStyle::bodySemibold, green),
                      1);
    column->addWidget(_allSet);

    auto* speaker =
        new AudioCheckCard(SoundGlyph::speaker, L10n::t(u"1. Speaker"_s), u"speakerCard"_s, content);
    speaker->content()->addWidget(audioCheckText(
        L10n::t(u"Turn your volume up, then play the test sound. You should hear a short chime."_s),
        speaker));
    _speakerButton = audioCheckButton(L10n::t(u"Play test sound"_s), u"speakerButton"_s, nullptr, speaker);
    connect(_speakerButton, &QAbstractButton::clicked, this, [this] { spawn(playTone()); });
    speaker->content()->addWidget(_speakerButton);
    _verdictQuestion = new QWidget(speaker);
    _verdictQuestion->setObjectName(u"verdictQuestion"_s);
    auto* question = new QHBoxLayout(_verdictQuestion);
    question->setContentsMargins(0, 0, 0, 0);
    question->addWidget(audioCheckText(L10n::t(u"Did you hear the chime?"_s), _verdictQuestion,
                                       TextStyle::bodySemibold, KitPalette::currentTitle),
                        1);
    auto* yes =
        audioCheckButton(L10n::t(u"Yes, I heard it"_s), u"verdictYes"_s, "textButton", _verdictQuestion);
    auto* no = audioCheckButton(L10n::t(u"No"_s), u"verdictNo"_s, "textButton", _verdictQuestion);
    connect(yes, &QAbstractButton::clicked, this, [this] { answerVerdict(true); });
    connect(no, &QAbstractButton::clicked, this, [this] { answerVerdict(false); });
    question->addWidget(yes);
    question->addWidget(no);
    speaker->content()->addWidget(_verdictQuestion);
    _speakerWorking = new AudioStatusLine(AudioStatusLine::Kind::success, L10n::t(u"Speaker is working."_s),
                                          u"speakerWorking"_s, speaker);
    speaker->content()->addWidget(_speakerWorking);
    _speakerFailed = new AudioStatusLine(
        AudioStatusLine::Kind::error,
        L10n::t(u"Turn up the volume, make sure silent mode is off, then play the sound again."_s),
        u"speakerFailed"_s, speaker);
    speaker->content()->addWidget(_speakerFailed);
    auto* again = audioCheckButton(L10n::t(u"Try again"_s), u"tryAgain"_s, "textButton", speaker);
    connect(again, &QAbstractButton::clicked, this, &AudioCheckScreen::tryAgain);
    _tryAgain = again;
    speaker->content()->addWidget(again, 0, Qt::AlignLeading);
    column->addWidget(speaker);

    auto* mic =
        new AudioCheckCard(SoundGlyph::microphone, L10n::t(u"2. Microphone"_s), u"microphoneCard"_s, content);
    mic->content()->addWidget(
        audioCheckText(L10n::t(u"Tap start and speak a few words. The bar should move as you talk."_s), mic));
    _meter = new AudioLevelMeter(mic);
    _meter->setAccessibleName(L10n::t(u"2. Microphone"_s));
    mic->content()->addWidget(_meter);
    _micButton = audioCheckButton(L10n::t(u"Start microphone test"_s), u"micButton"_s, nullptr, mic);
    connect(_micButton, &QAbstractButton::clicked, this, &AudioCheckScreen::_toggleMic);
    mic->content()->addWidget(_micButton);
    _micHeard =
        new AudioStatusLine(AudioStatusLine::Kind::success,
                            L10n::t(u"Your microphone is picking up sound clearly."_s), u"micHeard"_s, mic);
    _micWaiting = new AudioStatusLine(AudioStatusLine::Kind::waiting, L10n::t(u"Listening… speak now."_s),
                                      u"micWaiting"_s, mic);
    _micNoSound = new AudioStatusLine(
        AudioStatusLine::Kind::error,
        L10n::t(
            u"No sound is reaching the app. Make sure the right microphone is the default device and is not "
            u"muted or in use by another app, and that microphone access is allowed."_s),
        u"micNoSound"_s, mic);
    _openMicSettingsButton =
        audioCheckButton(L10n::t(u"Open microphone settings"_s), u"openMicSettings"_s, "outlinedButton", mic);
    connect(_openMicSettingsButton, &QAbstractButton::clicked, this,
            &AudioCheckScreen::_openMicrophoneSettings);
    _micWorking = new AudioStatusLine(AudioStatusLine::Kind::success, L10n::t(u"Microphone is working."_s),
                                      u"micWorking"_s, mic);
    _micDenied = new AudioStatusLine(AudioStatusLine::Kind::error,
                                     L10n::t(u"Microphone permission is needed for voice meetings."_s),
                                     u"micDenied"_s, mic);
    _openAppSettingsButton =
        audioCheckButton(L10n::t(u"Open settings"_s), u"openAppSettings"_s, "outlinedButton", mic);
    connect(_openAppSettingsButton, &QAbstractButton::clicked, this, &AudioCheckScreen::_openAppSettings);
    // The order of this list is the order on the page, and several parts can show at once, such as
    // the waiting line above the no-sound error. The casts give the list one element type, which a
    // braced list in a range-for needs.
    for (QWidget* part : {static_cast<QWidget*>(_micHeard), static_cast<QWidget*>(_micWaiting),
                          static_cast<QWidget*>(_micNoSound), static_cast<QWidget*>(_openMicSettingsButton),
                          static_cast<QWidget*>(_micWorking), static_cast<QWidget*>(_micDenied),
                          static_cast<QWidget*>(_openAppSettingsButton)})
        mic->content()->addWidget(part);

    _playbackSection = new QWidget(mic);
    _playbackSection->setObjectName(u"playbackSection"_s);
    auto* playback = new QVBoxLayout(_playbackSection);
    playback->setContentsMargins(0, 0, 0, 0);
    playback->setSpacing(Space::md);
    auto* rule = new QFrame(_playbackSection);
    rule->setFrameShape(QFrame::HLine);
    playback->addWidget(rule);
    auto* heading = audioCheckText(L10n::t(u"3. Hear yourself (mic + speaker)"_s), _playbackSection,
                                   TextStyle::bodySemibold, KitPalette::currentTitle);
    heading->setHeading(true);
    playback->addWidget(heading);
    playback->addWidget(
        audioCheckText(L10n::t(u"Play back what you just recorded. If you can hear your own voice, "
                               u"both your microphone and speaker are good."_s),
                       _playbackSection));
    _playbackButton = audioCheckButton(L10n::t(u"Play back my recording"_s), u"playbackButton"_s,
                                       "outlinedButton", _playbackSection);
    connect(_playbackButton, &QAbstractButton::clicked, this, &AudioCheckScreen::_togglePlayback);
    playback->addWidget(_playbackButton);
    mic->content()->addWidget(_playbackSection);
    column->addWidget(mic);
    column->addStretch(1);
    // The cast relies on the constructor having passed a KitScrollArea to PageScaffold as the
    // body.
    static_cast<KitScrollArea*>(body())->setContent(content);
}

// Brings every changing widget in line with the state fields. It only reads those fields, so it
// may run after any change, and a change to a field stays unseen until it runs.
void AudioCheckScreen::_render()
{
    // _speakerVerdict has three states: unanswered, yes and no. Unanswered equals neither true nor
    // false, so the banner, the success line and the failure line all stay hidden until the user
    // answers.
    _allSet->setVisible(_speakerVerdict == true && _heard);
    _speakerButton->setText(_tonePlaying  ? L10n::t(u"Playing…"_s)
                            : _tonePlayed ? L10n::t(u"Play the sound again"_s)
                                          : L10n::t(u"Play test sound"_s));
    _speakerButton->setEnabled(!_tonePlaying);
    // Here the negation asks whether an answer is absent, not whether it was "No". Playing the
    // chime again after "Yes" therefore does not repeat the question, since only tryAgain() clears
    // the answer.
    _verdictQuestion->setVisible(_tonePlayed && !_speakerVerdict);
    _speakerWorking->setVisible(_speakerVerdict == true);
    _speakerFailed->setVisible(_speakerVerdict == false);
    _tryAgain->setVisible(_speakerVerdict == false);

    _meter->setReading(_level, _peak, _listening);
    _micButton->setText(_listening ? L10n::t(u"Stop"_s) : L10n::t(u"Start microphone test"_s));
    _micHeard->setVisible(_listening && _heard);
    _micWaiting->setVisible(_listening && !_heard);
    _micNoSound->setVisible(_listening && _noSound && !_heard);
    _openMicSettingsButton->setVisible(_listening && _noSound && !_heard);
    // _heard outlives the test, so the success line replaces the live one once listening ends. A
    // test that ends with nothing heard shows neither.
    _micWorking->setVisible(!_listening && _heard);
    _micDenied->setVisible(_permissionDenied);
    _openAppSettingsButton->setVisible(_permissionDenied && _permanentlyDenied);
    // Hidden while listening, because the file is then still being written.
    _playbackSection->setVisible(!_recordingFile.isEmpty() && !_listening);
    _playbackButton->setText(_playbackPlaying ? L10n::t(u"Stop"_s) : L10n::t(u"Play back my recording"_s));
}

void AudioCheckScreen::_snack(const QString& text)
{
    // The message host is shared and not part of this screen, so a late failure is kept from
    // appearing once the screen is hidden.
    if (isVisible())
        rootScaffoldMessengerKey.showMessage(text);
}

void AudioCheckScreen::_toggleMic()
{
    spawn(_listening ? stopMicTest() : startMicTest());
}

void AudioCheckScreen::_togglePlayback()
{
    if (_playbackPlaying)
        stopPlayback();
    else
        spawn(playBack());
}

// Asks for permission, silences the player, starts the recorder and only then resets the state of
// the test. A start that fails thus leaves the previous recording and its result in place.
QCoro::Task<> AudioCheckScreen::startMicTest()
{
    if (_listening)
        co_return;
    // Turns null when the screen is destroyed. After a co_await, self has to be tested before any
    // member is touched, since this may no longer be valid.
    QPointer<AudioCheckScreen> self(this);
    // Without a permission service the test goes ahead, and a missing right can only show as a
    // failure of the recorder. A request that throws counts as an ordinary denial.
    PermissionStatus status = PermissionStatus::Granted;
    if (_platform.permissions) {
        try {
            status = co_await _platform.permissions->requestMicrophone();
        } catch (...) {
            status = PermissionStatus::Denied;
        }
    }
    if (!self)
        co_return;
    if (status != PermissionStatus::Granted) {
        _permissionDenied = true;
        // Only a permanent denial brings up the button for the app settings; after an ordinary one
        // the user can start the test again and be asked anew.
        _permanentlyDenied = status == PermissionStatus::PermanentlyDenied;
        _render();
        co_return;
    }
    try {
        if (!_platform.recorder)
            throw AppException(L10n::t(u"No microphone is available."_s));
        if (_platform.player) {
            // The chime or a playback still running could otherwise be picked up by the microphone
            // and count as sound heard.
            _platform.player->stop();
            // The player says nothing when it is stopped: whatever played has stopped now.
            _tonePlaying = false;
            _playbackPlaying = false;
        }
        // The time in milliseconds gives each test a file of its own, so the last recording is not
        // overwritten before the new one has started.
        const QString path = _platform.folder + u"/vesk_mic_test_"_s +
                             QString::number(_clock->now().toMSecsSinceEpoch()) + u".wav"_s;
        LevelRecorder::Settings settings;
        settings.sampleRate = kRecordSampleRate;
        settings.channels = 1;
        settings.readingInterval = kReadingInterval;
        co_await _platform.recorder->start(path, settings);
        if (!self)
            co_return;
        // The old recording goes only after the new one has started. Two starts in the same
        // millisecond share a path, and without the comparison this would delete the file now
        // being recorded.
        if (!_recordingFile.isEmpty() && _recordingFile != path)
            removeCheckFile(_recordingFile);
        _recordingFile = path;
        // Drops an earlier subscription first; with two of them each reading would be handled
        // twice and the peak would decay twice as fast.
        disconnect(_amplitudeSubscription);
        _amplitudeSubscription =
            connect(_platform.recorder.get(), &LevelRecorder::amplitude, this, &AudioCheckScreen::_onReading);
        _stopTimer->stop();
        _stopTimer->start(kAutoStop);
        _noSoundTimer->stop();
        _noSoundTimer->start(kNoSoundAfter);
        _permissionDenied = false;
        _permanentlyDenied = false;
        _noSound = false;
        _signalSeen = false;
        // Set only after start() succeeded, so _listening also implies that a recorder exists,
        // which stopMicTest() relies on.
        _listening = true;
        _heard = false;
        _level = 0;
        _peak = 0;
        _render();
    } catch (...) {
        // The failure may arrive after the screen is gone, so self is tested here as well.
        if (self)
            self->_snack(L10n::f(u"Could not start the microphone test: {0}"_s,
                                 {userErrorMessage(std::current_exception())}));
    }
}

// Handles one reading of the recorder while a test runs: moves the meter, and records whether
// speech or at least some signal has come in.
void AudioCheckScreen::_onReading(double dbfs)
{
    if (!isVisible())
        return;
    _level = audio_check::levelFromDbfs(dbfs);
    // The peak jumps up with a louder reading at once and otherwise shrinks by one factor per
    // reading: after a peak of 0.8, a level of 0.3 leaves it at 0.8 × kPeakDecay.
    _peak = _level > _peak ? _level : _peak * kPeakDecay;
    // One reading of −32 dBFS or more settles it for the whole test; later silence does not take
    // it back, and only the next start does.
    if (audio_check::micHeardFromDbfs(dbfs))
        _heard = true;
    // A far lower bar than being heard: −40 dBFS gives a level of 0.2, under the 0.36 needed, yet
    // it proves that the microphone delivers and withdraws the no-sound error.
    if (dbfs > audio_check::kSilenceFloorDbfs) {
        _signalSeen = true;
        _noSound = false;
    }
    _render();
}

// Ends the test, whether called by the button, the time limit, a playback about to start or the
// application being hidden. With no test running it only clears the timers and the subscription.
QCoro::Task<> AudioCheckScreen::stopMicTest()
{
    _stopTimer->stop();
    _noSoundTimer->stop();
    // Disconnected before the wait below, so a late reading cannot move the meter while the
    // recorder is finishing.
    disconnect(_amplitudeSubscription);
    _amplitudeSubscription = {};
    if (!_listening)
        co_return;
    QPointer<AudioCheckScreen> self(this);
    // This copy keeps the recorder alive until its stop() has finished, even if the screen is
    // destroyed during the wait.
    const std::shared_ptr<LevelRecorder> recorder = _platform.recorder;
    try {
        co_await recorder->stop();
    } catch (...) {
    }
    if (!self)
        co_return;
    // Cleared only after the recorder has finished, so startMicTest() refuses to begin a new
    // recording before that. It is cleared after a failed stop too, and _heard is kept for the
    // result line and the banner.
    _listening = false;
    _noSound = false;
    _level = 0;
    _peak = 0;
    _render();
}

// Plays the chime, writing its file on the first use. Waiting for the microphone test to end keeps
// the chime out of the recording.
QCoro::Task<> AudioCheckScreen::playTone()
{
    if (_tonePlaying)
        co_return;
    QPointer<AudioCheckScreen> self(this);
    co_await stopMicTest();
    if (!self)
        co_return;
    try {
        if (!_platform.player)
            throw std::runtime_error(L10n::t(u"No speaker is available."_s).toStdString());
        // The path is stored only after the whole file has been written, so a failed attempt is
        // repeated from the start next time, while a good file serves for the life of the screen.
        if (_toneFile.isEmpty()) {
            const QString path = tonePath();
            // A file of that name left by anyone is replaced by one only this user can read.
            QFile::remove(path);
            QFile file(path);
            // NewOnly makes the open fail if a file still stands at this path, either because the
            // removal failed or because another one appeared since, instead of writing into it.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw std::runtime_error(file.errorString().toStdString());
            const QByteArray chime = audio_check::buildToneWav();
            // write() may only fill the buffer of QFile, so a full disk can show up as late as
            // flush(). Both are checked before the file counts as usable.
            if (file.write(chime) != chime.size() || !file.flush())
                throw std::runtime_error(file.errorString().toStdString());
            file.close();
            _toneFile = path;
        }
        // Shown before the player is called, so that the button is already disabled while play()
        // is pending.
        _tonePlaying = true;
        _render();
        _platform.player->stop();
        _playbackPlaying = false;
        co_await _platform.player->play(_toneFile);
        if (!self)
            co_return;
        // Brings up the question about the chime. _tonePlaying is left set here, since
        // _onPlayerFinished() clears it when the sound ends.
        _tonePlayed = true;
        _render();
    } catch (...) {
        if (!self)
            co_return;
        // Enables the button again. _tonePlayed is not set, so a chime that never played does not
        // lead to the question whether it was heard.
        _tonePlaying = false;
        _render();
        _snack(
            L10n::f(u"Could not play the test sound: {0}"_s, {userErrorMessage(std::current_exception())}));
    }
}

QCoro::Task<> AudioCheckScreen::playBack()
{
    if (_recordingFile.isEmpty() || _playbackPlaying)
        co_return;
    QPointer<AudioCheckScreen> self(this);
    co_await stopMicTest();
    if (!self)
        co_return;
    // The recording lies in a folder that others can clear, the system's temporary one by default,
    // so a stored path does not prove that the file is still there.
    if (!QFile::exists(_recordingFile)) {
        _snack(L10n::t(u"Run the microphone test first, then play it back."_s));
        co_return;
    }
    try {
        if (!_platform.player)
            throw std::runtime_error(L10n::t(u"No speaker is available."_s).toStdString());
        _playbackPlaying = true;
        _render();
        _platform.player->stop();
        _tonePlaying = false;
        co_await _platform.player->play(_recordingFile);
    } catch (...) {
        if (!self)
            co_return;
        // A failed start brings no finished signal to rely on, so the button is returned to its
        // play text here.
        _playbackPlaying = false;
        _render();
        _snack(
            L10n::f(u"Could not play your recording: {0}"_s, {userErrorMessage(std::current_exception())}));
    }
}

// Stops whatever is playing. Both flags are cleared by hand, because the player does not report a
// stop that was asked for.
void AudioCheckScreen::stopPlayback()
{
    if (_platform.player)
        _platform.player->stop();
    _playbackPlaying = false;
    _tonePlaying = false;
    _render();
}

// Records the user's answer: "Yes" completes the speaker's half of the banner, "No" brings up the
// advice and the button to try again.
void AudioCheckScreen::answerVerdict(bool heard)
{
    _speakerVerdict = heard;
    _render();
}

void AudioCheckScreen::tryAgain()
{
    // Back to unanswered, which hides the failure text. As _tonePlayed is still set, the question
    // returns at once, while the chime is starting again.
    _speakerVerdict.reset();
    _render();
    spawn(playTone());
}

void AudioCheckScreen::_onPlayerFinished()
{
    if (!isVisible())
        return;
    // The signal does not tell which sound ended. With one player for both, neither can still be
    // playing, so both flags go.
    _tonePlaying = false;
    _playbackPlaying = false;
    _render();
}

void AudioCheckScreen::_onApplicationState(Qt::ApplicationState state)
{
    // A desktop window that loses focus stays in use; hidden or suspended, the test stops.
    if (state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended)
        return;
    spawn(stopMicTest());
    stopPlayback();
}

void AudioCheckScreen::_openMicrophoneSettings()
{
    // The function and the service are passed as parameters, so the coroutine owns copies and can
    // finish after the screen is gone.
    spawn([](std::function<QCoro::Task<bool>()> open,
             std::shared_ptr<Permissions> permissions) -> QCoro::Task<> {
        bool opened = false;
        try {
            opened = co_await open();
        } catch (...) {
        }
        // The app's own settings are the fallback when the microphone page reports false or
        // throws. If that fails as well, nothing is shown.
        if (!opened && permissions) {
            try {
                co_await permissions->openAppSettings();
            } catch (...) {
            }
        }
    }(_platform.openMicrophoneSettings, _platform.permissions));
}

void AudioCheckScreen::_openAppSettings()
{
    if (!_platform.permissions)
        return;
    // Holds its own share of the service for the length of the call, independent of the screen; a
    // failure is dropped without a message.
    spawn([](std::shared_ptr<Permissions> permissions) -> QCoro::Task<> {
        try {
            co_await permissions->openAppSettings();
        } catch (...) {
        }
    }(_platform.permissions));
}

} // namespace quorvel
