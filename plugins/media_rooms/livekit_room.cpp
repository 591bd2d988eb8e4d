/*
 * Keeps a room's roster and local publications in step with a media server reached through a
 * RoomSession. Signals from the session's current transport fill the roster: the join answer
 * builds it, updates change it, and media tracks wait in _pendingTracks until their publication is
 * known. Local sound and video go the other way, from an opened capture stream through _publish(),
 * which asks the server, adds the track and negotiates. The stream members outlive a lost
 * connection, which lets a rejoin publish them again. Coroutines hold a copy of _alive and check
 * it after an await before they touch the room.
 */
#include "livekit_room.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_registrar.h"
#include "one_shot.h"

#include <QTimer>

#include <array>
#include <exception>
#include <optional>
#include <stdexcept>

namespace quorvel {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

TrackSource sourceOf(livekit::TrackSource source)
{
    switch (source) {
    case livekit::CAMERA:
        return TrackSource::Camera;
    case livekit::MICROPHONE:
        return TrackSource::Microphone;
    case livekit::SCREEN_SHARE:
        return TrackSource::ScreenShare;
    case livekit::SCREEN_SHARE_AUDIO:
        return TrackSource::ScreenShareAudio;
    default:
        return TrackSource::Unknown;
    }
}

QString kindOf(livekit::TrackType type)
{
    // Every type other than VIDEO counts as audio.
    return type == livekit::VIDEO ? QStringLiteral("video") : QStringLiteral("audio");
}

std::shared_ptr<TrackPublication> publicationOf(const RoomParticipant& participant, const QString& sid)
{
    for (const std::shared_ptr<TrackPublication>& publication : participant.publications)
        if (publication->sid == sid)
            return publication;
    return nullptr;
}

VideoCaptureConstraints liveKitCaptureConstraints(const MediaRoomOptions::VideoCapture& wanted)
{
    return {QString(), wanted.width, wanted.height, wanted.frameRate, wanted.maxBitrate};
}

} // namespace

LiveKitRoom::LiveKitRoom(std::shared_ptr<WebRtc> engine, MediaRoomOptions options, ReconnectPolicy policy,
                         QObject* parent)
    : MediaRoom(parent)
    , _engine(std::move(engine))
    , _options(std::move(options))
    , _policy(std::move(policy))
{
    // Without an engine there is no session: connect() and publishData() then throw, and
    // maxReconnectAttempts() gives 0.
    if (!_engine)
        return;
    _session = new RoomSession(_engine, _policy, this);
    // The first transport already exists, so it is wired by hand; later ones come through
    // transportReplaced.
    _wire(_session->transport());
    QObject::connect(_session, &RoomSession::transportReplaced, this, &LiveKitRoom::_wire);
    QObject::connect(_session, &RoomSession::reconnecting, this, &MediaRoom::reconnecting);
    QObject::connect(_session, &RoomSession::reconnectAttempt, this, &MediaRoom::reconnectAttempt);
    // Listeners hear of the reconnection first, then the stored permission goes out before any
    // track is announced again. The republishing is not awaited; it runs on by itself and reports
    // its own failures.
    QObject::connect(_session, &RoomSession::reconnected, this, [this] {
        Q_EMIT reconnected();
        _sendSubscriptionPermission();
        _republishAfterRejoin();
    });
    QObject::connect(_session, &RoomSession::disconnected, this, &LiveKitRoom::_onDisconnected);
    QObject::connect(_session, &RoomSession::dataReceived, this,
                     [this](const QByteArray& payload, const QString& topic, const QString& sender, bool) {
                         Q_EMIT dataReceived(payload, topic, _byIdentity(sender));
                     });
}

// Clearing the shared flag tells coroutines still suspended that the room is gone; they hold their
// own copy of the pointer, so they can read it after the members are destroyed.
LiveKitRoom::~LiveKitRoom()
{
    *_alive = false;
    if (_microphoneStream)
        _microphoneStream->dispose();
    if (_cameraStream)
        _cameraStream->dispose();
    if (_screenStream)
        _screenStream->dispose();
}

int LiveKitRoom::maxReconnectAttempts() const
{
    return _session ? _session->maxAttempts() : 0;
}

