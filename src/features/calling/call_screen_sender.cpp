/*
 * Connects, reuses and releases the extra media room that carries a shared screen. start() gets a
 * token, connects the room and switches the share on; stop() switches it off, and dispose() hands
 * the room to a background task. `_busy` admits one start or stop at a time. Both copy `_gone`
 * before their first await and read it afterwards before touching a member, because the sender may
 * have been destroyed while they were suspended.
 */
#include "features/calling/call_screen_sender.h"

#include "core/errors/user_error_message.h"
#include "core/util/async.h"
#include "features/media/media_step_log.h"
#include "features/media/video_meeting_repository.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A failure whose message is the text the call screen shows as it is.
class CallShareFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure's text for the call screen: the two messages of this sender as they are, else what the
// application says of the error (none when it has nothing to say).
std::optional<QString> callShareErrorText(std::exception_ptr error)
{
    try {
        // The type behind an exception_ptr shows only on rethrowing. Anything but a
        // CallShareFailure passes the empty handler and gets the general text below.
        std::rethrow_exception(error);
    } catch (const CallShareFailure& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    const QString text = userErrorMessage(error).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The raw text for the step log; the call screen gets callShareErrorText() instead.
QString callShareErrorLine(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

} // namespace

CallScreenSender::CallScreenSender(std::shared_ptr<VideoMeetingRepository> repository, QString callId,
                                   QString threadId, TokenFetcher tokenFetcher, Platform platform,
                                   QObject* parent)
    : QObject(parent)
    , _repository(std::move(repository))
    , _callId(std::move(callId))
    , _threadId(std::move(threadId))
    , _tokenFetcher(std::move(tokenFetcher))
    , _platform(std::move(platform))
{
}

CallScreenSender::~CallScreenSender()
{
    dispose();
}

MediaRoomOptions CallScreenSender::roomOptions()
{
    MediaRoomOptions options;
    options.screenShare = {1920, 1080, 15, 2'500'000};
    options.videoCodec = u"vp8"_s;
    options.simulcast = true;
    options.backupCodec = u"vp8"_s;
    options.backupCodecSimulcast = true;
    return options;
}

QCoro::Task<std::optional<VideoTokenInfo>> CallScreenSender::_token()
{
    // A given fetcher wins over the repository. With neither there is no token, which start()
    // turns into its "unavailable" message.
    if (_tokenFetcher)
        co_return co_await _tokenFetcher();
    if (!_repository)
        co_return std::nullopt;
    co_return co_await _repository->fetchCallScreenToken(_callId, _threadId);
}

QCoro::Task<bool> CallScreenSender::start(std::optional<QString> sourceId)
{
    // A call during a running start or stop begins nothing and reports the present state: false
    // while starting, true when already sharing.
    if (_busy || sharing())
        co_return sharing();
    const std::shared_ptr<bool> gone = _gone;
    _busy = true;
    _state = CallShareState::starting;
    _error.reset();
    _notify();
    const bool reuse = _room != nullptr;
    ssCrumb(u"callscreen START sourceId=%1 desktop=true reuse=%2 iosBroadcast=false"_s.arg(
        sourceId ? *sourceId : u"(whole)"_s, reuse ? u"true"_s : u"false"_s));
    // A handler may not contain co_await, so the exception is kept here and dealt with after the
    // try block, where the share can be switched off.
    std::exception_ptr failure;
    try {
        if (!_room) {
            const std::optional<VideoTokenInfo> token = co_await _token();
            if (*gone)
                co_return false;
            if (!token || token->url.isEmpty() || token->token.isEmpty())
                throw CallShareFailure("Screen sharing is unavailable for this call.");
            if (!_platform.rooms)
                throw CallShareFailure("Screen sharing is unavailable for this call.");
            MediaRoomOptions options = roomOptions();
            options.localAddresses = _platform.localAddresses;
            std::shared_ptr<MediaRoom> room = _platform.rooms->createRoom(options);
            ssCrumb(u"callscreen connect url="_s + token->url);
            try {
                // Automatic subscription is turned off here, not in roomOptions().
                const MediaRoomConnectOptions connectOptions{.autoSubscribe = false};
                co_await room->connect(token->url, token->token, connectOptions);
            } catch (...) {
                // `_room` is not set yet, so dispose() could not release this room.
                _release(room);
                throw;
            }
            ssCrumb(u"callscreen connected"_s);
            // A disposal during the connect found `_room` empty and released nothing, so the room
            // is released here.
            if (*gone) {
                _release(room);
                co_return false;
            }
            // Stored only once connected: after a failed connect the next start() fetches a token
            // and makes a room afresh.
            _room = room;
        }
        if (!_room->localParticipant())
            throw CallShareFailure("Screen participant did not connect.");
        ssCrumb(u"callscreen setScreenShareEnabled BEGIN"_s);
        // The local copy holds the room through the await even if dispose() empties `_room`.
        const std::shared_ptr<MediaRoom> room = _room;
        const QString source = sourceId.value_or(QString());
        co_await room->setScreenShareEnabled(true, source);
        ssCrumb(u"callscreen setScreenShareEnabled OK"_s);
        // A disposal meanwhile has released the room already.
        if (*gone)
            co_return false;
        _state = CallShareState::sharing;
        ssCrumb(u"callscreen SHARING"_s);
        _busy = false;
        _notify();
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    ssCrumb(u"callscreen CAUGHT "_s + callShareErrorLine(failure));
    if (*gone) {
        co_return false;
    }
    _error = callShareErrorText(failure);
    if (_room && _room->localParticipant())
        co_await _switchOffQuietly(_room);
    if (*gone)
        co_return false;
    // With a room kept for the next try the state is idle, even though `_error` may be set; failed
    // means that no room was connected.
    _state = _room ? CallShareState::idle : CallShareState::failed;
    _busy = false;
    _notify();
    co_return false;
}

QCoro::Task<> CallScreenSender::stop()
{
    // A stop during a start is dropped, not queued.
    if (_busy)
        co_return;
    const std::shared_ptr<bool> gone = _gone;
    _busy = true;
    _notify();
    if (_room && _room->localParticipant())
        co_await _switchOffQuietly(_room);
    if (*gone)
        co_return;
    _state = CallShareState::idle;
    _busy = false;
    _notify();
}

void CallScreenSender::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    *_gone = true;
    // Emptying `_room` makes sharing() false, though `_state` keeps its last value.
    std::shared_ptr<MediaRoom> room = std::move(_room);
    _room.reset();
    if (room)
        _release(std::move(room));
}

void CallScreenSender::_notify()
{
    if (!_disposed)
        Q_EMIT changed();
}

// Errors are swallowed so that the callers reach their final state and clear `_busy` regardless.
QCoro::Task<> CallScreenSender::_switchOffQuietly(std::shared_ptr<MediaRoom> room)
{
    try {
        co_await room->setScreenShareEnabled(false, QString());
    } catch (...) {
    }
}

void CallScreenSender::_release(std::shared_ptr<MediaRoom> room)
{
    // The room is passed as a parameter because that lives in the coroutine's frame, while a
    // capture would die with the temporary lambda at the first suspension. Separate try blocks let
    // dispose() run even when disconnect() throws.
    spawn([](std::shared_ptr<MediaRoom> held) -> QCoro::Task<> {
        try {
            co_await held->disconnect();
        } catch (...) {
        }
        try {
            co_await held->dispose();
        } catch (...) {
        }
    }(std::move(room)));
}

} // namespace quorvel
