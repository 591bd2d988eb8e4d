#pragma once

#include "core/widgets/page_scaffold.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;

namespace quorvel {

class AudioLevelMeter;
class AudioPlayer;
class AudioStatusLine;
class Clock;
class ClockTimer;
class KitText;
class LevelRecorder;
class Permissions;

// Tests the speaker and the microphone on this computer before a meeting: plays a chime it makes
// itself, records a short test while a meter shows the level, tells whether the microphone hears the
// user and plays the recording back. Nothing is sent anywhere.
class AudioCheckScreen : public PageScaffold {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kAutoStop{15};
    static constexpr std::chrono::milliseconds kNoSoundAfter{2500};
    static constexpr std::chrono::milliseconds kReadingInterval{120};
    static constexpr int kRecordSampleRate = 16000;
    static constexpr double kPeakDecay = 0.92;
    static constexpr const char* kToneFileName = "vesk_audio_test_tone.wav";

    // What the screen records, plays and asks with; the registry's plug-ins, the system clock, the
    // temporary folder and the desktop's microphone settings where not given.
    struct Platform {
        std::shared_ptr<LevelRecorder> recorder;
        std::shared_ptr<AudioPlayer> player;
        std::shared_ptr<Permissions> permissions;
        Clock* clock = nullptr;
        QString folder;
        std::function<QCoro::Task<bool>()> openMicrophoneSettings;
    };

    explicit AudioCheckScreen(QWidget* parent = nullptr);
    explicit AudioCheckScreen(Platform platform, QWidget* parent = nullptr);
    ~AudioCheckScreen() override;

    // --- state, for the screen's parts and tests
    bool tonePlaying() const { return _tonePlaying; }
    bool tonePlayed() const { return _tonePlayed; }
    std::optional<bool> speakerVerdict() const { return _speakerVerdict; }
    bool listening() const { return _listening; }
    double level() const { return _level; }
    double peak() const { return _peak; }
    bool heard() const { return _heard; }
    bool noSound() const { return _noSound; }
    bool permissionDenied() const { return _permissionDenied; }
    bool permanentlyDenied() const { return _permanentlyDenied; }
    bool playbackPlaying() const { return _playbackPlaying; }
    const QString& recordingFile() const { return _recordingFile; }
    const QString& toneFile() const { return _toneFile; }
    QString tonePath() const;

    // --- what the buttons do
    QCoro::Task<> startMicTest();
    QCoro::Task<> stopMicTest();
    QCoro::Task<> playTone();
    QCoro::Task<> playBack();
    void stopPlayback();
    void answerVerdict(bool heard);
    void tryAgain();

private:
    void _build();
    void _render();
    void _onReading(double dbfs);
    void _onPlayerFinished();
    void _onApplicationState(Qt::ApplicationState state);
    void _snack(const QString& text);
    void _openMicrophoneSettings();
    void _openAppSettings();
    void _toggleMic();
    void _togglePlayback();

    Platform _platform;
    Clock* _clock;
    ClockTimer* _stopTimer;
    ClockTimer* _noSoundTimer;
    QMetaObject::Connection _amplitudeSubscription;

    bool _tonePlaying = false;
    bool _tonePlayed = false;
    std::optional<bool> _speakerVerdict;
    QString _toneFile;
    bool _listening = false;
    double _level = 0;
    double _peak = 0;
    bool _heard = false;
    bool _permissionDenied = false;
    bool _permanentlyDenied = false;
    bool _noSound = false;
    bool _signalSeen = false;
    QString _recordingFile;
    bool _playbackPlaying = false;

    QWidget* _allSet = nullptr;
    QPushButton* _speakerButton = nullptr;
    QWidget* _verdictQuestion = nullptr;
    AudioStatusLine* _speakerWorking = nullptr;
    AudioStatusLine* _speakerFailed = nullptr;
    QAbstractButton* _tryAgain = nullptr;
    AudioLevelMeter* _meter = nullptr;
    QPushButton* _micButton = nullptr;
    AudioStatusLine* _micHeard = nullptr;
    AudioStatusLine* _micWaiting = nullptr;
    AudioStatusLine* _micNoSound = nullptr;
    QPushButton* _openMicSettingsButton = nullptr;
    AudioStatusLine* _micWorking = nullptr;
    AudioStatusLine* _micDenied = nullptr;
    QPushButton* _openAppSettingsButton = nullptr;
    QWidget* _playbackSection = nullptr;
    QPushButton* _playbackButton = nullptr;
};

} // namespace quorvel
