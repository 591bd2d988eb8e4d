/*
 * Records through the platform recorder into a file in the temporary folder while a one-second
 * timer counts. start() sets _recording once the recorder runs; take() and cancel() end it, the
 * first leaving the recorder for the caller to stop, the second stopping it and deleting the file.
 * start() and cancel() check after each wait that the object still exists.
 */
#include "features/messaging/ui/chat_voice_recorder.h"

#include "core/l10n/l10n.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/platform_registry.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/bottom_message_host.h"

#include <QDir>
#include <QFile>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Stops the recorder and deletes what it wrote; every failure is ignored.
QCoro::Task<> discardRecording()
{
    const std::shared_ptr<AudioRecorder> recorder = PlatformRegistry::instance().get<AudioRecorder>();
    if (!recorder)
        co_return;
    try {
        const std::optional<QString> path = co_await recorder->stop();
        if (path)
            QFile::remove(*path);
    } catch (...) {
    }
}

} // namespace

ChatVoiceRecorder::ChatVoiceRecorder(Clock& clock, QObject* parent)
    : QObject(parent)
    , _clock(clock)
    , _ticker(clock.createTimer(this))
{
    connect(_ticker, &ClockTimer::timeout, this, &ChatVoiceRecorder::_onTick);
}

ChatVoiceRecorder::~ChatVoiceRecorder()
{
    _ticker->stop();
    // A recording left running is discarded with its file.
    if (_recording)
        spawn(discardRecording());
}

QCoro::Task<> ChatVoiceRecorder::start()
{
    if (_recording)
        co_return;
    QPointer<ChatVoiceRecorder> self(this);
    const std::shared_ptr<AudioRecorder> recorder = PlatformRegistry::instance().get<AudioRecorder>();
    try {
        bool allowed = false;
        if (recorder)
            allowed = co_await recorder->hasPermission();
        if (!self)
            co_return;
        if (!allowed) {
            rootScaffoldMessengerKey.showMessage(
                L10n::t(u"Microphone permission is needed to record a voice message."_s));
            co_return;
        }
        // The milliseconds in the name keep recordings apart.
        const QString path = QDir::tempPath() + u"/dm_voice_"_s +
                             QString::number(_clock.now().toMSecsSinceEpoch()) + u".m4a"_s;
        co_await recorder->start(path, kBitRate, kSampleRate, kChannels);
        if (!self) {
            // The owner went away while the recorder was starting, so nobody is left to stop it
            // and the recording is discarded here. The destructor could not do it, since
            // _recording was still false.
            spawn(discardRecording());
            co_return;
        }
        _seconds = 0;
        _ticker->stop();
        _ticker->start(kTick);
        _recording = true;
        Q_EMIT changed();
    } catch (...) {
        if (self)
            rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not start recording."_s));
    }
}

void ChatVoiceRecorder::_onTick()
{
    if (!_recording)
        return;
    ++_seconds;
    Q_EMIT changed();
    // This fires at the 300th tick, and again on each later tick until take() or cancel() ends the
    // count.
    if (_seconds >= kLimitSeconds)
        Q_EMIT limitReached();
}

std::optional<int> ChatVoiceRecorder::take()
{
    if (!_recording)
        return std::nullopt;
    _ticker->stop();
    _recording = false;
    // _seconds is left as it was, so it can still be returned after changed(); start() resets it.
    Q_EMIT changed();
    return _seconds;
}

QCoro::Task<> ChatVoiceRecorder::cancel()
{
    _ticker->stop();
    QPointer<ChatVoiceRecorder> self(this);
    co_await discardRecording();
    if (!self)
        co_return;
    _recording = false;
    Q_EMIT changed();
}

} // namespace quorvel
