#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class AudioPlayer;
class Clock;
class OnDeviceArabicTts;
class TextToSpeech;

// Speaks the assistant's replies one at a time and completes only when speaking has ended, failed or
// run for kSpeakWait. Arabic replies try the on-device neural voice first; English replies, and Arabic
// ones the neural voice cannot render, go to the OS synthesiser. Nothing here fails: a reply that cannot
// be spoken is still shown, and every fallback is a diagnostics line tagged "ask".
class AskSpeaker : public QObject {
    Q_OBJECT
public:
    // The longest a reply holds the conversation.
    static constexpr std::chrono::seconds kSpeakWait{25};
    // The OS synthesiser's settings, on its caller's scales (TextToSpeech).
    static constexpr double kSpeechRate = 0.5;
    static constexpr double kVolume = 1.0;
    static constexpr double kPitch = 1.0;

    // An OS voice, as the synthesiser names it.
    struct Voice {
        QString name;
        QString locale;
        bool operator==(const Voice&) const = default;
    };

    // Any of the three may be null (that way of speaking is then skipped); `clock` must outlive this.
    AskSpeaker(std::shared_ptr<TextToSpeech> synthesiser, std::shared_ptr<AudioPlayer> player,
               std::shared_ptr<OnDeviceArabicTts> neural, Clock& clock, QObject* parent = nullptr);
    ~AskSpeaker() override;

    QCoro::Task<> _say(QString text, bool arabic);
    // Stops the synthesiser and the player.
    QCoro::Task<> stop();
    QCoro::Task<> _speakViaOs(QString text, bool arabic);
    // Chooses the OS voice for Arabic, once per run.
    QCoro::Task<> _ensureArabicVoice();

    // The best Arabic voice of a synthesiser's list: "ar-sa" before other Arabic locales, natural-sounding
    // voices before the rest, compact ones last; the first listed on a tie.
    static std::optional<Voice> chooseArabicVoice(const QVariant& voices);

    std::optional<Voice> chosenArabicVoice() const { return _arabicVoice; }

private:
    QCoro::Task<bool> _sayNeural(QString text);

    std::shared_ptr<TextToSpeech> _synthesiser;
    std::shared_ptr<AudioPlayer> _player;
    std::shared_ptr<OnDeviceArabicTts> _neural;
    Clock& _clock;
    bool _voiceLookedUp = false;
    std::optional<Voice> _arabicVoice;
};

// The application's one speaker: the registry's synthesiser and player, the built-in Arabic voice and
// the session's clock.
extern const Provider<std::shared_ptr<AskSpeaker>> askSpeakerProvider;

} // namespace quorvel
