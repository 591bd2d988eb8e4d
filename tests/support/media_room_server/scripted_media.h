/*
 * Negotiates two peer connections with the client, using the signalling server as the only path
 * for descriptions and candidates. Requests arrive through requestReceived() and are sorted by
 * _handle(): an offer leads to _answer(), an answer to _takeAnswer() and a candidate to
 * _candidate(). The subscriber side starts only when the test calls offerSubscriber(), which must
 * come after the client has joined, because a join resets both connections. Candidates wait in
 * `_pending` until the remote description of their connection is set. Channels from either side
 * pass through _watch(), which fills `packets`.
 */
#pragma once

#include "gst_web_rtc.h"
#include "media_room_server/media_room_server.h"
#include "signal_client.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace quorvel::testing {

using namespace Qt::StringLiterals;

inline QString str(const std::string& s)
{
    return QString::fromStdString(s);
}

// One data packet as the far end saw it.
struct Packet {
    QString label;
    QString topic;
    QByteArray payload;
    QString identity;
    // The numeric value of livekit::DataPacket::Kind; -1 until a packet fills it in.
    int kind = -1;
};

// The media half of a media server, run by the test on its own engine: it answers the client's
// publisher offers, offers a subscriber connection of its own with two data channels, relays
// candidates both ways and records every data packet it receives.
class ScriptedMedia : public QObject {
public:
    // The server is held by reference and must outlive this object.
    explicit ScriptedMedia(MediaRoomServer& server) : _server(server)
    {
        _configuration.localAddresses = {u"127.0.0.1"_s};
        connect(&server, &MediaRoomServer::requestReceived, this,
                [this](const livekit::SignalRequest& r) { _handle(r); });
        // A new join is a new session: its connections start from scratch.
        connect(&server, &MediaRoomServer::clientConnected, this, [this] { _reset(); });
    }
    ~ScriptedMedia() override
    {
        if (toneStream)
            toneStream->dispose();
        for (const std::shared_ptr<RtcPeerConnection>& c : {publisher, subscriber})
            if (c)
                c->close();
    }

    // When false, the client's offers get no reply; answers, candidates and track requests are
    // still handled.
    bool answerOffers = true;
    std::shared_ptr<GstWebRtc> engine = std::make_shared<GstWebRtc>();
    std::shared_ptr<RtcPeerConnection> publisher;    // faces the client's publisher
    std::shared_ptr<RtcPeerConnection> subscriber;   // faces the client's subscriber
    QList<std::shared_ptr<RtcDataChannel>> channels; // the client's, then the server's own
    QList<Packet> packets;
    std::shared_ptr<MediaStream> toneStream;
    // Tracks the client asked to publish, answered with the sid "TR_<n>".
    QList<livekit::AddTrackRequest> addedTracks;
    // Number of negotiation coroutines under way, raised on their first line and lowered on their
    // last. They use this object after each co_await, so a test should see 0 here before
    // destroying it.
    int running = 0;

    // Offers the subscriber connection with "_reliable" and "_lossy" channels of the server's own and,
    // when `toneMsid` is given, a generated tone of `toneHz` that the offer names with that msid
    // ("<participant sid>|<track sid>"), as a media server names what it forwards.
    QCoro::Task<> offerSubscriber(QString toneMsid = {}, double toneHz = 660.0)
    {
        ++running;
        subscriber = co_await engine->createPeerConnection(_configuration);
        // Connected before setLocalDescription(), which starts the gathering of candidates;
        // connected later, the first ones could be missed.
        _trickleOut(subscriber, livekit::SUBSCRIBER);
        if (!toneMsid.isEmpty()) {
            SyntheticAudio tone;
            tone.frequency = toneHz;
            const AudioCaptureConstraints plain{false, false, false, false, {}};
            toneStream = co_await engine->createSyntheticStream(tone, plain);
            // The track and the channels below are added before createOffer(), since an offer
            // describes only what the connection holds at that time.
            subscriber->addTrack(toneStream->tracks().first(), toneStream);
        }
        RtcDataChannelInit lossy;
        // Unordered and with no retransmission: a lost packet stays lost and does not hold up
        // later ones.
        lossy.ordered = false;
        lossy.maxRetransmits = 0;
        _watch(subscriber->createDataChannel(u"_reliable"_s, RtcDataChannelInit{}));
        _watch(subscriber->createDataChannel(u"_lossy"_s, lossy));
        const QVariantMap options;
        const RtcSessionDescription offer = co_await subscriber->createOffer(options);
        co_await subscriber->setLocalDescription(offer);
        livekit::SignalResponse r;
        r.mutable_offer()->set_type(offer.type.toStdString());
        // Only the copy sent to the client carries the new msid; the local description keeps the
        // engine's own text.
        r.mutable_offer()->set_sdp(withMsid(offer.sdp, toneMsid).toStdString());
        _server.send(r);
        --running;
    }

