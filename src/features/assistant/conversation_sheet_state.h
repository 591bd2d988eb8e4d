#pragma once

#include "features/assistant/convo_brain.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <any>
#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class AskSpeaker;
class AudioRecorder;
class Clock;
class ClockTimer;
class HttpClient;
class SilenceDetector;

// The spoken conversation behind the conversation sheet: say something, record the user until they stop
// talking (or kMaxTurn passes, or they tap the microphone), have the server transcribe the clip, hand the
// text to the brain, speak its reply, and listen again or close. The sheet shows this state and forwards
// taps; everything here runs on the interface thread, and after every wait a step checks that the
// conversation is still open before it changes anything.
class ConversationSheetState : public QObject {
    Q_OBJECT
public:
    enum class Phase { speaking, listening, thinking, error, denied };

    struct Turn {
        bool mine = false;
        QString text;
    };

    // The recording settings of every clip: AAC-LC, 16 kHz mono at 128 kbit/s.
    static constexpr int kBitRate = 128000;
    static constexpr int kSampleRate = 16000;
    static constexpr int kChannels = 1;
    // How often the microphone's level is read while listening.
    static constexpr std::chrono::milliseconds kAmplitudeInterval{150};
    // The longest turn.
    static constexpr std::chrono::seconds kMaxTurn{12};
    // Smaller clips hold no speech worth sending.
    static constexpr qint64 kMinClipBytes = 1200;
    // Missed turns in a row that end the conversation.
    static constexpr int kMissesToEnd = 2;

    struct Platform {
        std::shared_ptr<AudioRecorder> recorder; // none: no microphone, which counts as refused
        std::shared_ptr<AskSpeaker> speaker;
        std::shared_ptr<HttpClient> http;
        Clock* clock = nullptr; // the system clock when null; must outlive this
        QString clipFolder;     // the private temporary folder when empty
    };

    ConversationSheetState(std::shared_ptr<ConvoBrain> brain, Platform platform, QObject* parent = nullptr);
    ~ConversationSheetState() override;

    // --- what the sheet shows -------------------------------------------------------------------------
    Phase phase() const { return _phase; }
    QString errorText() const { return _errorText; }
    bool retryAllowed() const { return _retryAllowed; }
    double inputLevel() const { return _inputLevel; }
    bool arabic();
    const QList<Turn>& turns() const { return _turns; }
    bool closing() const { return _closing; }
    int noInputCount() const { return _noInputCount; }
    std::optional<QString> clipPath() const { return _clipPath; }
    const ConvoBrain& brain() const { return *_brain; }
    // Whether the language switch reacts now.
    bool languageSwitchEnabled() const { return _phase != Phase::listening && _phase != Phase::thinking; }

    // --- what the sheet does --------------------------------------------------------------------------
    // Once the sheet has been drawn: speak the greeting, then listen.
    QCoro::Task<> start();
    // A tap on the microphone: ends the turn while listening, else nothing.
    void tapOrb();
    void tryAgain();
    // Switches the conversation's language; nothing while listening or thinking.
    void switchLanguage(bool arabic);
    // The close buttons: stop speaking and close with no result.
    void _cancel();

    // --- the steps -------------------------------------------------------------------------------------
    QCoro::Task<> _listen();
    void _onAmplitude(double db);
    QCoro::Task<> _stopAndProcess();
    QCoro::Task<> _handleNoInput();
    QCoro::Task<> _finish(QString text);
    // Closes once: stops listening and the recorder, removes the clips, and emits `closed`.
    void _close(std::any result = {});

Q_SIGNALS:
    // Phase, error, retry, level, language or turns changed.
    void changed();
    void turnAdded();
    // The conversation is over; `result` is empty unless a reply closed it with one.
    void closed(std::any result);

private:
    // Whether the conversation ended while a step waited. Static: `this` may be gone by then.
    static bool _gone(const QPointer<ConversationSheetState>& self) { return !self || self->_closing; }
    void _setPhase(Phase phase);
    void _say(QString text, bool mine = false);
    QCoro::Task<> _speak(QString text);
    void _stopListening();
    // Stops listening and the recorder and removes the clips.
    void _release();
    void _removeClip(const QString& path);
    QString _language();

    std::shared_ptr<ConvoBrain> _brain;
    Platform _platform;
    Clock* _clock;
    Phase _phase = Phase::speaking;
    QString _errorText;
    bool _retryAllowed = true;
    double _inputLevel = 0;
    std::optional<QString> _clipPath;
    std::optional<bool> _ar;
    bool _stopping = false;
    bool _closing = false;
    int _noInputCount = 0;
    QList<Turn> _turns;
    std::unique_ptr<SilenceDetector> _detector;
    ClockTimer* _amplitudeTimer = nullptr;
    ClockTimer* _hardStop = nullptr;
    // Clips recorded and not yet removed.
    QStringList _clips;
};

} // namespace quorvel
