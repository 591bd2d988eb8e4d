/*
 * Runs one call's membership of a media room: joining, microphone and camera switches, device
 * choice, chat and control messages, and leaving. A join passes the microphone checks, input
 * resolution and token fetch in that order before the room is made; room events then come back
 * through the listener connections and end in `changed`. Most steps are coroutines that may
 * outlive the controller or be overtaken, so they hold shared copies, watch a QPointer and compare
 * the join generation after waiting. `leave` and `dispose` raise that generation and let a running
 * camera switch finish, within a limit, before the room is closed.
 */
#include "features/media/live_media_controller.h"

#include "core/diag/diag.h"
#include "core/errors/app_exception.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/platform/permissions.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/media/media_step_log.h"
#include "features/media/room_addresses.h"
#include "features/media/room_data_messages.h"
#include "features/media/video_meeting_repository.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr auto kMediaTag = "media"_L1;
// Step of every polling wait in `waitUntil`; a condition is noticed up to one step after it starts
// to hold.
constexpr std::chrono::milliseconds kPollStep{20};

// Waits on `clock` until `done` holds, at most `limit`; true when it held in time.
QCoro::Task<bool> waitUntil(Clock* clock, std::function<bool()> done, std::chrono::milliseconds limit)
{
    // Counts nominal steps, not measured time. With a limit of 100 ms the condition is checked six
    // times, around five sleeps of 20 ms. It is tested before the limit, so a condition that
    // already holds succeeds even with a limit of zero.
    std::chrono::milliseconds waited{0};
    while (!done()) {
        if (waited >= limit)
            co_return false;
        co_await clock->sleep(kPollStep);
        waited += kPollStep;
    }
    co_return true;
}

QCoro::Task<> waitForGate(Clock* clock, std::shared_ptr<bool> gate)
{
    // No gate means that no camera switch has been started yet, so there is nothing to wait for.
    if (!gate)
        co_return;
    const std::function<bool()> done = [gate] { return *gate; };
    // The result is ignored on purpose of the limit: a switch that hangs delays the closing of the
    // room but cannot prevent it.
    co_await waitUntil(clock, done, LiveMediaController::kOpGateLimit);
}

// Leaves and lets go of a room, ignoring every failure on the way.
QCoro::Task<> closeRoom(std::shared_ptr<MediaRoom> room)
{
    if (!room)
        co_return;
    // Two separate try blocks, so that a disconnect that throws still lets the room be disposed.
    try {
        co_await room->disconnect();
    } catch (...) {
    }
    try {
        co_await room->dispose();
    } catch (...) {
    }
}

QString errorText(std::exception_ptr error)
{
    // An exception_ptr can only be looked into by throwing it again. It must not be null here;
    // callers pass the current exception or a failure they have tested.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

// The text a person reads for a failed join: the media-room client's own sentences in the user's
// language, anything else as the application words it.
QString joinErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MediaRoomError& e) {
        return L10n::t(e.text());
    } catch (...) {
    }
    return userErrorMessage(error);
}

// Whether a join failed because the server did not take the access token itself.
bool joinRefusedTheToken(std::exception_ptr error)
{
    try {
        // Only a MediaRoomError can speak of the token. For every other error the answer is false,
        // and `connect` then reports the failure without fetching a second token.
        std::rethrow_exception(error);
    } catch (const MediaRoomError& e) {
        return e.tokenUnaccepted();
    } catch (...) {
    }
    return false;
}

std::shared_ptr<TrackPublication> firstOf(const RoomParticipant& participant, const QString& kind,
                                          const std::function<bool(const TrackPublication&)>& accept)
{
    // The order of the participant's publications decides when several match. Entries are
    // dereferenced unchecked, so the list must hold no null.
    for (const std::shared_ptr<TrackPublication>& publication : participant.publications)
        if (publication->kind == kind && accept(*publication))
            return publication;
    return nullptr;
}

// The default entry of a device list: "default" by id or by label, else the first.
std::optional<QString> defaultEntry(const QList<AudioDevice>& devices)
{
    for (const AudioDevice& device : devices)
        if (device.id == "default"_L1 || device.label.toLower().startsWith("default"_L1))
            return device.id;
    // Needs a list that is not empty; both callers return before this for an empty one.
    return devices.first().id;
}

bool listed(const QList<AudioDevice>& devices, const std::optional<QString>& id)
{
    // No id counts as not listed, which lets the callers fall through to their next candidate.
    if (!id)
        return false;
    for (const AudioDevice& device : devices)
        if (device.id == *id)
            return true;
    return false;
}

} // namespace

QString liveMediaStateName(LiveMediaState state)
{
    switch (state) {
    case LiveMediaState::idle:
        return u"idle"_s;
    case LiveMediaState::connecting:
        return u"connecting"_s;
    case LiveMediaState::connected:
        return u"connected"_s;
    case LiveMediaState::failed:
        return u"failed"_s;
    case LiveMediaState::unavailable:
        return u"unavailable"_s;
    }
    // Reached only for a value outside the enumerators; gives a null string.
    return {};
}

