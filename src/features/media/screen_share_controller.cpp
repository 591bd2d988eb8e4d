/*
 * Runs one presenter's screen share: `start` gets the room from the repository, connects, sets who
 * may watch and only then publishes, while `stop` and `dispose` leave that room again. A busy flag
 * keeps `start` and `stop` from overlapping, since each gives up control at its awaits. The
 * controller may be disposed or deleted during such an await, so `start` looks at a shared alive
 * flag after each one before it touches a member. Clean-up that must go on without the controller
 * runs in spawned tasks that hold their own copies of what they need.
 */
#include "features/media/screen_share_controller.h"

#include "core/errors/app_exception.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/platform/error_hooks.h"
#include "core/util/async.h"
#include "features/media/media_step_log.h"
#include "features/media/room_addresses.h"
#include "features/media/screen_share_repository.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Runs a clean-up step whose failure changes nothing for the caller.
QCoro::Task<> screenShareIgnoringErrors(QCoro::Task<> step)
{
    // A QCoro task starts when it is called, not when it is awaited, and keeps its exception until
    // then. This await is therefore where the step's failure surfaces and is dropped.
    try {
        co_await std::move(step);
    } catch (...) {
    }
}

} // namespace

ScreenShareController::ScreenShareController(QString meetingId,
                                             std::shared_ptr<ScreenShareRepository> repository,
                                             Platform platform, QObject* parent)
    : QObject(parent)
    , _meetingId(std::move(meetingId))
    , _repository(std::move(repository))
    , _platform(std::move(platform))
{
}

ScreenShareController::~ScreenShareController()
{
    *_alive = false;
    // A controller deleted without an earlier dispose still leaves its room. The background work
    // gets copies, so it may run on after the members are gone.
    if (!_disposed)
        dispose();
}

MediaRoomOptions ScreenShareController::roomOptions()
{
    MediaRoomOptions options;
    options.videoCodec = u"vp8"_s;
    options.simulcast = true;
    options.backupCodec = u"vp8"_s;
    options.backupCodecSimulcast = true;
    options.screenShare = {1920, 1080, 15, 2'500'000};
    options.adaptiveStream = true;
    options.dynacast = true;
    return options;
}

void ScreenShareController::_notify()
{
    // Members may still be written after dispose, as `stop` does with `_busy`; only the signal is
    // held back.
    if (!_disposed)
        Q_EMIT changed();
}

