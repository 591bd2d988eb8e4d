/*
 * Speaks a text aloud and ends once the speech is over or a time limit has passed. _say first
 * silences earlier speech, then tries the on-device voice for Arabic text, and turns to the system
 * synthesiser for other languages or when that attempt reports false. Both ways wait through
 * speakerFinishedWithin, which bounds the wait for an end that is never reported. The system voice
 * for Arabic is looked up once and kept for later calls.
 */
#include "features/assistant/ask_speaker.h"

#include "core/diag/diag.h"
#include "core/network/signalr/deferred.h"
#include "core/platform/audio_player.h"
#include "core/platform/platform_registry.h"
#include "core/platform/text_to_speech.h"
#include "core/storage/app_folders.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/assistant/assistant_error_text.h"
#include "features/assistant/on_device_arabic_tts.h"
#include "session/session_clock_provider.h"

#include <QRegularExpression>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Waits until `ended` is settled (true) or `limit` of the clock has passed (false), whichever comes first.
// Whatever settles `ended` may still do so later; nothing then waits for it.
QCoro::Task<bool> speakerFinishedWithin(Clock& clock, std::chrono::milliseconds limit, Deferred<bool> ended)
{
    ClockTimer* timer = clock.createTimer();
    timer->setSingleShot(true);
    // Copies of the Deferred share one outcome. The timer offers false and the speech offers true,
    // and whichever comes first ends the wait.
    QObject::connect(timer, &ClockTimer::timeout, [ended] { ended.resolve(false); });
    timer->start(limit);
    const bool finished = co_await ended;
    delete timer;
    co_return finished;
}

// Settled with true once `work` has ended, however it ended, so that a wait can give up on it without
// cancelling it.
Deferred<bool> speakerEndOf(QCoro::Task<> work)
{
    Deferred<bool> ended;
    // The task and the Deferred are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would die with the temporary lambda at the first suspension.
    spawn([](QCoro::Task<> task, Deferred<bool> settle) -> QCoro::Task<> {
        // A failure is swallowed so that the line after it still runs. Otherwise a failed speech
        // would keep the caller waiting for the whole limit.
        try {
            co_await std::move(task);
        } catch (...) {
        }
        settle.resolve(true);
    }(std::move(work), ended));
    return ended;
}

} // namespace

// The three services may be null, as each is checked before use. The clock is held by reference
// and must outlive the speaker.
AskSpeaker::AskSpeaker(std::shared_ptr<TextToSpeech> synthesiser, std::shared_ptr<AudioPlayer> player,
                       std::shared_ptr<OnDeviceArabicTts> neural, Clock& clock, QObject* parent)
    : QObject(parent)
    , _synthesiser(std::move(synthesiser))
    , _player(std::move(player))
    , _neural(std::move(neural))
    , _clock(clock)
{
}

AskSpeaker::~AskSpeaker() = default;

QCoro::Task<> AskSpeaker::_say(QString text, bool arabic)
{
    text = text.trimmed();
    if (text.isEmpty())
        co_return;
    // Comes after the blank check, so a blank text leaves running speech alone.
    co_await stop();
    // Awaited on a line of its own: g++ 12 mis-resumes a co_await inside a short-circuit condition.
    bool spoken = false;
    if (arabic)
        spoken = co_await _sayNeural(text);
    // Also the way on for Arabic text when the on-device attempt returned false.
    if (!spoken)
        co_await _speakViaOs(text, arabic);
}

QCoro::Task<bool> AskSpeaker::_sayNeural(QString text)
{
    std::optional<QString> wav;
    // Needs both: a synthesised file is of no use without a player.
    if (_neural && _player)
        wav = co_await _neural->synthesizeToWav(text);
    if (!wav) {
        diag(u"ask"_s, u"tts.fallback"_s, u"neural unavailable → OS voice"_s);
        co_return false;
    }
    std::exception_ptr failure;
    try {
        _player->stop();
        Deferred<bool> ended;
        // Connected before play, so that a very short clip ending early is not missed, and after
        // stop, so that a signal from stopping the old clip is not taken for the end of this one.
        const QMetaObject::Connection subscription =
            connect(_player.get(), &AudioPlayer::finished, this, [ended] { ended.resolve(true); });
        try {
            co_await _player->play(*wav);
            // The result is ignored on purpose: reaching the limit still counts as spoken, so the
            // system voice does not repeat the text.
            co_await speakerFinishedWithin(_clock, kSpeakWait, ended);
        } catch (...) {
            // Kept instead of returned from here, so that the disconnect below runs after a
            // failure too.
            failure = std::current_exception();
        }
        disconnect(subscription);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        diag(u"ask"_s, u"tts.ondevice.FAIL"_s, u"play: "_s + assistantErrorText(failure));
        co_return false;
    }
    diag(u"ask"_s, u"tts"_s, u"neural(wait)"_s);
    co_return true;
}