LiveMediaController::LiveMediaController(QString id, std::shared_ptr<VideoMeetingRepository> repository,
                                         Options options, Platform platform, QObject* parent)
    : QObject(parent)
    , _id(std::move(id))
    , _repository(std::move(repository))
    , _chatEnabled(options.chatEnabled)
    , _tokenFetcher(std::move(options.tokenFetcher))
    , _platform(std::move(platform))
    , _clock(_platform.clock ? _platform.clock : &Clock::system())
{
}

LiveMediaController::~LiveMediaController()
{
    // An owner that disposed the controller earlier has already handed the room over for closing.
    if (!_disposed)
        dispose();
}

void LiveMediaController::_safeNotify()
{
    // The single gate for `changed`: after `dispose` late events and finishing coroutines can
    // still call this, and listeners hear nothing.
    if (!_disposed)
        Q_EMIT changed();
}

std::optional<QString> LiveMediaController::localIdentity() const
{
    if (!_room || !_room->localParticipant())
        return std::nullopt;
    return _room->localParticipant()->identity;
}

bool LiveMediaController::videoAvailable() const
{
    if (_state == LiveMediaState::unavailable)
        return false;
    // Before a probe, an idle controller counts as available because nothing is known yet. Idle
    // after a probe that found no token does not; a failed join still does, so that it can be
    // tried again.
    return !(_state == LiveMediaState::idle && _probed && !_tokenInfo);
}

bool LiveMediaController::_joined() const
{
    // Both halves matter: a disconnect reported by the room sets the state to failed while `_room`
    // still points to it.
    return _state == LiveMediaState::connected && _room;
}

QCoro::Task<std::optional<VideoTokenInfo>> LiveMediaController::_fetchToken()
{
    if (_tokenFetcher) {
        // The local copy keeps the callable alive while its coroutine is suspended, even if the
        // controller is destroyed meanwhile. The repository below is held for the same reason.
        const TokenFetcher fetcher = _tokenFetcher;
        co_return co_await fetcher();
    }
    if (!_repository)
        co_return std::nullopt;
    const std::shared_ptr<VideoMeetingRepository> repository = _repository;
    co_return co_await repository->fetchToken(_id, _sessionDayId);
}

MediaRoomOptions LiveMediaController::roomOptions(const std::optional<QString>& inputId)
{
    MediaRoomOptions options;
    // An empty device id stands for no particular input. It is the only value here that differs
    // between joins; `_joinRoom` lays the synthetic sources and local addresses over the rest.
    options.microphone.deviceId = inputId.value_or(QString());
    options.microphone.noiseSuppression = true;
    options.microphone.echoCancellation = true;
    options.microphone.autoGainControl = true;
    options.microphone.highPassFilter = true;
    options.typingNoiseDetection = true;
    options.camera = {1280, 720, 30, 1'700'000};
    options.userFacingCamera = true;
    options.screenShare = {1920, 1080, 15, 2'500'000};
    options.videoCodec = u"vp8"_s;
    options.simulcast = true;
    options.backupCodec = u"vp8"_s;
    options.backupCodecSimulcast = true;
    options.audioMaxBitrate = 48'000;
    options.dtx = true;
    options.red = true;
    options.preConnectBuffer = false;
    options.adaptiveStream = true;
    options.dynacast = true;
    options.stopLocalTrackOnUnpublish = true;
    options.endToEndEncryption = false;
    return options;
}

