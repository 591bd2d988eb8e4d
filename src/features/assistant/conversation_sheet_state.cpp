/*
 * Runs a spoken conversation as a loop of coroutines: start speaks the greeting, _listen opens a
 * clip and arms the timers, and silence, the time limit or a tap leads to _stopAndProcess, which
 * has the clip transcribed, passes the text to the brain, speaks the reply and then listens again
 * or closes. _stopping admits one ending per turn and _closing one ending per conversation.
 * Waiting steps hold a QPointer and test it before touching members, since the sheet may go while
 * they wait. Clips stay listed in _clips until their files are removed.
 */
#include "features/assistant/conversation_sheet_state.h"

#include "core/diag/diag.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/owner_only.h"
#include "core/storage/app_folders.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/ask_speaker.h"
#include "features/assistant/assistant_error_text.h"
#include "features/assistant/silence_detector.h"
#include "features/assistant/voice_transcription.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The sheet's own words, by its language.
QString convoPair(bool arabic, const QString& english, const QString& arabicText)
{
    return arabic ? arabicText : english;
}

} // namespace

// _clock reads the member _platform, not the moved-from parameter, which works because _platform
// is declared before _clock.
ConversationSheetState::ConversationSheetState(std::shared_ptr<ConvoBrain> brain, Platform platform,
                                               QObject* parent)
    : QObject(parent)
    , _brain(std::move(brain))
    , _platform(std::move(platform))
    , _clock(_platform.clock ? _platform.clock : &Clock::system())
    , _detector(std::make_unique<SilenceDetector>())
{
    if (_platform.clipFolder.isEmpty())
        _platform.clipFolder = AppFolders::privateTemporary();
}

ConversationSheetState::~ConversationSheetState()
{
    // However the sheet goes, nothing keeps listening and no recording of the user's voice stays behind.
    if (!_closing) {
        _closing = true;
        _release();
    }
}

// The spawned lambda captures nothing and receives the recorder and the clip list as parameters,
// so it can finish after this object is destroyed. A failing stop is swallowed so that the files
// are still removed.
void ConversationSheetState::_release()
{
    _stopListening();
    // The recorder may still be writing the last clip: the clips go once it has let it go.
    spawn([](std::shared_ptr<AudioRecorder> recorder, QStringList clips) -> QCoro::Task<> {
        try {
            if (recorder)
                co_await recorder->stop();
        } catch (...) {
        }
        for (const QString& path : clips)
            QFile::remove(path);
    }(_platform.recorder, std::exchange(_clips, {})));
}

bool ConversationSheetState::arabic()
{
    if (!_ar)
        _ar = _brain->startArabic();
    return *_ar;
}

QString ConversationSheetState::_language()
{
    return arabic() ? u"ar"_s : u"en"_s;
}

void ConversationSheetState::_setPhase(Phase phase)
{
    _phase = phase;
    emit changed();
}

void ConversationSheetState::_say(QString text, bool mine)
{
    if (_closing)
        return;
    _turns.append(Turn{mine, std::move(text)});
    emit changed();
    emit turnAdded();
}

QCoro::Task<> ConversationSheetState::_speak(QString text)
{
    // The local pointer keeps the speaker alive through the wait even when the sheet goes. Without
    // a speaker this completes at once and the conversation goes on silently.
    if (const std::shared_ptr<AskSpeaker> speaker = _platform.speaker)
        co_await speaker->_say(std::move(text), arabic());
}

QCoro::Task<> ConversationSheetState::start()
{
    const QPointer<ConversationSheetState> self(this);
    _setPhase(Phase::speaking);
    co_await _speak(_brain->greeting(arabic()));
    if (_gone(self))
        co_return;
    co_await _listen();
}