    // The description with its audio line's msid replaced by "<msid> <track sid>".
    static QString withMsid(const QString& sdp, const QString& msid)
    {
        if (msid.isEmpty())
            return sdp;
        QStringList out;
        // True between an "m=audio" line and the next "m=" line, so that other sections get no
        // msid.
        bool inAudio = false;
        for (const QString& line : sdp.split(u"\r\n"_s)) {
            // Old msid lines are dropped from every section, not just the audio one.
            if (line.startsWith(u"a=msid:"_s))
                continue;
            out << line;
            if (line.startsWith(u"m="_s))
                inAudio = line.startsWith(u"m=audio"_s);
            // The new line follows the section's mid. With "PA_1|TR_2", section() takes what
            // follows the first bar, "TR_2", and the line reads "a=msid:PA_1|TR_2 TR_2".
            if (inAudio && line.startsWith(u"a=mid:"_s))
                out << u"a=msid:%1 %2"_s.arg(msid, msid.section(u'|', 1));
        }
        return out.join(u"\r\n"_s);
    }

    std::shared_ptr<RtcDataChannel> channel(const QString& label, RtcPeerConnection* on) const
    {
        // The label alone is not enough, as both connections may have a "_reliable" channel; `on`
        // tells them apart. Null when there is no match.
        for (const std::shared_ptr<RtcDataChannel>& c : channels)
            if (c->label() == label && _owner.value(c.get()) == on)
                return c;
        return nullptr;
    }