QCoro::Task<> LiveMediaController::connect()
{
    // A second call during a join returns at once and does not wait for the first one to finish.
    if (_state == LiveMediaState::connecting || _joined())
        co_return;
    const QPointer<LiveMediaController> self(this);
    // A join only remembers the generation; `leave` and `dispose` raise it. If this join starts at
    // 4 and the user leaves, the counter is 5 and every later check below ends the join.
    const int generation = _joinGeneration;
    // Leaving or disposing overtakes a join: from then on it changes nothing.
    const auto overtaken = [self, generation] {
        // `self` is tested first because the other two read members, which must not happen once
        // the controller is gone.
        return !self || self->_disposed || self->_joinGeneration != generation;
    };
    _state = LiveMediaState::connecting;
    _error.reset();
    _micBlocked = false;
    _safeNotify();

    // Without a permissions service this step is skipped and the trial capture below alone
    // decides.
    if (const std::shared_ptr<Permissions> permissions = _platform.permissions) {
        PermissionStatus status = PermissionStatus::Denied;
        std::exception_ptr failure;
        try {
            status = co_await permissions->requestMicrophone();
        } catch (...) {
            // Kept rather than handled here, so that the overtaken check and the state change come
            // before the error is passed on.
            failure = std::current_exception();
        }
        if (overtaken())
            co_return;
        if (failure || status != PermissionStatus::Granted) {
            // A later connect must be able to start again: the join ends as failed, not connecting.
            _micBlocked = !failure && status == PermissionStatus::PermanentlyDenied;
            _state = LiveMediaState::failed;
            _safeNotify();
            // Permission failures leave as exceptions and keep `_error` empty, unlike the later
            // capture and join failures, which are stored in `_error` and return normally. Callers
            // of `connect` have to expect both.
            if (failure)
                std::rethrow_exception(failure);
            throw AppException(L10n::t(u"Microphone permission is required."_s));
        }
    }

    const std::shared_ptr<WebRtc> engine = _platform.engine;
    bool captured = false;
    try {
        // A trial capture: it shows that the microphone really opens, which a granted permission
        // alone does not. Without an engine nothing is captured, and the join ends as blocked.
        if (engine) {
            const AudioCaptureConstraints audioOnly;
            const std::shared_ptr<MediaStream> probe = co_await engine->getUserMedia(audioOnly);
            if (probe) {
                for (const std::shared_ptr<MediaStreamTrack>& track : probe->tracks()) {
                    // Guarded track by track, so that one that fails to stop does not keep the
                    // others running. Failing to close the trial stream does not count as a failed
                    // capture either.
                    try {
                        track->stop();
                    } catch (...) {
                    }
                }
                try {
                    probe->dispose();
                } catch (...) {
                }
                captured = true;
            }
        }
    } catch (...) {
        captured = false;
    }
    if (overtaken())
        co_return;
    if (!captured) {
        _micBlocked = true;
        // A code for the interface to recognise, not a sentence to show; a failed room join stores
        // readable text in the same field.
        _error = u"mic-blocked"_s;
        _state = LiveMediaState::failed;
        _safeNotify();
        co_return;
    }

    const std::optional<QString> resolved =
        co_await AudioInputResolver::resolve(engine, _platform.preferences);
    if (overtaken())
        co_return;
    // Assigned even when nothing was resolved, which clears the input of an earlier join. The
    // selection shown to the user is replaced only by a real result.
    _resolvedInputId = resolved;
    if (resolved)
        _selectedMicId = resolved;

    // A token from `probe` or an earlier join is used again unless it is about to expire.
    if (!_tokenInfo || _tokenExpiring(*_tokenInfo)) {
        const std::optional<VideoTokenInfo> token = co_await _fetchToken();
        if (overtaken())
            co_return;
        if (!token) {
            // No token means that this call has no video to offer, which is kept apart from a join
            // that failed.
            _state = LiveMediaState::unavailable;
            _safeNotify();
            co_return;
        }
        _tokenInfo = token;
    }
    // A copy, because `_tokenInfo` can be replaced while the join below is suspended.
    VideoTokenInfo token = *_tokenInfo;

    std::shared_ptr<MediaRoom> room;
    QMetaObject::Connection forwarding;
    // `_joinRoom` hands failures back instead of throwing and fills `room` and `forwarding` by
    // reference, so even a join that failed halfway leaves its room here to be closed.
    std::exception_ptr failure = (co_await _joinRoom(token, room, forwarding)).failure;
    if (!self) {
        // With the controller gone, the room is closed in the background from a shared pointer of
        // its own.
        spawn(closeRoom(room));
        co_return;
    }
    bool failureLogged = false;
    if (failure && joinRefusedTheToken(failure) && !overtaken()) {
        // The server did not take the token (it expired meanwhile, or the organisation replaced it): a new
        // one is fetched, once, before the refusal is reported.
        diag(kMediaTag, u"connect-error"_s, errorText(failure));
        failureLogged = true;
        // The old room is silenced before it is closed; otherwise its disconnect event would set
        // the state to failed in the middle of the second attempt.
        QObject::disconnect(forwarding);
        _dropListener();
        // The exchange empties `room`, so if no new token arrives the failure branch below closes
        // nothing a second time.
        co_await closeRoom(std::exchange(room, nullptr));
        if (overtaken())
            co_return;
        const std::optional<VideoTokenInfo> fresh = co_await _fetchToken();
        if (overtaken())
            co_return;
        // Without a new token, `failure` still holds the refusal and is reported below. A second
        // refusal is not retried, since this block runs once per join.
        if (fresh) {
            _tokenInfo = fresh;
            token = *fresh;
            failure = (co_await _joinRoom(token, room, forwarding)).failure;
            // The second attempt has its own outcome, so a failure of it is logged as well.
            failureLogged = false;
            if (!self) {
                spawn(closeRoom(room));
                co_return;
            }
        }
    }
    if (failure) {
        if (!failureLogged)
            diag(kMediaTag, u"connect-error"_s, errorText(failure));
        QObject::disconnect(forwarding);
        // An overtaken join must not drop the listener: `leave` has already done so, and by now
        // the connections may belong to a newer join. `forwarding` is this join's own and can be
        // cut either way.
        if (!overtaken())
            _dropListener();
        co_await closeRoom(room);
        // Checked again because closing the room also waits, and a leave in that time has set its
        // own state.
        if (!overtaken()) {
            _state = LiveMediaState::failed;
            _error = joinErrorText(failure);
            _safeNotify();
        }
        co_return;
    }
    if (overtaken()) {
        // Left or disposed while joining: whoever left is not put back in the room. Leaving dropped
        // this join's listener already.
        QObject::disconnect(forwarding);
        co_await closeRoom(room);
        co_return;
    }

    // Only here does the room become visible to the other methods. There is no wait between the
    // last overtaken check and this line, so nothing can come in between.
    _room = room;
    _state = LiveMediaState::connected;
    _everConnected = true;
    // Each join starts with both switches off; `toggleMic` and `toggleCam` turn them on in the
    // joined room.
    _micOn = false;
    _camOn = false;
    _reconnecting = false;
    _peerHungUp = false;
    diag(kMediaTag, u"connected"_s, u"room="_s + token.roomName);
    diag(kMediaTag, u"transcript"_s,
         token.transcriptEnabled ? u"server-side ON"_s : u"off (recorder not deployed)"_s);
    _safeNotify();
}

