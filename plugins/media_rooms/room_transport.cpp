/*
 * Joins a room over one signalling connection and two WebRTC connections, and passes data packets
 * and received tracks to the owner. `connect` takes the join answer, creates both connections,
 * opens the data channels on the publisher, sends the first offer and waits for the primary
 * connection. After that the subscriber answers the server's offers, while the publisher is
 * offered from this side. The negotiation coroutines can outlast a `close`, so after waiting they
 * compare the connection they hold with the current member. Errors in them end in `_fail`, which
 * closes everything before it emits `failed`.
 */
#include "room_transport.h"

#include "one_shot.h"

#include <QTimer>

#include <stdexcept>

namespace quorvel {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

RtcConfiguration configurationOf(const livekit::JoinResponse& join, const QStringList& localAddresses)
{
    RtcConfiguration configuration;
    // Each URL gets an entry of its own: a server with two URLs becomes two entries with the same
    // user name and credential.
    for (const livekit::ICEServer& server : join.ice_servers())
        for (const std::string& url : server.urls())
            configuration.iceServers.append({text(url), text(server.username()), text(server.credential())});
    configuration.localAddresses = localAddresses;
    return configuration;
}

} // namespace

RoomTransport::RoomTransport(std::shared_ptr<WebRtc> engine, QObject* parent)
    : QObject(parent)
    , _engine(std::move(engine))
    , _signal(new SignalClient(this))
{
    QObject::connect(_signal, &SignalClient::lost, this, [this](const QString& reason) { _fail(reason); });
    QObject::connect(_signal, &SignalClient::offerReceived, this,
                     [this](const RtcSessionDescription& offer) { _answerOffer(offer); });
    QObject::connect(_signal, &SignalClient::answerReceived, this,
                     [this](const RtcSessionDescription& answer) { _takeAnswer(answer); });
    QObject::connect(_signal, &SignalClient::trickleReceived, this, &RoomTransport::_addCandidate);
}

// A `connect` still waiting for its primary connection is resumed inside this `close`, while the
// members exist, and throws to its caller.
RoomTransport::~RoomTransport()
{
    close();
}