QCoro::Task<> LiveKitRoom::connect(QString url, QString token, MediaRoomConnectOptions options)
{
    if (!_session)
        throw MediaRoomError(MediaRoomError::Kind::Unreachable,
                             QStringLiteral("Could not reach the media server."));
    // Cleared before joining, because publishing and switching tracks are refused while it is set.
    _left = false;
    RoomConnectOptions connectOptions;
    connectOptions.signal.autoSubscribe = options.autoSubscribe;
    // A server that adapts the streams it sends waits for the size each video is shown at, which this
    // client does not report (nothing shows remote video at a size of its own yet): it asks for none.
    connectOptions.signal.adaptiveStream = false;
    connectOptions.localAddresses = _options.localAddresses;
    const std::shared_ptr<bool> alive = _alive;
    const livekit::JoinResponse join = co_await _session->connect(url, token, connectOptions);
    if (!*alive)
        co_return;
    // The answer's contents are not needed here: _takeJoin() receives them through the transport's
    // joinAnswered signal.
    Q_UNUSED(join);
    Q_EMIT changed();
}

// Does not set _left itself; _onDisconnected() does that when the session reports the end. After
// that a further call does nothing.
QCoro::Task<> LiveKitRoom::disconnect()
{
    if (_session && !_left)
        _session->leave();
    co_return;
}

// Ends the captures but does not leave the room, which is the part of disconnect(). Each stream
// member is emptied before its stream is disposed, so a second call or the destructor finds
// nothing to end. A _publish() that is still negotiating sees that its stream was replaced by null
// and adds no publication.
QCoro::Task<> LiveKitRoom::dispose()
{
    if (_microphoneStream)
        std::exchange(_microphoneStream, nullptr)->dispose();
    _microphone.reset();
    if (_cameraStream)
        std::exchange(_cameraStream, nullptr)->dispose();
    _camera.reset();
    if (_screenStream)
        std::exchange(_screenStream, nullptr)->dispose();
    _screen.reset();
    co_return;
}

// The first switch-on opens and publishes the microphone; later switches only mute and unmute that
// same publication, so its sid stays. Switching off before anything is published does nothing.
QCoro::Task<> LiveKitRoom::setMicrophoneEnabled(bool enabled)
{
    if (!_local || _left)
        throw std::runtime_error("The room is not joined.");
    if (!_microphone) {
        if (!enabled)
            co_return;
        co_await _publishMicrophone();
        co_return;
    }
    // This copy keeps the publication alive if a listener of the signals below causes _microphone
    // to be reset.
    const std::shared_ptr<TrackPublication> microphone = _microphone;
    microphone->track->setEnabled(enabled);
    microphone->muted = !enabled;
    // Remembered for _publish(): a microphone muted before a rejoin is announced as muted and
    // stays off afterwards.
    _microphoneEnabled = enabled;
    _session->transport()->signal()->sendMuteTrack(microphone->sid, !enabled);
    if (enabled)
        Q_EMIT trackUnmuted(_local, microphone);
    else
        Q_EMIT trackMuted(_local, microphone);
    Q_EMIT changed();
}

// Unlike the microphone, a camera switched off is unpublished and its capture ended; switching it
// on again opens a new capture and gets a new publication.
QCoro::Task<> LiveKitRoom::setCameraEnabled(bool enabled)
{
    if (!enabled) {
        co_await _unpublishVideo(livekit::CAMERA);
        co_return;
    }
    const VideoCaptureConstraints constraints = liveKitCaptureConstraints(_options.camera);
    // Named before the await: g++ 12 destroys a temporary built in an awaited call's arguments twice.
    VideoOpener open = [engine = _engine, constraints, synthetic = _options.syntheticCamera]() {
        return synthetic ? engine->createSyntheticVideo(constraints) : engine->getUserVideo(constraints);
    };
    co_await _enableVideo(livekit::CAMERA, std::move(open));
}