bool LiveMediaController::_tokenExpiring(const VideoTokenInfo& token) const
{
    const std::optional<QDateTime> expiry = token.expiresAt();
    // A token without an expiry never counts as expiring. With a margin of 60 seconds, one that
    // ends at 12:00:30 is already replaced at 12:00:00, since 12:00:30 is not after 12:01:00.
    return expiry && *expiry <= _clock->now().addSecs(kTokenRenewalMargin.count());
}

QCoro::Task<LiveMediaController::JoinOutcome>
LiveMediaController::_joinRoom(VideoTokenInfo token, std::shared_ptr<MediaRoom>& room,
                               QMetaObject::Connection& forwarding)
{
    try {
        // Thrown inside the try block, so a missing room client takes the same path as any failed
        // join.
        if (!_platform.rooms)
            throw MediaRoomError(MediaRoomError::Kind::Unreachable, u"Could not reach the media server."_s);
        MediaRoomOptions options = roomOptions(_resolvedInputId);
        options.syntheticMicrophone = _platform.syntheticMicrophone;
        if (options.syntheticMicrophone) {
            // A generated sound is measured as it was made: noise suppression would take a steady tone
            // for noise.
            options.microphone =
                AudioCaptureConstraints{false, false, false, false, options.microphone.deviceId};
        }
        options.syntheticCamera = _platform.syntheticCamera;
        options.localAddresses = roomLocalAddresses(token.url, _platform.localAddresses);
        room = _platform.rooms->createRoom(options);
        forwarding =
            QObject::connect(room.get(), &MediaRoom::changed, this, &LiveMediaController::_safeNotify);
        // Kept in the member as well, so that `leave` and `dispose` can cut the forwarding of a
        // joined room.
        _forwarding = forwarding;
        // Attached before connecting, so that events raised during the join are not missed.
        _attachListener(room);
        const MediaRoomConnectOptions defaults;
        // `room` refers to the caller's variable; this second pointer holds the room itself for
        // the length of the wait.
        const std::shared_ptr<MediaRoom> joining = room;
        co_await joining->connect(token.url, token.token, defaults);
    } catch (...) {
        co_return JoinOutcome{std::current_exception()};
    }
    co_return JoinOutcome{};
}

QCoro::Task<> LiveMediaController::probe()
{
    // Once a probe has finished, further calls do nothing, whether or not it found a token.
    if (_probed || _state == LiveMediaState::connecting || _joined())
        co_return;
    const QPointer<LiveMediaController> self(this);
    std::optional<VideoTokenInfo> token;
    try {
        token = co_await _fetchToken();
    } catch (...) {
        // A fetch that fails is treated like a call without a token: the probe reports
        // unavailability, not an error.
        token.reset();
    }
    if (!self)
        co_return;
    // Kept for `connect`, which then need not fetch a token again while this one is fresh.
    _tokenInfo = token;
    _probed = true;
    if (!_disposed && !token)
        _state = LiveMediaState::unavailable;
    _safeNotify();
}

void LiveMediaController::_attachListener(const std::shared_ptr<MediaRoom>& room)
{
    // At most one room is listened to at a time; attaching to a new one cuts the connections to
    // the previous one.
    _dropListener();
    MediaRoom* r = room.get();
    _listener << QObject::connect(r, &MediaRoom::resuming, this, [this] {
        // A resume and a full rejoin set the same flag; they differ only in the diagnostic entry.
        // `reconnected` or `disconnected` clears it.
        _reconnecting = true;
        diag(kMediaTag, u"reconnecting"_s, u"resume (ICE restart)"_s);
        _safeNotify();
    });
    _listener << QObject::connect(r, &MediaRoom::reconnecting, this, [this] {
        _reconnecting = true;
        diag(kMediaTag, u"reconnecting"_s, u"full rejoin"_s);
        _safeNotify();
    });
    _listener << QObject::connect(r, &MediaRoom::reconnectAttempt, this, [](int attempt, int maximum) {
        // Changes no state, so listeners are not notified.
        diag(kMediaTag, u"reconnect-attempt"_s, QString::number(attempt) + u'/' + QString::number(maximum));
    });
    _listener << QObject::connect(r, &MediaRoom::reconnected, this, [this, r] {
        _reconnecting = false;
        diag(kMediaTag, u"reconnected"_s, u"room="_s + r->name());
        _safeNotify();
    });
    _listener << QObject::connect(r, &MediaRoom::disconnected, this, [this](const QString& reason) {
        _reconnecting = false;
        diag(kMediaTag, u"disconnected"_s, reason);
        // A disconnect that is part of leaving or disposing is expected and must not turn into a
        // failure. `_room` stays set here; `_joined` becomes false through the state alone.
        if (!_disposed && !_leaving)
            _state = LiveMediaState::failed;
        _safeNotify();
    });
    _listener << QObject::connect(r, &MediaRoom::participantConnected, this,
                                  [this](std::shared_ptr<RoomParticipant> p) {
                                      diag(kMediaTag, u"peer-joined"_s, p->identity);
                                      _safeNotify();
                                  });
    _listener << QObject::connect(r, &MediaRoom::participantDisconnected, this,
                                  [this](std::shared_ptr<RoomParticipant> p) {
                                      diag(kMediaTag, u"peer-left"_s, p->identity);
                                      _safeNotify();
                                  });
    _listener << QObject::connect(
        r, &MediaRoom::trackSubscribed, this,
        [this](std::shared_ptr<RoomParticipant> p, std::shared_ptr<TrackPublication> t) {
            diag(kMediaTag, u"track-subscribed"_s, p->identity + u' ' + t->kind);
            _safeNotify();
        });
    _listener << QObject::connect(
        r, &MediaRoom::trackUnsubscribed, this,
        [this](std::shared_ptr<RoomParticipant> p, std::shared_ptr<TrackPublication> t) {
            diag(kMediaTag, u"track-unsubscribed"_s, p->identity + u' ' + t->kind);
            _safeNotify();
        });
    // These events carry nothing that is stored here: mute and speaker state is read from the room
    // when asked for, so a notification is enough.
    _listener << QObject::connect(r, &MediaRoom::trackMuted, this, &LiveMediaController::_safeNotify);
    _listener << QObject::connect(r, &MediaRoom::trackUnmuted, this, &LiveMediaController::_safeNotify);
    _listener << QObject::connect(r, &MediaRoom::activeSpeakersChanged, this,
                                  &LiveMediaController::_safeNotify);
    _listener << QObject::connect(r, &MediaRoom::dataReceived, this, &LiveMediaController::_onData);
}