QCoro::Task<livekit::JoinResponse> RoomTransport::connect(QString url, QString token,
                                                          RoomConnectOptions options)
{
    _closed = false;
    // The join or a handler of `joinAnswered` may end with this object deleted. `self` is null
    // then, and Lost is thrown before a member is read.
    QPointer<RoomTransport> self(this);
    const livekit::JoinResponse join = co_await _signal->join(url, token, options.signal);
    if (!self)
        throw MediaRoomError(MediaRoomError::Kind::Lost, QStringLiteral("Could not reach the media server."));
    _identity = text(join.participant().identity());
    // Emitted before the connections exist, so handlers know the join answer before a track or a
    // packet can arrive.
    Q_EMIT joinAnswered(join);
    if (!self)
        throw MediaRoomError(MediaRoomError::Kind::Lost, QStringLiteral("Could not reach the media server."));

    try {
        const RtcConfiguration configuration = configurationOf(join, options.localAddresses);
        std::shared_ptr<RtcPeerConnection> publisher = co_await _engine->createPeerConnection(configuration);
        std::shared_ptr<RtcPeerConnection> subscriber = co_await _engine->createPeerConnection(configuration);
        if (!self)
            throw MediaRoomError(MediaRoomError::Kind::Lost,
                                 QStringLiteral("Could not reach the media server."));
        _publisher = std::move(publisher);
        _subscriber = std::move(subscriber);
        // The handlers go on before the first offer, so that no candidate, state change, channel
        // or track of these connections is missed.
        _watchConnection(_publisher, livekit::PUBLISHER);
        _watchConnection(_subscriber, livekit::SUBSCRIBER);
        QObject::connect(_subscriber.get(), &RtcPeerConnection::dataChannelAdded, this,
                         [this](std::shared_ptr<RtcDataChannel> channel) { _watchChannel(channel); });
        QObject::connect(_subscriber.get(), &RtcPeerConnection::trackAdded, this,
                         &RoomTransport::remoteTrackAdded);

        // Unordered and without retransmission: a lost packet is not replaced, and a late one does
        // not hold up those after it.
        RtcDataChannelInit lossy;
        lossy.ordered = false;
        lossy.maxRetransmits = 0;
        // Both channels must exist before the first offer. No track has been added yet, and an
        // offer without tracks or channels has no media section to connect over.
        _reliable = _publisher->createDataChannel(QString::fromLatin1(kReliableLabel), RtcDataChannelInit{});
        _lossy = _publisher->createDataChannel(QString::fromLatin1(kLossyLabel), lossy);
        // Called once both members are set, because `_watchChannel` tells our own channels from
        // the server's by comparing with them.
        _watchChannel(_reliable);
        _watchChannel(_lossy);
        co_await negotiate();
        if (!self)
            throw MediaRoomError(MediaRoomError::Kind::Lost,
                                 QStringLiteral("Could not reach the media server."));
    } catch (const MediaRoomError&) {
        // The Lost errors thrown above mean that this object is gone, so they pass on without a
        // `close`.
        throw;
    } catch (const std::exception&) {
        if (self)
            close();
        throw MediaRoomError(MediaRoomError::Kind::Unreachable,
                             QStringLiteral("Could not reach the media server."));
    }

    // The join counts once the primary connection carries media; the time-out covers the whole join.
    const std::shared_ptr<RtcPeerConnection> primary = join.subscriber_primary() ? _subscriber : _publisher;
    // The connection may have come up during the waits above. Its signal would not come again, so
    // waiting for it would run into the deadline.
    if (primary->connectionState() != RtcPeerConnectionState::Connected) {
        enum class Outcome { Connected, Failed, TimedOut };
        // The deadline, the state change and `_abortConnect` compete for one outcome. The first to
        // call `set` wins and resumes this coroutine inside that call; the shared pointer keeps
        // the outcome valid for the others.
        const auto outcome = std::make_shared<OneShot<Outcome>>();
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, this, [outcome] { outcome->set(Outcome::TimedOut); });
        const QMetaObject::Connection watch = QObject::connect(
            primary.get(), &RtcPeerConnection::connectionStateChanged, this,
            [outcome](RtcPeerConnectionState state) {
                if (state == RtcPeerConnectionState::Connected)
                    outcome->set(Outcome::Connected);
                else if (state == RtcPeerConnectionState::Failed || state == RtcPeerConnectionState::Closed)
                    outcome->set(Outcome::Failed);
            });
        // Closing (leave, a lost signalling connection, destruction) ends the wait at once.
        _abortConnect = [outcome] { outcome->set(Outcome::Failed); };
        deadline.start(options.signal.joinTimeout);
        OneShot<Outcome>::Awaiter waiting = outcome->wait();
        co_await waiting;
        if (!self)
            throw MediaRoomError(MediaRoomError::Kind::Lost,
                                 QStringLiteral("Could not reach the media server."));
        QObject::disconnect(watch);
        _abortConnect = nullptr;
        // An aborted wait counts as Failed, so closing in the middle of this wait reaches the
        // caller as Unreachable, and only the deadline gives TimedOut.
        if (outcome->value() != Outcome::Connected) {
            close();
            if (outcome->value() == Outcome::TimedOut)
                throw MediaRoomError(MediaRoomError::Kind::TimedOut,
                                     QStringLiteral("Joining the media room timed out."));
            throw MediaRoomError(MediaRoomError::Kind::Unreachable,
                                 QStringLiteral("Could not reach the media server."));
        }
    }
    co_return join;
}

// Returning does not mean that the latest change has been offered. If two more calls come while
// offer 1 waits for its answer, both only set `_offerAgain`, and a single offer 2 then covers both
// changes.
QCoro::Task<> RoomTransport::negotiate()
{
    // The local reference keeps the connection alive across the waits, and comparing it with
    // `_publisher` afterwards shows whether `close` has dropped it.
    const std::shared_ptr<RtcPeerConnection> publisher = _publisher;
    if (!publisher)
        co_return;
    // One offer at a time: an answer fits only the offer it answers, and a newer offer applied before
    // it arrives makes it unusable (the connection then fails). Asked while an offer waits for its
    // answer, the connection is offered once more as soon as that answer is applied, with everything
    // added meanwhile.
    if (_offering) {
        _offerAgain = true;
        co_return;
    }
    // Stays true after the offer is sent, until `_takeAnswer` has applied the answer or `close`
    // resets it.
    _offering = true;
    _offerAgain = false;
    QPointer<RoomTransport> self(this);
    try {
        const QVariantMap options;
        const RtcSessionDescription offer = co_await publisher->createOffer(options);
        co_await publisher->setLocalDescription(offer);
        if (!self || _publisher != publisher)
            co_return;
        _signal->sendOffer(offer);
    } catch (...) {
        // An offer that was never sent gets no answer to clear the flag, and left set it would
        // block later offers.
        if (self && _publisher == publisher)
            _offering = false;
        throw;
    }
}

// Nobody awaits this call, so an exception would reach no caller. It becomes a failure of the
// transport instead, unless the publisher has been dropped meanwhile.
QCoro::Task<> RoomTransport::_negotiateAgain()
{
    const std::shared_ptr<RtcPeerConnection> publisher = _publisher;
    QPointer<RoomTransport> self(this);
    try {
        co_await negotiate();
    } catch (const std::exception& e) {
        if (self && _publisher == publisher)
            _fail(QStringLiteral("publisher-offer: ") + QString::fromUtf8(e.what()));
    }
}