QCoro::Task<> AskSpeaker::stop()
{
    // Each service has its own try block, so a synthesiser that throws does not keep the player
    // from being stopped.
    try {
        if (_synthesiser)
            _synthesiser->stop();
    } catch (...) {
    }
    try {
        if (_player)
            _player->stop();
    } catch (...) {
    }
    // Makes the function a coroutine, although it waits for nothing.
    co_return;
}

QCoro::Task<> AskSpeaker::_speakViaOs(QString text, bool arabic)
{
    if (!_synthesiser)
        co_return;
    try {
        _synthesiser->stop();
        _synthesiser->setLanguage(arabic ? u"ar-SA"_s : u"en-US"_s);
        if (arabic) {
            co_await _ensureArabicVoice();
            // With no voice chosen, the language set above is all that directs the synthesiser.
            if (_arabicVoice)
                _synthesiser->setVoice(_arabicVoice->name, _arabicVoice->locale);
        }
        _synthesiser->setSpeechRate(kSpeechRate);
        _synthesiser->setVolume(kVolume);
        _synthesiser->setPitch(kPitch);
        // speakerEndOf takes the end of the speak task for the end of the speech, so the task has
        // to last that long.
        _synthesiser->awaitSpeakCompletion(true);
        co_await speakerFinishedWithin(_clock, kSpeakWait, speakerEndOf(_synthesiser->speak(text)));
    } catch (...) {
    }
}

QCoro::Task<> AskSpeaker::_ensureArabicVoice()
{
    if (_voiceLookedUp || !_synthesiser)
        co_return;
    // Set before the wait, so that a second call meanwhile starts no other lookup. A failed lookup
    // is not repeated either.
    _voiceLookedUp = true;
    try {
        _arabicVoice = chooseArabicVoice(co_await _synthesiser->voices());
        if (_arabicVoice)
            diag(u"ask"_s, u"tts.voice"_s, u"%1 (%2)"_s.arg(_arabicVoice->name, _arabicVoice->locale));
    } catch (...) {
        _arabicVoice.reset();
    }
}

// Scores the Arabic voices and returns the best. An "ar-SA" voice marked compact gets 100 - 40 =
// 60 and loses to an "ar-EG" voice marked neural with 40 + 60 = 100. On a tie the earlier entry
// stays.
std::optional<AskSpeaker::Voice> AskSpeaker::chooseArabicVoice(const QVariant& voices)
{
    // Anything but a list gives no voice, and entries that are not maps are skipped below.
    if (voices.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    static const QRegularExpression natural(u"enhanced|premium|neural|network|wavenet|natural|siri"_s);
    static const QRegularExpression compact(u"compact|low|eloquence"_s);
    std::optional<QVariantMap> best;
    int bestScore = 0;
    for (const QVariant& entry : voices.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap voice = entry.toMap();
        const QString locale = voice.value(u"locale"_s).toString().toLower();
        if (!locale.startsWith(u"ar"_s))
            continue;
        const QString description =
            QStringList{voice.value(u"name"_s).toString(), voice.value(u"identifier"_s).toString(),
                        voice.value(u"quality"_s).toString()}
                .join(u' ')
                .toLower();
        int score = locale == u"ar-sa"_s ? 100 : 40;
        if (description.contains(natural))
            score += 60;
        if (description.contains(compact))
            score -= 40;
        // The test for an empty best is needed because a score can be 0: a compact voice outside
        // "ar-SA" gets 40 - 40, which is not above the starting value.
        if (!best || score > bestScore) {
            best = voice;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    const QString name = best->value(u"name"_s).toString();
    // Read again from the map because the loop's copy was lower-cased for comparing, and setVoice
    // gets the spelling the system reported.
    const QString locale = best->value(u"locale"_s).toString();
    if (name.isEmpty() || locale.isEmpty())
        return std::nullopt;
    return Voice{name, locale};
}

// The session clock is passed by reference, so it has to live at least as long as the shared
// speaker.
const Provider<std::shared_ptr<AskSpeaker>> askSpeakerProvider([](Ref& ref) {
    const PlatformRegistry& registry = PlatformRegistry::instance();
    return std::make_shared<AskSpeaker>(
        registry.get<TextToSpeech>(), registry.get<AudioPlayer>(),
        std::make_shared<OnDeviceArabicTts>(OnDeviceArabicTts::builtInVoiceId(), AppFolders::data()),
        *ref.read(sessionClockProvider));
});

} // namespace quorvel