void LiveMediaController::_dropListener()
{
    for (const QMetaObject::Connection& connection : std::as_const(_listener))
        QObject::disconnect(connection);
    _listener.clear();
}

void LiveMediaController::_stopForwarding()
{
    // Separate from `_dropListener`, which leaves this connection in place; a full stop needs both
    // calls.
    QObject::disconnect(_forwarding);
}

QCoro::Task<> LiveMediaController::_bindResolvedInput()
{
    if (!_resolvedInputId || _resolvedInputId->isEmpty() || !_platform.engine)
        co_return;
    const std::shared_ptr<WebRtc> engine = _platform.engine;
    try {
        // A failure is swallowed, so the microphone switch goes on with whatever input the engine
        // already uses.
        co_await engine->selectAudioInput(*_resolvedInputId);
    } catch (...) {
    }
}

// The room a switch works on: joined first when it is not; none when the join did not end in the room
// or the room has no local participant.
QCoro::Task<std::shared_ptr<MediaRoom>> LiveMediaController::_joinedRoom()
{
    const QPointer<LiveMediaController> self(this);
    if (!_joined()) {
        co_await connect();
        // `connect` can return without an error and still not be in the room, for example without
        // a token or with a blocked microphone, so the result is tested again.
        if (!self || !_joined())
            co_return std::shared_ptr<MediaRoom>();
    }
    std::shared_ptr<MediaRoom> room = _room;
    if (!room->localParticipant())
        co_return std::shared_ptr<MediaRoom>();
    co_return room;
}