void RoomTransport::publishData(const QByteArray& payload, const QString& topic, bool reliable)
{
    const std::shared_ptr<RtcDataChannel> channel = reliable ? _reliable : _lossy;
    // An open channel still queues while older packets wait, for instance before its `opened`
    // handler has run, so that a new packet does not overtake them.
    const bool waits = reliable && channel && (!channel->isOpen() || !_waitingPackets.isEmpty());
    // Only reliable packets may wait for the channel to open; a lossy one throws at once. A full
    // queue refuses the new packet and keeps the older ones. Before `connect` has made the
    // channels, and after `close`, both kinds throw.
    if (!channel || (!reliable && !channel->isOpen()) ||
        (waits && _waitingPackets.size() >= kMaxWaitingPackets))
        throw std::runtime_error("The data channel is not open.");
    livekit::DataPacket packet;
    packet.set_kind(reliable ? livekit::DataPacket::RELIABLE : livekit::DataPacket::LOSSY);
    packet.set_participant_identity(_identity.toStdString());
    packet.mutable_user()->set_payload(payload.constData(), size_t(payload.size()));
    packet.mutable_user()->set_topic(topic.toStdString());
    const std::string bytes = packet.SerializeAsString();
    const QByteArray data(bytes.data(), qsizetype(bytes.size()));
    if (waits) {
        _waitingPackets << data;
        if (channel->isOpen())
            _sendWaitingPackets();
        return;
    }
    channel->sendBinary(data);
}

void RoomTransport::_sendWaitingPackets()
{
    if (!_reliable || !_reliable->isOpen())
        return;
    // The queue is emptied before sending: a packet whose send throws is logged and dropped, not
    // tried again, and the ones behind it still go out.
    const QList<QByteArray> waiting = std::exchange(_waitingPackets, {});
    for (const QByteArray& data : waiting) {
        try {
            _reliable->sendBinary(data);
        } catch (const std::exception& e) {
            qWarning("media room: a packet that waited for the channel was not sent: %s", e.what());
        }
    }
}

void RoomTransport::leave()
{
    // Must come before `close`, which also shuts the signalling connection used to tell the
    // server.
    _signal->leave();
    close();
}

void RoomTransport::close()
{
    // Set first, so that anything the steps below set off returns early in `_fail` and emits
    // nothing.
    _closed = true;
    _signal->close();
    // Dropping our reference does not silence a channel that someone else still holds, so its
    // signals are cut explicitly.
    for (const std::shared_ptr<RtcDataChannel>& channel : {_reliable, _lossy})
        if (channel)
            channel->disconnect(this);
    for (const std::shared_ptr<RtcDataChannel>& channel : std::as_const(_remoteChannels))
        channel->disconnect(this);
    _remoteChannels.clear();
    _waitingPackets.clear();
    _reliable.reset();
    _lossy.reset();
    // Signals are cut before closing, so that the connection's own change to closed does not come
    // back into this object.
    for (std::shared_ptr<RtcPeerConnection>* connection : {&_publisher, &_subscriber}) {
        if (*connection) {
            (*connection)->disconnect(this);
            (*connection)->close();
            connection->reset();
        }
    }
    // All of this describes the connections just dropped. A leftover `_offering`, for one, would
    // keep a later `connect` from sending its first offer.
    _pendingPublisher.clear();
    _pendingSubscriber.clear();
    _publisherRemoteSet = false;
    _subscriberRemoteSet = false;
    _offering = false;
    _offerAgain = false;
    // With the signals cut, a waiting `connect` would not hear of the close, so it is resumed
    // here. This comes last because the coroutine runs inside the call and may call `close` again,
    // which then finds everything reset.
    if (std::function<void()> abort = std::exchange(_abortConnect, nullptr))
        abort();
}