QCoro::Task<bool> ScreenShareController::start(QStringList recipientEmails, QString scope, QString sourceId)
{
    // A second call never waits. During a start it gives false, because the state is still
    // `starting`; while sharing it gives true and ignores the new recipients, scope and source.
    if (_busy || isSharing())
        co_return isSharing();
    // Set before the first await, where other calls on this controller can get in.
    _busy = true;
    _state = ScreenShareState::starting;
    _error.reset();
    _notify();
    ssCrumb(u"BEGIN scope="_s + scope + u" sourceId="_s +
            (sourceId.isEmpty() ? u"(whole-screen)"_s : sourceId) + u" isDesktop=true iOSbroadcast=false"_s);

    // Kept alive by the coroutine: a disposed controller's start still ends cleanly.
    const std::shared_ptr<ScreenShareRepository> repository = _repository;
    // Reading the flag through the member would itself need a living controller, hence the local
    // copy of the pointer.
    const std::shared_ptr<bool> alive = _alive;
    // Declared outside the try so that the handler can close a room that was created but not yet
    // stored in `_room`.
    std::shared_ptr<MediaRoom> room;
    try {
        const std::optional<ScreenShareStartInfo> info =
            co_await repository->start(_meetingId, recipientEmails, scope, _sessionDayId);
        if (!*alive)
            co_return false;
        // Thrown into the handler below, so a refusal ends like any other failure. The
        // repository's text wins; an answer with status 200 but no token leaves none, and the user
        // then gets `kUnavailable`.
        if (!info || !info->usable())
            throw AppException(repository->lastUserMessage().value_or(L10n::t(kUnavailable)));
        ssCrumb(u"server OK room="_s + info->roomName + u" recipients="_s +
                QString::number(info->recipientIdentities.size()));

        MediaRoomOptions options = roomOptions();
        options.localAddresses = roomLocalAddresses(info->url, _platform.localAddresses);
        room = _platform.rooms->createRoom(options);
        ssCrumb(u"connecting url="_s + info->url);
        // The screen participant watches nothing: its connection carries no incoming media.
        // Arguments of awaited calls are named first: g++ 12 mishandles temporaries across a co_await.
        const MediaRoomConnectOptions connectOptions{.autoSubscribe = false};
        const QString url = info->url;
        const QString token = info->screenToken;
        co_await room->connect(url, token, connectOptions);
        ssCrumb(u"room connected"_s);
        // The order of the test matters: `_disposed` may be read only while the controller lives.
        // The room is not in `_room` yet, so dispose could not have seen it and it has to be
        // closed here. The alive flag is read again afterwards because the disconnect was awaited
        // too.
        if (!*alive || _disposed) {
            co_await screenShareIgnoringErrors(room->disconnect());
            if (*alive)
                _busy = false;
            co_return false;
        }
        // From here on `dispose` and `_teardownRoom` can find the room and close it.
        _room = room;
        if (!room->localParticipant())
            throw AppException(L10n::t(kNotConnected));

        // Who may watch is set before anything is published, so a private presentation is never open
        // to everyone, not even for a moment; the permission covers tracks published later.
        const bool everyone = info->scope == QLatin1StringView(kScreenShareEveryone);
        ssCrumb(u"permissions BEGIN everyone="_s + (everyone ? u"true"_s : u"false"_s) + u" n="_s +
                QString::number(info->recipientIdentities.size()));
        // The scope is the one the server answered, not the argument. "everyone" passes true with
        // an empty list; any other scope passes false with the recipients' identities.
        const QStringList allowed = everyone ? QStringList() : info->recipientIdentities;
        co_await room->setTrackSubscriptionPermissions(everyone, allowed);
        ssCrumb(u"permissions OK"_s);
        if (!*alive) {
            co_await screenShareIgnoringErrors(room->disconnect());
            co_return false;
        }

        ssCrumb(u"setScreenShareEnabled BEGIN sourceId="_s + (sourceId.isEmpty() ? u"(whole)"_s : sourceId));
        co_await room->setScreenShareEnabled(true, sourceId);
        ssCrumb(u"setScreenShareEnabled OK"_s);
        if (!*alive) {
            co_await screenShareIgnoringErrors(room->disconnect());
            co_return false;
        }
        if (_disposed) {
            co_await _teardownRoom();
            co_return false;
        }
        _state = ScreenShareState::sharing;
        ssCrumb(u"SHARING scope="_s + info->scope);
        // Cleared before the signal, so listeners see `sharing` and not busy in the same
        // `changed`.
        _busy = false;
        _notify();
        co_return true;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        ssCrumb(u"CAUGHT "_s + ErrorHooks::describe(failure));
        if (!*alive) {
            // The controller is gone: only the room it was joining is left to close.
            if (room)
                spawn(screenShareIgnoringErrors(room->disconnect()));
        } else {
            if (!_disposed) {
                _state = ScreenShareState::failed;
                _error = userErrorMessage(failure);
            }
            // The server is told in the background; the failure is reported without waiting for it.
            // The task holds the repository: it may outlive every other holder.
            spawn([](std::shared_ptr<ScreenShareRepository> r, QString meetingId,
                     QString sessionDayId) -> QCoro::Task<> {
                // The values come as parameters because a coroutine copies those into its frame,
                // while captures would die with the temporary lambda. This stop is also sent when
                // the server refused the start.
                co_await r->stop(meetingId, sessionDayId);
            }(repository, _meetingId, _sessionDayId));
        }
    }
    // Only a caught failure gets here, since success returned inside the try. The teardown waits
    // until now because C++ allows no co_await inside a catch handler.
    if (!*alive)
        co_return false;
    co_await _teardownRoom();
    if (!*alive)
        co_return false;
    // The controller stays busy until the room is closed, so no new start can begin before that.
    // The `failed` state and its error are announced only now.
    _busy = false;
    _notify();
    co_return false;
}

QCoro::Task<> ScreenShareController::stop()
{
    // A call during a start or another stop returns at once, without effect and without waiting
    // for it.
    if (_busy)
        co_return;
    _busy = true;
    _notify();
    if (_room && _room->localParticipant()) {
        const QString noSource;
        co_await screenShareIgnoringErrors(_room->setScreenShareEnabled(false, noSource));
    }
    // The error is held back until the state and the busy flag are reset and announced, and only
    // then reaches the caller.
    std::exception_ptr failure;
    try {
        co_await _teardownRoom();
        co_await _repository->stop(_meetingId, _sessionDayId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!_disposed)
        _state = ScreenShareState::idle;
    _busy = false;
    _notify();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ScreenShareController::_teardownRoom()
{
    // Taken out before the first await, so a second caller finds null and the room is closed once.
    // `isSharing` turns false at the same moment.
    const std::shared_ptr<MediaRoom> room = std::exchange(_room, nullptr);
    if (!room)
        co_return;
    // Each step is shielded on its own: a failed disconnect must not skip the room's dispose.
    co_await screenShareIgnoringErrors(room->disconnect());
    co_await screenShareIgnoringErrors(room->dispose());
}

void ScreenShareController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    const bool wasSharing = _state == ScreenShareState::sharing;
    // Emptying `_room` here keeps a start or stop that is still suspended from tearing the same
    // room down again.
    const std::shared_ptr<MediaRoom> room = std::exchange(_room, nullptr);
    spawn([](std::shared_ptr<MediaRoom> room, bool wasSharing,
             std::shared_ptr<ScreenShareRepository> repository, QString meetingId,
             QString sessionDayId) -> QCoro::Task<> {
        if (room) {
            co_await screenShareIgnoringErrors(room->disconnect());
            co_await screenShareIgnoringErrors(room->dispose());
        }
        if (wasSharing)
            co_await screenShareIgnoringErrors(repository->stop(meetingId, sessionDayId));
    }(room, wasSharing, _repository, _meetingId, _sessionDayId));
}

} // namespace quorvel