QCoro::Task<> LiveKitRoom::setScreenShareEnabled(bool enabled, QString sourceId)
{
    if (!enabled) {
        co_await _unpublishVideo(livekit::SCREEN_SHARE);
        co_return;
    }
    const VideoCaptureConstraints constraints = liveKitCaptureConstraints(_options.screenShare);
    // No source named: the whole of the first screen.
    const QString source = sourceId.isEmpty() ? QStringLiteral("screen:0") : sourceId;
    // Captures by value: the opener moves into the coroutine's frame with its own reference to the
    // engine, so it needs nothing from the room while the capture opens.
    VideoOpener open = [engine = _engine, constraints, source]() {
        return engine->getDisplayMedia(source, constraints);
    };
    co_await _enableVideo(livekit::SCREEN_SHARE, std::move(open));
}

// Returns the member itself, so callers can assign or empty it. Any source but SCREEN_SHARE means
// the camera. A caller must not keep the reference across an await, as the room may be gone by
// then.
std::shared_ptr<MediaStream>& LiveKitRoom::_videoStream(livekit::TrackSource source)
{
    return source == livekit::SCREEN_SHARE ? _screenStream : _cameraStream;
}

std::shared_ptr<TrackPublication>& LiveKitRoom::_videoPublication(livekit::TrackSource source)
{
    return source == livekit::SCREEN_SHARE ? _screen : _camera;
}