QCoro::Task<> ConversationSheetState::_listen()
{
    const QPointer<ConversationSheetState> self(this);
    if (_gone(self))
        co_return;
    // Stopped before recording starts, so that the microphone does not pick up the assistant's own
    // voice.
    if (_platform.speaker)
        co_await _platform.speaker->stop();
    if (_gone(self))
        co_return;
    try {
        const std::shared_ptr<AudioRecorder> recorder = _platform.recorder;
        bool allowed = false;
        if (recorder)
            allowed = co_await recorder->hasPermission();
        if (_gone(self))
            co_return;
        if (!allowed) {
            _setPhase(Phase::denied);
            co_return;
        }
        const QString path = _platform.clipFolder + u"/convo_"_s +
                             QString::number(_clock->now().toMSecsSinceEpoch()) + u".m4a"_s;
        _clipPath = path;
        // The recorder writes into this file, which keeps its owner-only mode.
        OwnerOnly::makeFolder(_platform.clipFolder);
        OwnerOnly::makeFile(path);
        // Listed before the recorder starts, so a failed start or a close during it still leaves
        // the path to _release.
        _clips.append(path);
        co_await recorder->start(path, kBitRate, kSampleRate, kChannels);
        if (_gone(self))
            co_return;
        _detector = std::make_unique<SilenceDetector>();
        // Reset here alone, so a second stop request is ignored from the end of one turn until the
        // next recording runs.
        _stopping = false;
        _stopListening();
        _amplitudeTimer = _clock->createTimer(this);
        connect(_amplitudeTimer, &ClockTimer::timeout, this, [this] {
            if (const std::optional<double> db = _platform.recorder->amplitudeDb())
                _onAmplitude(*db);
        });
        _amplitudeTimer->start(kAmplitudeInterval);
        _hardStop = _clock->createTimer(this);
        _hardStop->setSingleShot(true);
        connect(_hardStop, &ClockTimer::timeout, this, [this] { spawn(_stopAndProcess()); });
        _hardStop->start(kMaxTurn);
        _setPhase(Phase::listening);
    } catch (...) {
        if (_gone(self))
            co_return;
        _stopListening();
        _errorText = u"Could not start listening."_s;
        _retryAllowed = true;
        _setPhase(Phase::error);
    }
}

void ConversationSheetState::_stopListening()
{
    // Stopped at once, deleted later: this may run inside one of their own timeouts.
    for (ClockTimer* timer : {std::exchange(_amplitudeTimer, nullptr), std::exchange(_hardStop, nullptr)}) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
}

void ConversationSheetState::_onAmplitude(double db)
{
    const bool ended = _detector->addSample(db);
    _inputLevel = SilenceDetector::level(db);
    emit changed();
    if (ended)
        spawn(_stopAndProcess());
}

void ConversationSheetState::tapOrb()
{
    if (_phase == Phase::listening && !_closing)
        spawn(_stopAndProcess());
}

void ConversationSheetState::tryAgain()
{
    if (_phase == Phase::error && _retryAllowed && !_closing)
        spawn(_listen());
}

void ConversationSheetState::switchLanguage(bool toArabic)
{
    if (!languageSwitchEnabled() || toArabic == arabic())
        return;
    _ar = toArabic;
    emit changed();
}

void ConversationSheetState::_removeClip(const QString& path)
{
    QFile::remove(path);
    _clips.removeAll(path);
}