    static void sendPacket(RtcDataChannel& channel, const QString& identity, const QString& topic,
                           const QByteArray& payload, livekit::DataPacket::Kind kind)
    {
        livekit::DataPacket packet;
        // Only fills the packet's field. How the packet travels depends on the channel the caller
        // picked.
        packet.set_kind(kind);
        packet.set_participant_identity(identity.toStdString());
        packet.mutable_user()->set_payload(payload.toStdString());
        packet.mutable_user()->set_topic(topic.toStdString());
        const std::string bytes = packet.SerializeAsString();
        channel.sendBinary(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }

private:
    // Runs on each join, before the new client's first message is handled. `packets` and
    // `addedTracks` are kept, so a test can compare sessions and track numbers go on counting.
    void _reset()
    {
        for (const std::shared_ptr<RtcPeerConnection>& c : {publisher, subscriber})
            if (c)
                c->close();
        publisher.reset();
        subscriber.reset();
        channels.clear();
        // Cleared together with `channels`: the keys are bare addresses, which a later channel
        // could reuse.
        _owner.clear();
        _pending.clear();
        _remoteSet.clear();
    }

    void _handle(const livekit::SignalRequest& r)
    {
        // The tasks are not awaited here. Each coroutine runs to its first suspension and then
        // continues from the event loop, with `running` showing when it is done.
        if (r.has_offer() && answerOffers)
            _answer({str(r.offer().type()), str(r.offer().sdp())});
        if (r.has_answer())
            _takeAnswer({str(r.answer().type()), str(r.answer().sdp())});
        if (r.has_trickle())
            _candidate(r.trickle());
        if (r.has_add_track()) {
            addedTracks << r.add_track();
            livekit::SignalResponse published;
            // The client's own id is sent back so that it can match the reply to its request.
            published.mutable_track_published()->set_cid(r.add_track().cid());
            livekit::TrackInfo* track = published.mutable_track_published()->mutable_track();
            // The size is taken after the append, so the first request gives "TR_1" and the second
            // "TR_2".
            track->set_sid("TR_" + std::to_string(addedTracks.size()));
            track->set_type(r.add_track().type());
            track->set_source(r.add_track().source());
            track->set_muted(r.add_track().muted());
            _server.send(published);
        }
    }

    // Takes the offer by value: the request it came from may be gone by the time the coroutine
    // resumes.
    QCoro::Task<> _answer(RtcSessionDescription offer)
    {
        ++running;
        // Made for the first offer of a session; later offers renegotiate on the same connection.
        if (!publisher) {
            publisher = co_await engine->createPeerConnection(_configuration);
            _trickleOut(publisher, livekit::PUBLISHER);
            RtcPeerConnection* owner = publisher.get();
            // Connected before the remote description is set, so that no channel the client opens
            // is missed.
            connect(owner, &RtcPeerConnection::dataChannelAdded, this,
                    [this, owner](std::shared_ptr<RtcDataChannel> c) { _watch(c, owner); });
        }
        co_await publisher->setRemoteDescription(offer);
        // Has to follow setRemoteDescription(), because a connection cannot take candidates before
        // it has a remote description.
        _flush(livekit::PUBLISHER);
        const QVariantMap options;
        const RtcSessionDescription answer = co_await publisher->createAnswer(options);
        co_await publisher->setLocalDescription(answer);
        livekit::SignalResponse response;
        response.mutable_answer()->set_type(answer.type.toStdString());
        response.mutable_answer()->set_sdp(answer.sdp.toStdString());
        _server.send(response);
        --running;
    }

    QCoro::Task<> _takeAnswer(RtcSessionDescription answer)
    {
        ++running;
        // The connection exists by now, as the client answers an offer that offerSubscriber() sent
        // from it.
        co_await subscriber->setRemoteDescription(answer);
        _flush(livekit::SUBSCRIBER);
        --running;
    }

    void _candidate(const livekit::TrickleRequest& trickle)
    {
        const RtcIceCandidate c = SignalClient::fromCandidateInit(str(trickle.candidateinit()));
        // Always queued first, which keeps the order of arrival. Two candidates that come before
        // the description wait here and are added together by _flush(); a third, coming later, is
        // queued and flushed at once.
        _pending[trickle.target()].append(c);
        if (_remoteSet.value(trickle.target()))
            _flush(trickle.target());
    }

    void _flush(livekit::SignalTarget target)
    {
        // Marks the target as ready, so later candidates no longer wait.
        _remoteSet[target] = true;
        const std::shared_ptr<RtcPeerConnection> c = target == livekit::PUBLISHER ? publisher : subscriber;
        // The queue is swapped for an empty one, so no candidate is added twice.
        for (const RtcIceCandidate& candidate : std::exchange(_pending[target], {}))
            c->addCandidate(candidate);
    }

    void _trickleOut(const std::shared_ptr<RtcPeerConnection>& c, livekit::SignalTarget target)
    {
        connect(c.get(), &RtcPeerConnection::iceCandidate, this,
                [this, target](const RtcIceCandidate& candidate) {
                    livekit::SignalResponse r;
                    r.mutable_trickle()->set_candidateinit(
                        SignalClient::candidateInit(candidate).toStdString());
                    // Names the client's connection that the candidate is meant for: PUBLISHER for
                    // the one that faces `publisher` here.
                    r.mutable_trickle()->set_target(target);
                    _server.send(r);
                });
    }

    void _watch(std::shared_ptr<RtcDataChannel> c, RtcPeerConnection* owner = nullptr)
    {
        // Without an owner the channel counts as the server's own, so `subscriber` must be set
        // before the call.
        _owner.insert(c.get(), owner ? owner : subscriber.get());
        channels << c;
        // The slot captures the label, not the shared pointer; a channel held by its own
        // connection would keep itself alive.
        const QString label = c->label();
        connect(c.get(), &RtcDataChannel::binaryReceived, this, [this, label](const QByteArray& data) {
            livekit::DataPacket p;
            // Data that does not parse as a DataPacket is dropped without a trace in `packets`.
            if (!p.ParseFromArray(data.constData(), int(data.size())))
                return;
            packets.append({label, str(p.user().topic()), QByteArray::fromStdString(p.user().payload()),
                            str(p.participant_identity()), int(p.kind())});
        });
    }

    MediaRoomServer& _server;
    RtcConfiguration _configuration;
    // Both tables are keyed by livekit::SignalTarget, one entry for each direction.
    QHash<int, QList<RtcIceCandidate>> _pending;
    QHash<int, bool> _remoteSet;
    QHash<RtcDataChannel*, RtcPeerConnection*> _owner;
};

} // namespace quorvel::testing