// Opens the camera or the screen and publishes it; a second switch-on while one runs or is done does
// nothing. A capture that cannot be published is not left running.
QCoro::Task<> LiveKitRoom::_enableVideo(livekit::TrackSource source, VideoOpener open)
{
    if (!_local || _left)
        throw std::runtime_error("The room is not joined.");
    // A filled stream slot means the video is on or being published.
    if (_videoStream(source))
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    // Opening can take a while, so the conditions checked above may no longer hold when it
    // returns; they are checked again below, with *alive first because the others read members.
    std::shared_ptr<MediaStream> stream = co_await open();
    if (!*alive || _videoStream(source) || !_local || _left) {
        // Switched on twice, or the room went away while the capture opened.
        stream->dispose();
        co_return;
    }
    if (stream->tracks().isEmpty()) {
        stream->dispose();
        throw std::runtime_error(source == livekit::CAMERA ? "The camera gave no picture."
                                                           : "The screen gave no picture.");
    }
    // Filled before publishing, for two reasons: _publish() takes its stream from this slot, and a
    // second switch-on sees it and returns.
    _videoStream(source) = stream;
    // C++ allows no co_await inside a catch block, so the exception is carried out of it and
    // thrown again after the clean-up.
    std::exception_ptr failure;
    try {
        co_await _publish(source);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Cleans up only its own stream: if the video was switched off and on again during publishing,
    // the slot holds another capture that must keep running.
    if (*alive && _videoStream(source) == stream)
        co_await _unpublishVideo(source);
    std::rethrow_exception(failure);
}

// Takes the camera or the screen off the publisher connection and offers it again: the server sees the
// line go inactive and ends the track for everyone. The capture ends with it.
QCoro::Task<> LiveKitRoom::_unpublishVideo(livekit::TrackSource source)
{
    // Both slots are emptied before any signal or await. An overlapping call then finds nothing to
    // do, and a _publish() in flight no longer finds its stream and adds no publication.
    const std::shared_ptr<MediaStream> stream = std::exchange(_videoStream(source), nullptr);
    const std::shared_ptr<TrackPublication> publication = std::exchange(_videoPublication(source), nullptr);
    if (!stream && !publication)
        co_return;
    // The publication is missing when the video is switched off before the server has taken it;
    // the stream alone is then cleaned up.
    if (publication && _local)
        _local->publications.removeAll(publication);
    // After leaving there is no connection to change, so just the local capture is ended.
    RoomTransport* transport = _session && !_left ? _session->transport() : nullptr;
    const std::shared_ptr<RtcPeerConnection> publisher = transport ? transport->publisher() : nullptr;
    if (stream) {
        for (const std::shared_ptr<MediaStreamTrack>& track : stream->tracks()) {
            if (publisher)
                publisher->removeTrack(track);
        }
        stream->dispose();
    }
    // Emitted before the negotiation, so listeners see the video off without waiting for the
    // server.
    Q_EMIT changed();
    if (!publisher)
        co_return;
    // The track is off here whatever the offer's fate: a transport that cannot offer is lost, and the
    // rejoin that follows publishes only what is on.
    try {
        // Nothing after this await touches a member, which is why no check of _alive follows.
        co_await transport->negotiate();
    } catch (const std::exception& e) {
        qWarning("media room: the removal of a video was not offered: %s", e.what());
    }
}

QCoro::Task<> LiveKitRoom::publishData(QByteArray payload, QString topic, bool reliable)
{
    if (!_session || _left)
        throw std::runtime_error("The room is not joined.");
    _session->transport()->publishData(payload, topic, reliable);
    co_return;
}

QCoro::Task<> LiveKitRoom::setTrackSubscriptionPermissions(bool allParticipants, QStringList identities)
{
    if (!_session || _left)
        throw std::runtime_error("The room is not joined.");
    livekit::SubscriptionPermission permission;
    permission.set_all_participants(allParticipants);
    // The identities are ignored when everyone is allowed. With false and two identities, the
    // message carries two entries, each allowing all tracks; with false and an empty list it names
    // nobody.
    if (!allParticipants) {
        for (const QString& identity : identities) {
            livekit::TrackPermission* allowed = permission.add_track_permissions();
            allowed->set_participant_identity(identity.toStdString());
            allowed->set_all_tracks(true);
        }
    }
    // Kept, not just sent, because the handler of reconnected sends it again on the new
    // connection.
    _subscriptionPermission = permission;
    _sendSubscriptionPermission();
    co_return;
}

void LiveKitRoom::_sendSubscriptionPermission()
{
    // Sends nothing until a permission has been set once.
    if (_subscriptionPermission && _session)
        _session->transport()->signal()->sendSubscriptionPermission(*_subscriptionPermission);
}

QCoro::Task<> LiveKitRoom::_publishMicrophone()
{
    const std::shared_ptr<bool> alive = _alive;
    std::shared_ptr<MediaStream> stream;
    if (_options.syntheticMicrophone) {
        stream = co_await _engine->createSyntheticStream(*_options.syntheticMicrophone, _options.microphone);
    } else {
        stream = co_await _engine->getUserMedia(_options.microphone);
    }
    // No member will ever own this stream now, so it must be ended here.
    if (!*alive) {
        stream->dispose();
        co_return;
    }
    if (stream->tracks().isEmpty()) {
        stream->dispose();
        throw std::runtime_error("The microphone gave no track.");
    }
    // A stream can remain from an earlier attempt whose publication failed, since that leaves
    // _microphone empty and the next switch-on comes here again. The old capture is ended before
    // the new one takes its place.
    if (_microphoneStream)
        _microphoneStream->dispose();
    _microphoneStream = stream;
    // Must be set before _publish(), which reads it to decide whether the track is announced as
    // muted.
    _microphoneEnabled = true;
    co_await _publish(livekit::MICROPHONE);
}

// Asks the server to take the microphone or the camera, adds it to the publisher connection and offers
// again. Runs at the first publication and after each rejoin; the microphone keeps its state across
// them.
QCoro::Task<> LiveKitRoom::_publish(livekit::TrackSource source)
{
    const bool video = source != livekit::MICROPHONE;
    const std::shared_ptr<MediaStream> stream = video ? _videoStream(source) : _microphoneStream;
    // A source that is not on has no stream and is passed over quietly; _republishAfterRejoin()
    // relies on this when it tries all three.
    if (!stream || !_local || _left)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<MediaStreamTrack> track = stream->tracks().first();
    // Remembered to notice a reconnection during the wait: the pointer is compared with the
    // session's current transport before it is used again.
    RoomTransport* transport = _session->transport();
    (video ? _videoPublication(source) : _microphone).reset();
    // Only a microphone can be announced muted; a video that is off has no stream and does not get
    // here.
    const bool muted = !video && !_microphoneEnabled;

    livekit::AddTrackRequest request;
    // The track's own id comes back in the server's answer and is how the handler below tells this
    // answer from one for another track.
    request.set_cid(track->id().toStdString());
    request.set_source(source);
    request.set_muted(muted);
    // The engine sends plain Opus: redundant audio would be announced but never sent.
    request.set_disable_red(true);
    if (video) {
        const MediaRoomOptions::VideoCapture& size =
            source == livekit::SCREEN_SHARE ? _options.screenShare : _options.camera;
        request.set_name(source == livekit::SCREEN_SHARE ? "screen" : "camera");
        request.set_type(livekit::VIDEO);
        // These are the sizes asked for in the options, not ones measured from the capture.
        request.set_width(static_cast<uint32_t>(size.width));
        request.set_height(static_cast<uint32_t>(size.height));
    } else {
        request.set_name("microphone");
        request.set_type(livekit::AUDIO);
        // The request's flag is the inverse of the option: dtx true gives disable_dtx false.
        request.set_disable_dtx(!_options.dtx);
    }

    // The wait can end in three ways: with the server's track info, or with nullopt when time runs
    // out or the transport is destroyed. Each handler shares ownership of this object, so a late
    // one still has something valid to set after the coroutine has ended.
    const auto published = std::make_shared<OneShot<std::optional<livekit::TrackInfo>>>();
    // Connected before the request is sent, so that the answer cannot be missed.
    const QMetaObject::Connection answer =
        QObject::connect(transport->signal(), &SignalClient::trackPublished, this,
                         [published, cid = request.cid()](const livekit::TrackPublishedResponse& response) {
                             if (response.cid() == cid)
                                 published->set(response.track());
                         });
    // With the transport as context the timer's handler is dropped when the transport goes; the
    // destroyed handler on the next line ends the wait in that case.
    QTimer::singleShot(kPublishTimeout, transport, [published] { published->set(std::nullopt); });
    QObject::connect(transport, &QObject::destroyed, [published] { published->set(std::nullopt); });
    transport->signal()->sendAddTrack(request);
    OneShot<std::optional<livekit::TrackInfo>>::Awaiter waiting = published->wait();
    co_await waiting;
    if (!*alive)
        co_return;
    // Follows the check of *alive because the connection has the room as receiver: when the room
    // is destroyed, Qt has already removed it.
    QObject::disconnect(answer);
    // An answer is of use only on the transport that asked for it. If a reconnection replaced that
    // one meanwhile, the old pointer may dangle, so it is compared here and not dereferenced.
    if (!published->value() || _session->transport() != transport || _left)
        throw std::runtime_error(source == livekit::CAMERA ? "The media server did not take the camera."
                                 : source == livekit::SCREEN_SHARE
                                     ? "The media server did not take the screen."
                                     : "The media server did not take the microphone.");

    // The track joins the connection only after the server has accepted it; the negotiation then
    // offers the new line.
    transport->publisher()->addTrack(track, stream);
    co_await transport->negotiate();
    // Switched off meanwhile: the capture is gone and there is nothing to show.
    if (!*alive || !_local || (video ? _videoStream(source) : _microphoneStream) != stream)
        co_return;
    // Built only now, so the roster never shows a local track whose negotiation failed. Its sid is
    // the one the server gave, which later mute requests refer to.
    auto publication = std::make_shared<TrackPublication>();
    publication->sid = text(published->value()->sid());
    publication->kind = video ? QStringLiteral("video") : QStringLiteral("audio");
    publication->source = sourceOf(source);
    publication->muted = muted;
    publication->track = track;
    // Puts the remembered on or off state on the track itself, so a muted microphone stays silent
    // after a rejoin.
    if (!video)
        track->setEnabled(_microphoneEnabled);
    (video ? _videoPublication(source) : _microphone) = publication;
    _local->publications.append(publication);
    Q_EMIT changed();
}

// Nobody awaits the publications after a rejoin: a failure leaves that track unpublished until the
// owner switches it again, and is not an error of the rejoin.
QCoro::Task<> LiveKitRoom::_republishAfterRejoin()
{
    const std::shared_ptr<bool> alive = _alive;
    const std::array<livekit::TrackSource, 3> sources{livekit::MICROPHONE, livekit::CAMERA,
                                                      livekit::SCREEN_SHARE};
    // One after the other: each source is answered and negotiated before the next starts, and a
    // failure of one does not keep the others from being tried.
    for (const livekit::TrackSource source : sources) {
        try {
            co_await _publish(source);
        } catch (const std::exception& e) {
            qWarning("media room: the %s was not published again: %s",
                     source == livekit::CAMERA         ? "camera"
                     : source == livekit::SCREEN_SHARE ? "screen"
                                                       : "microphone",
                     e.what());
        }
        // Must come before the next round, since _publish() reads members at once.
        if (!*alive)
            co_return;
    }
}

// Runs for each transport in turn. The connections to an old one are not undone here; Qt removes
// them when that transport is destroyed.
void LiveKitRoom::_wire(RoomTransport* transport)
{
    QObject::connect(transport, &RoomTransport::joinAnswered, this, &LiveKitRoom::_takeJoin);
    QObject::connect(transport, &RoomTransport::remoteTrackAdded, this, &LiveKitRoom::_onRemoteTrack);
    SignalClient* signal = transport->signal();
    QObject::connect(signal, &SignalClient::participantsUpdated, this, &LiveKitRoom::_onUpdate);
    QObject::connect(signal, &SignalClient::speakersChanged, this, &LiveKitRoom::_onSpeakers);
    QObject::connect(signal, &SignalClient::muteRequested, this, &LiveKitRoom::_onServerMute);
}

// Rebuilds the roster at the first join and at each rejoin. For example, with A and B known and a
// rejoin answer listing B and C, B keeps its object, C is announced as connected and A as
// disconnected.
void LiveKitRoom::_takeJoin(const livekit::JoinResponse& join)
{
    _name = text(join.room().name());
    auto local = std::make_shared<RoomParticipant>();
    local->isLocal = true;
    local->sid = text(join.participant().sid());
    local->identity = text(join.participant().identity());
    local->name = text(join.participant().name());
    local->metadata = text(join.participant().metadata());
    // A new object with no publications; _publish() appends them again as the server accepts each
    // track.
    _local = local;
    // Only the publications are dropped. The capture streams stay, and they are what the
    // republishing after a rejoin starts from.
    _microphone.reset();
    _camera.reset();
    _screen.reset();

    // A rejoin keeps the participants that are still there (the same objects) and lets go of the rest.
    // Their tracks came over the connection that is gone: the new one sends them again.
    const QList<std::shared_ptr<RoomParticipant>> before = std::exchange(_remotes, {});
    // Newcomers are announced one by one only if there were remote participants before; otherwise
    // the changed() at the end stands for the whole roster.
    const bool rejoin = !before.isEmpty();
    _pendingTracks.clear();
    for (const std::shared_ptr<RoomParticipant>& participant : before) {
        for (const std::shared_ptr<TrackPublication>& publication :
             std::as_const(participant->publications)) {
            if (publication->track) {
                // The track is cleared before the signal, so listeners get a publication that no
                // longer has one.
                publication->track.reset();
                Q_EMIT trackUnsubscribed(participant, publication);
            }
        }
    }
    for (const livekit::ParticipantInfo& info : join.other_participants()) {
        std::shared_ptr<RoomParticipant> participant;
        for (const std::shared_ptr<RoomParticipant>& p : before)
            if (p->sid == text(info.sid()))
                participant = p;
        const bool known = participant != nullptr;
        if (!participant)
            participant = std::make_shared<RoomParticipant>();
        _remotes.append(participant);
        // Passing known as the announce flag signals mutes that changed during the gap for
        // participants listeners already have, but not for new ones.
        _updateParticipant(participant, info, known);
        if (rejoin && !known)
            Q_EMIT participantConnected(participant);
        _attachPendingTracks(participant);
    }
    // Has to wait until the loop above has filled _remotes, or participants still present would be
    // reported as gone.
    for (const std::shared_ptr<RoomParticipant>& p : before)
        if (!_remotes.contains(p))
            Q_EMIT participantDisconnected(p);
    Q_EMIT changed();
}

void LiveKitRoom::_onUpdate(const livekit::ParticipantUpdate& update)
{
    for (const livekit::ParticipantInfo& info : update.participants()) {
        const QString sid = text(info.sid());
        // The identity is compared as well as the sid, so an update about this user under another
        // sid does not add them as a remote participant.
        if (_local && (sid == _local->sid || text(info.identity()) == _local->identity)) {
            _local->name = text(info.name());
            _local->metadata = text(info.metadata());
            continue;
        }
        std::shared_ptr<RoomParticipant> participant = _remoteBySid(sid);
        if (info.state() == livekit::ParticipantInfo::DISCONNECTED) {
            if (!participant)
                continue;
            // Removed before the signals, so listeners that read the roster no longer find the
            // participant there.
            _remotes.removeAll(participant);
            for (const std::shared_ptr<TrackPublication>& publication :
                 std::as_const(participant->publications))
                if (publication->track)
                    Q_EMIT trackUnsubscribed(participant, publication);
            Q_EMIT participantDisconnected(participant);
            continue;
        }
        if (!participant) {
            participant = std::make_shared<RoomParticipant>();
            // Filled in before it is appended and announced, so listeners get a complete
            // participant; announce is false because nobody knows its tracks yet.
            _updateParticipant(participant, info, false);
            _remotes.append(participant);
            Q_EMIT participantConnected(participant);
        } else {
            _updateParticipant(participant, info, true);
        }
        // The media track may have arrived before this update named its publication; it is
        // attached now.
        _attachPendingTracks(participant);
    }
    Q_EMIT changed();
}

// Replaces the publication list with the one in info, reusing the object for every sid already
// known so that its track and outside pointers stay valid. For example, with TR1 and TR2 held and
// TR1 and TR3 in info, TR1 is reused, TR3 is created and TR2 is dropped.
void LiveKitRoom::_updateParticipant(const std::shared_ptr<RoomParticipant>& shared,
                                     const livekit::ParticipantInfo& info, bool announce)
{
    RoomParticipant& participant = *shared;
    participant.sid = text(info.sid());
    participant.identity = text(info.identity());
    participant.name = text(info.name());
    participant.metadata = text(info.metadata());
    QList<std::shared_ptr<TrackPublication>> kept;
    for (const livekit::TrackInfo& track : info.tracks()) {
        std::shared_ptr<TrackPublication> publication = publicationOf(participant, text(track.sid()));
        if (!publication) {
            publication = std::make_shared<TrackPublication>();
            publication->sid = text(track.sid());
            // A new publication takes its mute state without a signal; only a change on a known
            // one is announced.
            publication->muted = track.muted();
        } else if (publication->muted != track.muted()) {
            publication->muted = track.muted();
            if (announce && track.muted())
                Q_EMIT trackMuted(shared, publication);
            else if (announce)
                Q_EMIT trackUnmuted(shared, publication);
        }
        publication->kind = kindOf(track.type());
        publication->source = sourceOf(track.source());
        kept.append(publication);
    }
    // Compares with the old list, so it must run before the list is replaced below. A dropped
    // publication that never had a track is let go silently.
    for (const std::shared_ptr<TrackPublication>& publication : std::as_const(participant.publications))
        if (!kept.contains(publication) && publication->track && announce)
            Q_EMIT trackUnsubscribed(shared, publication);
    participant.publications = kept;
}

// Changes only the participants named in the message; someone marked as speaking stays so until a
// message names them as inactive.
void LiveKitRoom::_onSpeakers(const livekit::SpeakersChanged& speakers)
{
    for (const livekit::SpeakerInfo& speaker : speakers.speakers()) {
        std::shared_ptr<RoomParticipant> participant = _remoteBySid(text(speaker.sid()));
        if (!participant && _local && _local->sid == text(speaker.sid()))
            participant = _local;
        if (!participant)
            continue;
        participant->isSpeaking = speaker.active();
        participant->audioLevel = speaker.level();
    }
    Q_EMIT activeSpeakersChanged();
    Q_EMIT changed();
}

void LiveKitRoom::_onRemoteTrack(std::shared_ptr<MediaStreamTrack> track,
                                 QList<std::shared_ptr<MediaStream>> streams)
{
    // The stream names the participant and the track: "<participant sid>|<track sid>".
    const QStringList parts =
        streams.isEmpty() ? QStringList{} : streams.first()->id().split(QLatin1Char('|'));
    // An id without a separator gives no participant, so the track's own id serves as the key and
    // every remote participant is tried below.
    const QString trackSid = parts.size() > 1 ? parts.at(1) : track->id();
    // Stored first in either case: if the publication is known it is taken out again right away,
    // otherwise it waits for the update that names it.
    _pendingTracks.insert(trackSid, track);
    if (parts.size() > 1) {
        if (std::shared_ptr<RoomParticipant> participant = _remoteBySid(parts.first()))
            _attachPendingTracks(participant);
    } else {
        for (const std::shared_ptr<RoomParticipant>& participant : std::as_const(_remotes))
            _attachPendingTracks(participant);
    }
}

void LiveKitRoom::_attachPendingTracks(const std::shared_ptr<RoomParticipant>& participant)
{
    bool attached = false;
    for (const std::shared_ptr<TrackPublication>& publication : std::as_const(participant->publications)) {
        // A publication that already has a track keeps it.
        if (publication->track || !_pendingTracks.contains(publication->sid))
            continue;
        // Taking the track out of the map means it is attached, and announced, just once.
        publication->track = _pendingTracks.take(publication->sid);
        Q_EMIT trackSubscribed(participant, publication);
        attached = true;
    }
    if (attached)
        Q_EMIT changed();
}

// Acts on the microphone only; any other sid is ignored. The state is applied as in
// setMicrophoneEnabled() but not sent back, since the request came from the server.
void LiveKitRoom::_onServerMute(const QString& trackSid, bool muted)
{
    const std::shared_ptr<TrackPublication> microphone = _microphone;
    if (!microphone || microphone->sid != trackSid || !_local)
        return;
    microphone->muted = muted;
    microphone->track->setEnabled(!muted);
    _microphoneEnabled = !muted;
    if (muted)
        Q_EMIT trackMuted(_local, microphone);
    else
        Q_EMIT trackUnmuted(_local, microphone);
    Q_EMIT changed();
}

void LiveKitRoom::_onDisconnected(livekit::DisconnectReason reason)
{
    // Set before the signals, so a listener that tries to publish or switch a track from its
    // handler is refused.
    _left = true;
    _clearRoster();
    Q_EMIT disconnected(text(livekit::DisconnectReason_Name(reason)));
    Q_EMIT changed();
}

// Emits nothing for the single participants and tracks; listeners learn of their end from
// disconnected. The capture streams are left for dispose() or the destructor to end.
void LiveKitRoom::_clearRoster()
{
    _local.reset();
    _remotes.clear();
    _pendingTracks.clear();
    _microphone.reset();
    _camera.reset();
    _screen.reset();
}

std::shared_ptr<RoomParticipant> LiveKitRoom::_remoteBySid(const QString& sid) const
{
    for (const std::shared_ptr<RoomParticipant>& participant : _remotes)
        if (participant->sid == sid)
            return participant;
    return nullptr;
}

// The local participant is looked at first. An unknown sender gives null, which dataReceived then
// passes on to its listeners.
std::shared_ptr<RoomParticipant> LiveKitRoom::_byIdentity(const QString& identity) const
{
    if (_local && _local->identity == identity)
        return _local;
    for (const std::shared_ptr<RoomParticipant>& participant : _remotes)
        if (participant->identity == identity)
            return participant;
    return nullptr;
}

LiveKitRooms::LiveKitRooms(std::shared_ptr<WebRtc> engine, ReconnectPolicy policy)
    : _engine(std::move(engine))
    , _policy(std::move(policy))
{
}

std::shared_ptr<MediaRoom> LiveKitRooms::createRoom(MediaRoomOptions options)
{
    // The registry is asked when a room is created, not when this factory is, so an engine
    // published later is still found.
    std::shared_ptr<WebRtc> engine = _engine ? _engine : PlatformRegistry::instance().get<WebRtc>();
    return std::make_shared<LiveKitRoom>(std::move(engine), std::move(options), _policy);
}

void RegisterMediaRoomsPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<LiveKitRooms>());
}

} // namespace quorvel

// The entry point the host resolves when it loads this library on first use.
extern "C" Q_DECL_EXPORT void quorvel_register_media_rooms(quorvel::PluginRegistrar* registrar)
{
    // C linkage keeps this name unmangled, as a lookup by name needs.
    quorvel::RegisterMediaRoomsPlugin(registrar);
}