// The offer is taken by value, since the reference handed to the signal's handler need not outlive
// the first suspension.
QCoro::Task<> RoomTransport::_answerOffer(RtcSessionDescription offer)
{
    const std::shared_ptr<RtcPeerConnection> subscriber = _subscriber;
    if (!subscriber)
        co_return;
    QPointer<RoomTransport> self(this);
    try {
        co_await subscriber->setRemoteDescription(offer);
        if (!self || _subscriber != subscriber)
            co_return;
        // Set before the held candidates are taken, so that one arriving during the loop is added
        // directly and not put in a list nobody empties again.
        _subscriberRemoteSet = true;
        for (const RtcIceCandidate& candidate : std::exchange(_pendingSubscriber, {}))
            co_await subscriber->addCandidate(candidate);
        const QVariantMap options;
        const RtcSessionDescription answer = co_await subscriber->createAnswer(options);
        co_await subscriber->setLocalDescription(answer);
        // An answer made for a dropped connection must not go out over the signalling connection.
        if (!self || _subscriber != subscriber)
            co_return;
        _signal->sendAnswer(answer);
    } catch (const std::exception& e) {
        if (self && _subscriber == subscriber)
            _fail(QStringLiteral("subscriber-offer: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> RoomTransport::_takeAnswer(RtcSessionDescription answer)
{
    const std::shared_ptr<RtcPeerConnection> publisher = _publisher;
    if (!publisher)
        co_return;
    QPointer<RoomTransport> self(this);
    try {
        co_await publisher->setRemoteDescription(answer);
        if (!self || _publisher != publisher)
            co_return;
        _publisherRemoteSet = true;
        // Cleared only once the answer is applied, so the next offer starts from a finished
        // exchange.
        _offering = false;
        // Started but not awaited, so the new offer does not hold back the candidates below.
        if (std::exchange(_offerAgain, false))
            _negotiateAgain();
        for (const RtcIceCandidate& candidate : std::exchange(_pendingPublisher, {}))
            co_await publisher->addCandidate(candidate);
    } catch (const std::exception& e) {
        if (self && _publisher == publisher)
            _fail(QStringLiteral("publisher-answer: ") + QString::fromUtf8(e.what()));
    }
}

void RoomTransport::_addCandidate(const RtcIceCandidate& candidate, livekit::SignalTarget target)
{
    const bool toPublisher = target == livekit::PUBLISHER;
    const std::shared_ptr<RtcPeerConnection> connection = toPublisher ? _publisher : _subscriber;
    if (!connection)
        return;
    // A candidate can arrive ahead of the remote description it belongs to and cannot be applied
    // yet. It is held for its own side, and `_answerOffer` or `_takeAnswer` adds it later in order
    // of arrival.
    if (!(toPublisher ? _publisherRemoteSet : _subscriberRemoteSet)) {
        (toPublisher ? _pendingPublisher : _pendingSubscriber).append(candidate);
        return;
    }
    // The lambda captures nothing and takes copies: parameters live in the coroutine's frame,
    // whereas captures would go with the temporary lambda at the first suspension.
    [](std::shared_ptr<RtcPeerConnection> c, RtcIceCandidate candidate) -> QCoro::Task<> {
        try {
            co_await c->addCandidate(candidate);
        } catch (const std::exception&) {
            // A candidate the engine refuses only loses that path.
        }
    }(connection, candidate);
}

void RoomTransport::_watchChannel(const std::shared_ptr<RtcDataChannel>& channel)
{
    if (!channel)
        return;
    // The server's channels have no member of their own; the list keeps them alive and lets
    // `close` disconnect them.
    if (channel != _reliable && channel != _lossy)
        _remoteChannels.append(channel);
    if (channel == _reliable)
        QObject::connect(channel.get(), &RtcDataChannel::opened, this, &RoomTransport::_sendWaitingPackets);
    // The label alone decides what receivers are told: a channel with any other label than the
    // reliable one counts as lossy.
    const bool reliable = channel->label() == QLatin1String(kReliableLabel);
    QObject::connect(
        channel.get(), &RtcDataChannel::binaryReceived, this, [this, reliable](const QByteArray& data) {
            livekit::DataPacket packet;
            // Bytes that do not parse, and packets that carry no user data, are dropped without a
            // report.
            if (!packet.ParseFromArray(data.constData(), int(data.size())) || !packet.has_user())
                return;
            const livekit::UserPacket& user = packet.user();
            Q_EMIT dataReceived(QByteArray(user.payload().data(), qsizetype(user.payload().size())),
                                text(user.topic()), text(packet.participant_identity()), reliable);
        });
}

void RoomTransport::_watchConnection(const std::shared_ptr<RtcPeerConnection>& connection,
                                     livekit::SignalTarget target)
{
    // The target goes with each candidate so that the server can tell which of the two connections
    // it is for.
    QObject::connect(
        connection.get(), &RtcPeerConnection::iceCandidate, this,
        [this, target](const RtcIceCandidate& candidate) { _signal->sendTrickle(candidate, target); });
    QObject::connect(connection.get(), &RtcPeerConnection::connectionStateChanged, this,
                     [this, target](RtcPeerConnectionState state) {
                         // Only Failed counts as a loss; a WebRTC connection that is merely
                         // disconnected may recover by itself.
                         if (state == RtcPeerConnectionState::Failed)
                             _fail(target == livekit::PUBLISHER ? QStringLiteral("publisher-failed")
                                                                : QStringLiteral("subscriber-failed"));
                     });
}

void RoomTransport::_fail(const QString& reason)
{
    if (_closed)
        return;
    // Closing before the signal means handlers find the transport already shut, and a second
    // cause, such as the other connection failing too, stops at the check above.
    close();
    Q_EMIT failed(reason);
}

} // namespace quorvel