QCoro::Task<> ConversationSheetState::_stopAndProcess()
{
    // Silence, the time limit and a tap can each spawn this; the first one claims the turn before
    // its first wait.
    if (_stopping || _closing)
        co_return;
    _stopping = true;
    const QPointer<ConversationSheetState> self(this);
    _stopListening();

    std::optional<QString> clip;
    try {
        clip = co_await _platform.recorder->stop();
    } catch (...) {
    }
    if (_gone(self))
        co_return;
    // A stop that failed or named no file falls back to the path _listen chose.
    if (!clip)
        clip = _clipPath;
    _setPhase(Phase::thinking);

    // A missing file has size 0 and so counts as a missed turn. At 128 kbit/s, or 16000 bytes a
    // second, 1200 bytes are about 75 ms of sound.
    const qint64 size = clip ? QFileInfo(*clip).size() : 0;
    diag(u"ask"_s, u"convo.captured"_s, u"bytes=%1"_s.arg(size));
    if (!clip || size < kMinClipBytes) {
        if (clip)
            _removeClip(*clip);
        co_await _handleNoInput();
        co_return;
    }

    try {
        const bool ar = arabic();
        QString text = co_await transcribeVoiceClip(_platform.http, _language(), *clip);
        // Removed before the check, so the recording goes even when the sheet has gone: clip is a
        // local, while _clips is a member and has to wait until after the check.
        QFile::remove(*clip);
        if (_gone(self))
            co_return;
        _clips.removeAll(*clip);
        text = text.trimmed();
        diag(u"ask"_s, u"convo.heard"_s, text.isEmpty() ? u"(empty)"_s : text);
        if (text.isEmpty()) {
            co_await _handleNoInput();
            co_return;
        }
        // A heard turn restarts the count, so misses have to follow each other to end the
        // conversation.
        _noInputCount = 0;
        _say(text, true);
        if (isStopPhrase(text)) {
            co_await _finish(_brain->goodbye(ar));
            co_return;
        }

        ConvoReply reply;
        // Caught apart from the outer handler: a failing brain becomes a spoken apology with
        // keepListening true, while a failed transcription ends in the error phase.
        try {
            reply = co_await _brain->handle(text, ar);
        } catch (...) {
            diag(u"ask"_s, u"convo.handle.FAIL"_s, assistantErrorText(std::current_exception()));
            reply = ConvoReply{convoPair(ar, u"Something went wrong — please try again."_s,
                                         u"صار خلل بسيط، جرّب مرة ثانية."_s),
                               true};
        }
        if (_gone(self))
            co_return;
        const QString replyText = reply.text.trimmed();
        if (!replyText.isEmpty()) {
            _say(reply.text);
            _setPhase(Phase::speaking);
            co_await _speak(reply.text);
        }
        if (_gone(self))
            co_return;
        // _listen completes once recording runs; the next turn is spawned by a timer or a tap, so
        // turns do not nest.
        if (reply.keepListening)
            co_await _listen();
        else
            _close(reply.result);
    } catch (...) {
        if (_gone(self))
            co_return;
        if (clip)
            _removeClip(*clip);
        int code = 0;
        // Rethrown to learn its type: a VoiceError supplies its status, and other failures keep
        // code 0.
        try {
            throw;
        } catch (const VoiceError& e) {
            code = e.status();
        } catch (...) {
        }
        diag(u"ask"_s, u"convo.error"_s, u"code=%1"_s.arg(code));
        const VoiceFailure failure = VoiceFailure::forStatus(code);
        _errorText = failure.text;
        _retryAllowed = failure.retry;
        _setPhase(Phase::error);
    }
}

QCoro::Task<> ConversationSheetState::_handleNoInput()
{
    const QPointer<ConversationSheetState> self(this);
    // With kMissesToEnd at 2, the first miss asks again and listens, and the second in a row ends
    // the conversation through _finish.
    ++_noInputCount;
    if (_noInputCount < kMissesToEnd) {
        const bool ar = arabic();
        const QString text = convoPair(ar, u"I didn't catch that — go ahead."_s, u"ما لقطت كلامك، تفضّل."_s);
        _say(text);
        _setPhase(Phase::speaking);
        co_await _speak(text);
        if (_gone(self))
            co_return;
        co_await _listen();
        co_return;
    }
    co_await _finish(
        convoPair(arabic(), u"Okay — I'm here whenever you need me."_s, u"تحت أمرك وقت ما تحتاجني."_s));
}

QCoro::Task<> ConversationSheetState::_finish(QString text)
{
    if (_closing)
        co_return;
    const QPointer<ConversationSheetState> self(this);
    _say(text);
    _setPhase(Phase::speaking);
    co_await _speak(text);
    // Testing self is enough, because _close itself returns when the sheet closed during the wait.
    if (!self)
        co_return;
    _close();
}

void ConversationSheetState::_cancel()
{
    // Spawned, not awaited, so the sheet closes at once while speech is still being stopped.
    if (_platform.speaker)
        spawn(_platform.speaker->stop());
    _close();
}

void ConversationSheetState::_close(std::any result)
{
    if (_closing)
        return;
    // Set before _release and closed, so a second call returns early and waiting steps see it
    // through _gone.
    _closing = true;
    _release();
    emit closed(std::move(result));
}

} // namespace quorvel