QCoro::Task<> LiveMediaController::toggleMic()
{
    if (_busy)
        co_return;
    const QPointer<LiveMediaController> self(this);
    // Awaited before `_busy` is set, so an exception from the join, such as a refused permission,
    // does not leave the switches locked.
    const std::shared_ptr<MediaRoom> room = co_await _joinedRoom();
    if (!self || !room)
        co_return;
    // Read after the join, which resets `_micOn`. A toggle from outside the call therefore joins
    // and turns the microphone on.
    const bool target = !_micOn;
    _busy = true;
    _safeNotify();
    // The input matters only when capture is about to start; switching off leaves the engine's
    // choice alone.
    if (target) {
        co_await _bindResolvedInput();
        if (!self)
            co_return;
    }
    try {
        co_await room->setMicrophoneEnabled(target);
        // Set only after the room has accepted the switch; on an error the flag keeps its old
        // value.
        if (self && !_disposed)
            _micOn = target;
    } catch (...) {
        diag(kMediaTag, u"mic-error"_s, errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    _busy = false;
    _safeNotify();
}

QCoro::Task<> LiveMediaController::toggleCam()
{
    // Also refused while leaving, since a camera switch started then would hold up the closing of
    // the room.
    if (_busy || _leaving || _disposed)
        co_return;
    const QPointer<LiveMediaController> self(this);
    const std::shared_ptr<MediaRoom> room = co_await _joinedRoom();
    if (!self || !room)
        co_return;
    const bool target = !_camOn;
    const QString next = target ? u"true"_s : u"false"_s;
    _busy = true;
    // Each switch makes its own gate, opened on success and failure alike and before the
    // controller is looked at again. It is shared because the wait started by `dispose` can
    // outlive the controller.
    const std::shared_ptr<bool> gate = std::make_shared<bool>(false);
    _opGate = gate;
    _safeNotify();
    // Checked again because a listener may have left or disposed during the notification just
    // sent.
    if (!_leaving && !_disposed) {
        try {
            // The trail entries enclose the platform call, so a BEGIN without an OK or CAUGHT
            // shows that it did not return.
            ssCrumb(u"cam.setEnabled BEGIN next="_s + next);
            co_await room->setCameraEnabled(target);
            ssCrumb(u"cam.setEnabled OK next="_s + next);
            // A switch that outlasted `leave` (which waits for it only so long) belongs to a room that
            // is gone: the camera of the next join starts off.
            if (self && !_disposed && _room == room)
                _camOn = target;
        } catch (...) {
            const QString text = errorText(std::current_exception());
            ssCrumb(u"cam.setEnabled CAUGHT "_s + text);
            diag(kMediaTag, u"cam-error"_s, text);
        }
    }
    *gate = true;
    if (!self)
        co_return;
    _busy = false;
    _safeNotify();
}

QCoro::Task<> LiveMediaController::republishMic()
{
    // `_joined` is tested before `_room` is dereferenced, as it also proves that the pointer is
    // set.
    if (_busy || _disposed || !_joined() || !_micOn || !_room->localParticipant())
        co_return;
    const QPointer<LiveMediaController> self(this);
    const std::shared_ptr<MediaRoom> room = _room;
    _busy = true;
    _safeNotify();
    try {
        // Off, bind, on: the input is chosen while the microphone is off, so that the new capture
        // starts on it. `_micOn` stays true throughout, as the user's choice does not change.
        co_await room->setMicrophoneEnabled(false);
        co_await _bindResolvedInput();
        co_await room->setMicrophoneEnabled(true);
        diag(kMediaTag, u"mic-reasserted"_s, u"call join"_s);
    } catch (...) {
        diag(kMediaTag, u"mic-reassert-error"_s, errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    _busy = false;
    _safeNotify();
}

QCoro::Task<> LiveMediaController::leave()
{
    const QPointer<LiveMediaController> self(this);
    // Set before the first wait: from here on new camera switches are refused and a disconnect no
    // longer counts as a failure.
    _leaving = true;
    // Lets a camera switch in progress finish before its room is closed, but for no longer than
    // the gate limit.
    co_await waitForGate(_clock, _opGate);
    if (!self)
        co_return;
    ++_joinGeneration;
    // The room is taken out of the member before it is closed, so during that wait the other
    // methods already see a controller that has left.
    const std::shared_ptr<MediaRoom> room = std::exchange(_room, nullptr);
    _micOn = false;
    _camOn = false;
    // With a token still at hand the user can join again from idle.
    _state = _tokenInfo ? LiveMediaState::idle : LiveMediaState::unavailable;
    _reconnecting = false;
    _dropListener();
    _safeNotify();
    if (room) {
        _stopForwarding();
        co_await closeRoom(room);
        if (!self)
            co_return;
    }
    _leaving = false;
}

void LiveMediaController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _leaving = true;
    // Makes a join that is still waiting see itself as overtaken and close its own room, which
    // `_room` does not yet hold.
    ++_joinGeneration;
    _dropListener();
    const std::shared_ptr<MediaRoom> room = std::exchange(_room, nullptr);
    _stopForwarding();
    // The lambda captures nothing and gets all it needs as parameters, which are copied into the
    // coroutine; it can therefore run on after the controller is destroyed. The clock is a plain
    // pointer and has to outlive this wait.
    spawn([](Clock* clock, std::shared_ptr<bool> gate, std::shared_ptr<MediaRoom> room) -> QCoro::Task<> {
        co_await waitForGate(clock, gate);
        co_await closeRoom(room);
    }(_clock, _opGate, room));
}

// --- devices --------------------------------------------------------------------------------------

QCoro::Task<QList<AudioDevice>> LiveMediaController::audioInputs()
{
    const QString kind = u"audioinput"_s;
    co_return co_await audioDevicesOfKind(_platform.engine, kind);
}

QCoro::Task<QList<AudioDevice>> LiveMediaController::audioOutputs()
{
    const QString kind = u"audiooutput"_s;
    co_return co_await audioDevicesOfKind(_platform.engine, kind);
}

std::optional<QString> LiveMediaController::effectiveInputId(const QList<AudioDevice>& inputs) const
{
    if (inputs.isEmpty())
        return std::nullopt;
    // The user's choice comes first, then the device of the live local track, then the default
    // entry. With "default" and "usb1" listed, a chosen "usb2" that was unplugged and a live track
    // on "usb1", the answer is "usb1".
    if (listed(inputs, _selectedMicId))
        return _selectedMicId;
    std::optional<QString> live;
    try {
        if (_room && _room->localParticipant()) {
            const std::shared_ptr<TrackPublication> audio =
                firstOf(*_room->localParticipant(), u"audio"_s,
                        [](const TrackPublication& p) { return p.track != nullptr; });
            if (audio)
                live = audio->track->deviceId();
        }
    } catch (...) {
        live.reset();
    }
    if (listed(inputs, live))
        return live;
    return defaultEntry(inputs);
}

std::optional<QString> LiveMediaController::effectiveOutputId(const QList<AudioDevice>& outputs) const
{
    if (outputs.isEmpty())
        return std::nullopt;
    if (listed(outputs, _selectedSpeakerId))
        return _selectedSpeakerId;
    // Unlike the input, there is no live track to ask, so an unlisted choice falls straight back
    // to the default entry.
    return defaultEntry(outputs);
}

QCoro::Task<> LiveMediaController::selectMic(QString id)
{
    const QPointer<LiveMediaController> self(this);
    // Hides the free function of the same name within this method.
    const QString defaultEntry = QString::fromLatin1(kDefaultInputId);
    const std::optional<AudioInputResolver::Choice> choice =
        co_await AudioInputResolver::pick(_platform.engine, _platform.preferences, id, defaultEntry);
    if (!self || !choice)
        co_return;
    // `chosen` is what the device list shows as selected; `bound` is what the next join or
    // microphone start uses. The room is not touched here.
    _selectedMicId = choice->chosen;
    _resolvedInputId = choice->bound;
    _safeNotify();
}

QCoro::Task<> LiveMediaController::selectSpeaker(QString id)
{
    const QPointer<LiveMediaController> self(this);
    const QString speaker = QString::fromLatin1(kSpeakerId);
    const QString earpiece = QString::fromLatin1(kEarpieceId);
    const bool applied = co_await pickAudioOutput(_platform.engine, id, speaker, earpiece);
    if (!self || !applied)
        co_return;
    // Remembered only when the output was really switched, so the list does not show a device that
    // was not applied.
    _selectedSpeakerId = id;
    _safeNotify();
}

// --- participants ---------------------------------------------------------------------------------

QList<std::shared_ptr<RoomParticipant>> LiveMediaController::participants() const
{
    QList<std::shared_ptr<RoomParticipant>> out;
    if (!_room)
        return out;
    // The local participant comes first, followed by the remote ones in the room's order. Screen
    // participants are left out because they carry a shared screen, not a person.
    if (const std::shared_ptr<RoomParticipant> local = _room->localParticipant();
        local && !isScreenParticipant(*local))
        out << local;
    for (const std::shared_ptr<RoomParticipant>& remote : _room->remoteParticipants())
        if (!isScreenParticipant(*remote))
            out << remote;
    return out;
}

std::shared_ptr<MediaStreamTrack> LiveMediaController::firstVideo(const RoomParticipant& participant)
{
    const std::shared_ptr<TrackPublication> video =
        firstOf(participant, u"video"_s, [](const TrackPublication& p) {
            // A muted camera is skipped like a missing one, so a null result means there is no
            // picture to show.
            return !p.muted && p.source != TrackSource::ScreenShare && p.track;
        });
    return video ? video->track : nullptr;
}

bool LiveMediaController::isMicMuted(const RoomParticipant& participant)
{
    const std::shared_ptr<TrackPublication> microphone =
        firstOf(participant, u"audio"_s,
                [](const TrackPublication& p) { return p.source == TrackSource::Microphone; });
    // A participant who has not published a microphone counts as muted.
    return !microphone || microphone->muted;
}

bool LiveMediaController::isScreenParticipant(const RoomParticipant& participant)
{
    return participant.identity.endsWith(QLatin1StringView(kScreenSuffix));
}

std::shared_ptr<MediaStreamTrack> LiveMediaController::screenShareTrack() const
{
    if (!_room)
        return nullptr;
    QList<std::shared_ptr<RoomParticipant>> everyone;
    if (const std::shared_ptr<RoomParticipant> local = _room->localParticipant())
        everyone << local;
    // Screen participants are deliberately still in this list, unlike in `participants`, since
    // their track may be the one wanted. If several people share, the local one wins, then the
    // first remote one.
    everyone << _room->remoteParticipants();
    for (const std::shared_ptr<RoomParticipant>& participant : std::as_const(everyone)) {
        const std::shared_ptr<TrackPublication> screen =
            firstOf(*participant, u"video"_s, [](const TrackPublication& p) {
                return !p.muted && p.source == TrackSource::ScreenShare && p.track;
            });
        if (screen)
            return screen->track;
    }
    return nullptr;
}

std::optional<QString> LiveMediaController::localAudioTrackId() const
{
    if (!_room || !_room->localParticipant())
        return std::nullopt;
    const std::shared_ptr<TrackPublication> audio = firstOf(
        *_room->localParticipant(), u"audio"_s, [](const TrackPublication& p) { return p.track != nullptr; });
    // There is no track until the microphone has been published, so a null id is normal after a
    // join.
    if (!audio)
        return std::nullopt;
    return audio->track->id();
}

// --- data messages --------------------------------------------------------------------------------

QCoro::Task<> LiveMediaController::sendBye()
{
    if (!_joined() || !_room->localParticipant())
        co_return;
    // The send may hang on a dying connection: the call ends after the limit regardless.
    const auto finished = std::make_shared<bool>(false);
    // Sending runs on its own, with the room and the flag as shared parameters, so it may finish
    // after `sendBye` has returned. The flag is also set when sending fails, which ends the wait
    // early.
    spawn([](std::shared_ptr<MediaRoom> room, std::shared_ptr<bool> finished) -> QCoro::Task<> {
        const QByteArray payload = room_data::byePayload();
        const QString topic = QString::fromLatin1(room_data::kByeTopic);
        try {
            co_await room->publishData(payload, topic, true);
        } catch (...) {
        }
        *finished = true;
    }(_room, finished));
    const std::function<bool()> done = [finished] { return *finished; };
    co_await waitUntil(_clock, done, kByeLimit);
}

QCoro::Task<> LiveMediaController::sendChat(QString text)
{
    const QString line = text.trimmed();
    // Text of nothing but spaces is dropped without a message, as is any text outside a joined
    // room.
    if (line.isEmpty() || !_joined() || !_room->localParticipant())
        co_return;
    const QPointer<LiveMediaController> self(this);
    const std::shared_ptr<MediaRoom> room = _room;
    const QString own = room->localParticipant()->name;
    const QString name = own.isEmpty() ? u"You"_s : own;
    const QByteArray payload = room_data::chatPayload(name, line);
    const QString topic = QString::fromLatin1(room_data::kChatTopic);
    bool sent = true;
    try {
        co_await room->publishData(payload, topic, true);
    } catch (...) {
        sent = false;
        diag(kMediaTag, u"chat-send-error"_s, errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    // A line that could not be sent is still added, with `sent` false, so that the user sees what
    // did not go out. Own lines do not raise the unread count.
    _appendChat(CallChatMessage{name, line, true, sent}, false);
}

void LiveMediaController::_appendChat(const CallChatMessage& message, bool incoming)
{
    _chatMessages.append(message);
    // The message is already in the list when the callback runs, but an incoming one is not yet in
    // the unread count.
    if (onChatMessage)
        onChatMessage(message);
    if (incoming)
        ++_unreadChat;
    _safeNotify();
}

void LiveMediaController::markChatRead()
{
    // Returning without a notification keeps a listener that marks the chat read on every change
    // from calling itself endlessly.
    if (_unreadChat == 0)
        return;
    _unreadChat = 0;
    _safeNotify();
}

QCoro::Task<> LiveMediaController::sendShareControl(QList<QPair<QString, QString>> fields)
{
    const QByteArray payload = room_data::orderedObject(fields);
    co_await _sendShare(payload);
}

QCoro::Task<> LiveMediaController::_sendShare(QByteArray payload)
{
    if (!_joined() || !_room->localParticipant())
        co_return;
    const std::shared_ptr<MediaRoom> room = _room;
    const QString topic = QString::fromLatin1(room_data::kShareTopic);
    try {
        co_await room->publishData(payload, topic, true);
    } catch (...) {
        // A failed send is only logged; callers cannot tell it from a delivered message.
        diag(kMediaTag, u"share-send-error"_s, errorText(std::current_exception()));
    }
}

QCoro::Task<> LiveMediaController::requestMute(QString identity)
{
    // Travels on the share topic like the other control messages; the receiver tells it apart by
    // its "t" value in `_onShareMessage`.
    const QByteArray payload = room_data::mutePayload(identity);
    co_await _sendShare(payload);
}

void LiveMediaController::_onData(const QByteArray& payload, const QString& topic,
                                  const std::shared_ptr<RoomParticipant>& sender)
{
    if (_disposed)
        return;
    if (topic == QLatin1StringView(room_data::kByeTopic)) {
        // Only records the hang-up and stays in the room; leaving is up to the listener. The next
        // successful join clears the flag.
        _peerHungUp = true;
        diag(kMediaTag, u"peer-hung-up"_s, sender ? sender->identity : QString());
        _safeNotify();
        return;
    }
    if (topic == QLatin1StringView(room_data::kChatTopic)) {
        // With chat switched off, incoming lines are dropped before they are read and are not
        // counted as unread.
        if (!_chatEnabled)
            return;
        const std::optional<room_data::ChatLine> line =
            room_data::readChat(payload, sender ? std::optional<QString>(sender->name) : std::nullopt);
        if (line)
            _appendChat(CallChatMessage{line->name, line->text, false, true}, true);
        return;
    }
    // Messages on any other topic are ignored.
    if (topic == QLatin1StringView(room_data::kShareTopic))
        _onShareMessage(payload, sender);
}

void LiveMediaController::_onShareMessage(const QByteArray& payload,
                                          const std::shared_ptr<RoomParticipant>& sender)
{
    const std::optional<QJsonObject> message = room_data::readObject(payload);
    // A payload that does not read as a JSON object is dropped silently.
    if (!message)
        return;
    const QString senderIdentity = sender ? sender->identity : QString();
    if (message->value("t"_L1).toString() == "mute"_L1) {
        if (!room_data::muteAppliesToMe(*message, localIdentity().value_or(QString()), senderIdentity))
            return;
        // `toggleMic` only flips the state, so without this check a mute request would turn on a
        // microphone that is off.
        if (!_micOn)
            return;
        spawn(toggleMic());
        if (onMutedByHost)
            onMutedByHost();
        return;
    }
    // Everything but a mute request goes to the callback unread, with an empty identity when the
    // sender is unknown.
    if (onShareSignal)
        onShareSignal(*message, senderIdentity);
}

} // namespace quorvel
