#include "gst_peer_connection.h"

#include "gst_video_track.h"
#include "gst_web_rtc.h"
#include "ice_servers.h"
#include "receive_gate.h"
#include "thread_guard.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds kWatchdogTick{500};

// Waits for webrtcbin's answer to one operation. Its work runs on its own thread and never waits for
// ours, so the wait is short.
GstStructure* await(GstPromise* promise)
{
    const GstPromiseResult result = gst_promise_wait(promise);
    if (result != GST_PROMISE_RESULT_REPLIED)
        return nullptr;
    const GstStructure* reply = gst_promise_get_reply(promise);
    return reply ? gst_structure_copy(reply) : nullptr;
}

void throwOnError(const GstStructure* reply, const char* what)
{
    if (!reply || !gst_structure_has_field(reply, "error"))
        return;
    GError* error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    const std::string message = std::string(what) + ": " + (error ? error->message : "failed");
    g_clear_error(&error);
    throw std::runtime_error(message);
}

QVariant toVariant(const GValue* value)
{
    if (G_VALUE_HOLDS_DOUBLE(value))
        return g_value_get_double(value);
    if (G_VALUE_HOLDS_INT(value))
        return g_value_get_int(value);
    if (G_VALUE_HOLDS_UINT(value))
        return g_value_get_uint(value);
    if (G_VALUE_HOLDS_INT64(value))
        return qint64(g_value_get_int64(value));
    if (G_VALUE_HOLDS_UINT64(value))
        return quint64(g_value_get_uint64(value));
    if (G_VALUE_HOLDS_BOOLEAN(value))
        return bool(g_value_get_boolean(value));
    if (G_VALUE_HOLDS_STRING(value))
        return QString::fromUtf8(g_value_get_string(value));
    if (G_VALUE_HOLDS_ENUM(value)) {
        GEnumClass* enumClass = G_ENUM_CLASS(g_type_class_ref(G_VALUE_TYPE(value)));
        GEnumValue* named = g_enum_get_value(enumClass, g_value_get_enum(value));
        const QString nick = named ? QString::fromUtf8(named->value_nick) : QString();
        g_type_class_unref(enumClass);
        return nick;
    }
    return {};
}

RtcStatsReport toReport(const QString& id, const GstStructure* structure)
{
    RtcStatsReport report;
    report.id = id;
    const int fields = gst_structure_n_fields(structure);
    for (int i = 0; i < fields; ++i) {
        const char* name = gst_structure_nth_field_name(structure, guint(i));
        const QVariant value = toVariant(gst_structure_get_value(structure, name));
        if (value.isValid())
            report.values.insert(QString::fromUtf8(name), value);
    }
    report.type = report.values.value(u"type"_s).toString();
    return report;
}

QStringList midsOf(const QString& sdp)
{
    QStringList mids;
    for (const QString& raw : sdp.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith("m="_L1))
            mids.append(QString());
        else if (line.startsWith("a=mid:"_L1) && !mids.isEmpty())
            mids.last() = line.mid(6);
    }
    return mids;
}

bool hasAttribute(const GstSDPMedia* media, const char* key)
{
    for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
        if (qstrcmp(gst_sdp_media_get_attribute(media, i)->key, key) == 0)
            return true;
    }
    return false;
}

// The index of the media line that `pad` of webrtcbin sends or receives; G_MAXUINT when it has none.
unsigned mlineOf(GstPad* pad)
{
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (!transceiver)
        return G_MAXUINT;
    guint mline = G_MAXUINT;
    g_object_get(transceiver, "mlineindex", &mline, nullptr);
    gst_object_unref(transceiver);
    return mline;
}

// The "msid" of the remote media line that `pad` receives ("<stream id> <track id>"), from the
// remote description; "" when the line has none. Runs on webrtcbin's streaming thread.
QString remoteMsid(GstElement* webrtc, GstPad* pad)
{
    const guint mline = mlineOf(pad);
    if (mline == G_MAXUINT)
        return {};
    GstWebRTCSessionDescription* remote = nullptr;
    g_object_get(webrtc, "remote-description", &remote, nullptr);
    if (!remote)
        return {};
    QString msid;
    if (mline < gst_sdp_message_medias_len(remote->sdp)) {
        const GstSDPMedia* media = gst_sdp_message_get_media(remote->sdp, mline);
        msid = QString::fromUtf8(gst_sdp_media_get_attribute_val(media, "msid")).trimmed();
    }
    gst_webrtc_session_description_free(remote);
    return msid;
}

// Whether the received stream behind `pad` carries video: its line's kind, else its caps. Asks
// nothing upstream, which runs on webrtcbin's streaming thread.
bool isVideo(GstPad* pad)
{
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        GstWebRTCKind kind = GST_WEBRTC_KIND_UNKNOWN;
        g_object_get(transceiver, "kind", &kind, nullptr);
        gst_object_unref(transceiver);
        if (kind != GST_WEBRTC_KIND_UNKNOWN)
            return kind == GST_WEBRTC_KIND_VIDEO;
    }
    GstCaps* caps = gst_pad_get_current_caps(pad);
    bool video = false;
    if (caps && !gst_caps_is_empty(caps)) {
        const char* media = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
        video = media && qstrcmp(media, "video") == 0;
    }
    if (caps)
        gst_caps_unref(caps);
    return video;
}

// A serialized query (the encoder asking about buffers, a drain) waits until the queue's thread has
// passed it downstream; answered here instead, so that the thread feeding the queue never waits for
// the connection. Encoded packets need nothing from downstream's answer.
GstPadProbeReturn answerSerializedQueries(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    // GStreamer's own test for this mixes two enumerations in one operation.
    const bool serialized = query && (int(GST_QUERY_TYPE(query)) & int(GST_QUERY_TYPE_SERIALIZED)) != 0;
    return serialized ? GST_PAD_PROBE_HANDLED : GST_PAD_PROBE_OK;
}

// What the connection answers to a packet stops at the payloader. While webrtcbin sets its transport
// up or takes it down it answers "flushing", and a line that went away answers "not linked" or "end of
// stream": the queue before the payloader would stop for good on the first such answer and pass it on
// to the track's tee, which then stops the capture for every connection.
GstFlowReturn acceptAnyAnswer(GstPad* pad, GstObject* parent, GstBuffer* buffer)
{
    gst_proxy_pad_chain_default(pad, parent, buffer);
    return GST_FLOW_OK;
}

GstFlowReturn acceptAnyAnswerToList(GstPad* pad, GstObject* parent, GstBufferList* list)
{
    gst_proxy_pad_chain_list_default(pad, parent, list);
    return GST_FLOW_OK;
}

// Whether `element` is on its way down (to READY or NULL), or already there.
bool goingDown(GstElement* element)
{
    GST_OBJECT_LOCK(element);
    const bool down = GST_STATE_TARGET(element) < GST_STATE_PAUSED;
    GST_OBJECT_UNLOCK(element);
    return down;
}

// The pipeline's state lock, taken on webrtcbin's streaming thread while a receive chain joins the
// pipeline, so that no state change of the pipeline runs between adding the chain and starting it.
// Whoever takes the pipeline or the connection down holds a state lock and waits for this thread to
// leave webrtcbin: while either is on its way down, the lock is not waited for, and nothing is added.
class PipelineStateLock {
public:
    PipelineStateLock(GstElement* pipeline, GstElement* webrtc) : _pipeline(pipeline)
    {
        while (!GST_STATE_TRYLOCK(_pipeline)) {
            if (goingDown(_pipeline) || goingDown(webrtc))
                throw std::runtime_error("the connection is closing");
            g_usleep(kRetryMicroseconds);
        }
        if (goingDown(_pipeline) || goingDown(webrtc)) {
            GST_STATE_UNLOCK(_pipeline);
            throw std::runtime_error("the connection is closing");
        }
    }
    ~PipelineStateLock() { GST_STATE_UNLOCK(_pipeline); }
    PipelineStateLock(const PipelineStateLock&) = delete;
    PipelineStateLock& operator=(const PipelineStateLock&) = delete;

private:
    static constexpr gulong kRetryMicroseconds = 1000;
    GstElement* _pipeline;
};

// Throws when a data channel did not take a message (not open, or larger than the channel carries).
void throwUnsent(gboolean sent, GError* error)
{
    if (sent) {
        g_clear_error(&error);
        return;
    }
    const std::string reason = error ? error->message : "the channel is not open";
    g_clear_error(&error);
    throw std::runtime_error("The data channel did not take the message: " + reason);
}

// `element` in a bin of its own, whose input tells whoever pushes into it that all went well.
GstElement* shielded(GstElement* element)
{
    GstElement* bin = gst_bin_new(nullptr);
    gst_bin_add(GST_BIN(bin), element);
    GstPad* sink = gst_element_get_static_pad(element, "sink");
    GstPad* src = gst_element_get_static_pad(element, "src");
    GstPad* input = gst_ghost_pad_new("sink", sink);
    gst_pad_set_chain_function(input, acceptAnyAnswer);
    gst_pad_set_chain_list_function(input, acceptAnyAnswerToList);
    gst_element_add_pad(bin, input);
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(sink);
    gst_object_unref(src);
    return bin;
}

} // namespace

// --- data channels

GstDataChannel::GstDataChannel(GstWebRTCDataChannel* channel)
    : _channel(channel)
    , _guard(std::make_shared<ThreadGuard<GstDataChannel>>(this))
{
    g_object_ref(_channel);
    using Guard = ThreadGuard<GstDataChannel>;
    _handlers << Guard::connect(_channel, "on-open", G_CALLBACK(glibCallback(&GstDataChannel::_onOpen)),
                                _guard)
              << Guard::connect(_channel, "on-close", G_CALLBACK(glibCallback(&GstDataChannel::_onClose)),
                                _guard)
              << Guard::connect(_channel, "on-message-string",
                                G_CALLBACK(glibCallback(&GstDataChannel::_onText)), _guard)
              << Guard::connect(_channel, "on-message-data",
                                G_CALLBACK(glibCallback(&GstDataChannel::_onData)), _guard);
}

GstDataChannel::~GstDataChannel()
{
    _guard->release();
    for (const unsigned long handler : std::as_const(_handlers))
        g_signal_handler_disconnect(_channel, handler);
    g_object_unref(_channel);
}

QString GstDataChannel::label() const
{
    gchar* label = nullptr;
    g_object_get(_channel, "label", &label, nullptr);
    const QString text = QString::fromUtf8(label);
    g_free(label);
    return text;
}

bool GstDataChannel::isOpen() const
{
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(_channel, "ready-state", &state, nullptr);
    return state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
}

void GstDataChannel::send(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    GError* error = nullptr;
    const gboolean sent = gst_webrtc_data_channel_send_string_full(_channel, utf8.constData(), &error);
    throwUnsent(sent, error);
}

void GstDataChannel::sendBinary(const QByteArray& data)
{
    GBytes* bytes = g_bytes_new(data.constData(), gsize(data.size()));
    GError* error = nullptr;
    const gboolean sent = gst_webrtc_data_channel_send_data_full(_channel, bytes, &error);
    g_bytes_unref(bytes);
    throwUnsent(sent, error);
}

void GstDataChannel::close()
{
    g_signal_emit_by_name(_channel, "close");
}

void GstDataChannel::_onOpen(GstWebRTCDataChannel*, void* guard)
{
    ThreadGuard<GstDataChannel>::of(guard).with([](GstDataChannel* channel) {
        QMetaObject::invokeMethod(
            channel, [channel] { Q_EMIT channel->opened(); }, Qt::QueuedConnection);
    });
}

void GstDataChannel::_onClose(GstWebRTCDataChannel*, void* guard)
{
    ThreadGuard<GstDataChannel>::of(guard).with([](GstDataChannel* channel) {
        QMetaObject::invokeMethod(
            channel, [channel] { Q_EMIT channel->closed(); }, Qt::QueuedConnection);
    });
}

void GstDataChannel::_onText(GstWebRTCDataChannel*, char* text, void* guard)
{
    const QString message = QString::fromUtf8(text);
    ThreadGuard<GstDataChannel>::of(guard).with([&message](GstDataChannel* channel) {
        QMetaObject::invokeMethod(
            channel, [channel, message] { Q_EMIT channel->textReceived(message); }, Qt::QueuedConnection);
    });
}

void GstDataChannel::_onData(GstWebRTCDataChannel*, GBytes* data, void* guard)
{
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(data ? g_bytes_get_data(data, &size) : nullptr);
    const QByteArray message(bytes, qsizetype(size));
    ThreadGuard<GstDataChannel>::of(guard).with([&message](GstDataChannel* channel) {
        QMetaObject::invokeMethod(
            channel, [channel, message] { Q_EMIT channel->binaryReceived(message); }, Qt::QueuedConnection);
    });
}

// --- peer connections

GstPeerConnection::GstPeerConnection(GstWebRtc* engine, const RtcConfiguration& configuration)
    : _engine(engine)
    , _pipeline(engine->pipeline())
    , _mixer(engine->mixer())
    , _receiveGate(std::make_shared<ReceiveGate>())
    , _guard(std::make_shared<ThreadGuard<GstPeerConnection>>(this))
    , _stallTimeout(configuration.stallTimeout.count() > 0 ? configuration.stallTimeout
                                                           : WebRtc::kStallTimeout)
{
    // Our own reference: the connection may outlive the engine's pipeline, which frees its elements.
    _webrtc = GST_ELEMENT(gst_object_ref_sink(makeElement("webrtcbin", engine->uniqueName(u"webrtc-"_s))));
    g_object_set(_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    if (!ReceiveGate::keepStreamLines(_webrtc))
        qWarning("webrtc: webrtcbin's table of received streams cannot be kept; a stream may lose its line");
    const GstIceServers servers = gstIceServers(configuration.iceServers);
    if (!servers.stunServer.isEmpty())
        g_object_set(_webrtc, "stun-server", servers.stunServer.toUtf8().constData(), nullptr);
    for (const QString& turn : servers.turnServers) {
        gboolean added = FALSE;
        g_signal_emit_by_name(_webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
    }
    if (!configuration.localAddresses.isEmpty()) {
        GObject* ice = nullptr;
        g_object_get(_webrtc, "ice-agent", &ice, nullptr);
        for (const QString& address : configuration.localAddresses) {
            gboolean added = FALSE;
            if (ice)
                g_signal_emit_by_name(ice, "add-local-ip-address", address.toUtf8().constData(), &added);
        }
        if (ice)
            g_object_unref(ice);
    }
    using Guard = ThreadGuard<GstPeerConnection>;
    _guardedHandlers << Guard::connect(_webrtc, "on-ice-candidate",
                                       G_CALLBACK(glibCallback(&GstPeerConnection::_onIceCandidate)), _guard);
    g_signal_connect(_webrtc, "pad-added", G_CALLBACK(glibCallback(&GstPeerConnection::_onPadAdded)), this);
    _guardedHandlers << Guard::connect(_webrtc, "notify::connection-state",
                                       G_CALLBACK(glibCallback(&GstPeerConnection::_onStateNotify)), _guard);
    _guardedHandlers << Guard::connect(_webrtc, "notify::ice-connection-state",
                                       G_CALLBACK(glibCallback(&GstPeerConnection::_onStateNotify)), _guard);
    _guardedHandlers << Guard::connect(_webrtc, "on-data-channel",
                                       G_CALLBACK(glibCallback(&GstPeerConnection::_onDataChannel)), _guard);
    // webrtcbin adds a transport's elements when a description first needs them.
    g_signal_connect(_webrtc, "deep-element-added",
                     G_CALLBACK(glibCallback(&GstPeerConnection::_onElementAdded)), this);
    gst_bin_add(GST_BIN(engine->pipeline()), _webrtc);
    gst_element_sync_state_with_parent(_webrtc);

    _watchdog.setInterval(kWatchdogTick);
    connect(&_watchdog, &QTimer::timeout, this, &GstPeerConnection::_checkStall);
}

GstPeerConnection::~GstPeerConnection()
{
    close();
    gst_object_unref(_webrtc);
}

void GstPeerConnection::close()
{
    if (_closed)
        return;
    _closed = true;
    _watchdog.stop();
    _guard->release();
    g_signal_handlers_disconnect_by_data(_webrtc, this);
    for (const unsigned long handler : std::as_const(_guardedHandlers))
        g_signal_handler_disconnect(_webrtc, handler);
    _guardedHandlers.clear();
    if (_engine) {
        // What we send leaves the tracks' tees first (see cutFeeds); then webrtcbin, whose threads stop
        // before the elements they feed go.
        cutFeeds(_elements);
        gst_element_set_state(_webrtc, GST_STATE_NULL);
        removeFromPipeline(_pipeline, _elements);
        gst_bin_remove(GST_BIN(_pipeline), _webrtc);
    }
    _elements.clear();
    _senders.clear();
    _receivedAudio.clear();
    _state = RtcPeerConnectionState::Closed;
    _iceState = RtcIceConnectionState::Closed;
}

void GstPeerConnection::addTrack(std::shared_ptr<MediaStreamTrack> track, std::shared_ptr<MediaStream> stream)
{
    const QString streamId = stream ? stream->id() : QString();
    if (auto* video = dynamic_cast<GstLocalVideoTrack*>(track.get())) {
        if (_closed || video->stopped() || !_engine)
            throw std::runtime_error("the track cannot be sent");
        GstElement* payloader = makeElement("rtpvp8pay");
        // Two-byte picture ids, which receivers use to tell lost frames from late ones.
        g_object_set(payloader, "picture-id-mode", 2, nullptr);
        Sender sender = _linkSender(video->tee(), payloader, kVp8RtpCaps, streamId);
        sender.track = std::move(track);
        _senders << sender;
        return;
    }
    auto* local = dynamic_cast<GstLocalTrack*>(track.get());
    if (_closed || !local || local->stopped() || !_engine)
        throw std::runtime_error("the track cannot be sent");
    Sender sender = _linkSender(local->tee(), makeElement("rtpopuspay"), kOpusSendRtpCaps, streamId);
    sender.level = local->levelName();
    sender.track = std::move(track);
    _senders << sender;
}

void GstPeerConnection::removeTrack(std::shared_ptr<MediaStreamTrack> track)
{
    const auto sent = std::find_if(_senders.begin(), _senders.end(),
                                   [&track](const Sender& sender) { return sender.track == track; });
    if (sent == _senders.end())
        return;
    const Sender sender = *sent;
    _senders.erase(sent);
    if (_closed || !_engine)
        return;
    // The line goes inactive and is not used again; on a line that both ends sent on, the far end's
    // media stops as well.
    if (sender.transceiver)
        g_object_set(sender.transceiver.get(), "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE,
                     nullptr);
    // Off the track's tee first, so that the capture goes on feeding the other connections; webrtcbin's
    // input for the line is given back with the branch.
    removeFromPipeline(_pipeline, sender.branch);
    for (GstElement* element : sender.branch)
        _elements.removeAll(element);
}

bool GstPeerConnection::_sends(const QString& kind) const
{
    return std::any_of(_senders.cbegin(), _senders.cend(),
                       [&kind](const Sender& sender) { return sender.track->kind() == kind; });
}

GstPeerConnection::Sender GstPeerConnection::_linkSender(GstElement* tee, GstElement* payloader,
                                                         const char* rtpCaps, const QString& streamId)
{
    // The stream's SSRC is fixed here and announced in the description ("a=ssrc"): a receiver that
    // bundles several lines on one transport tells their packets apart by it.
    const guint ssrc = QRandomGenerator::global()->bounded(1u, 0xFFFFFFF0u);
    const QByteArray caps = QByteArray(rtpCaps) + ",ssrc=(uint)" + QByteArray::number(ssrc);
    // The track's one capture thread feeds every connection through its tee, so no connection may
    // make it wait: webrtcbin holds a line's packets back until negotiation ends (which may never
    // happen), and a capture waiting on a full queue would starve the other connections and could not
    // be stopped. Old packets give way when the queue fills, and queries that would wait for the
    // connection's thread are answered here.
    GstElement* queue = makeElement("queue");
    g_object_set(queue, "leaky", 2 /* downstream */, nullptr);
    GstPad* queueSink = gst_element_get_static_pad(queue, "sink");
    gst_pad_add_probe(queueSink, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &answerSerializedQueries, nullptr,
                      nullptr);
    gst_object_unref(queueSink);
    g_object_set(payloader, "ssrc", ssrc, nullptr);
    GstElement* payloading = shielded(payloader);
    GstElement* filter = makeCapsFilter(caps.constData());
    for (GstElement* element : {queue, payloading, filter})
        gst_bin_add(GST_BIN(_pipeline), element);
    if (!gst_element_link_many(queue, payloading, filter, nullptr) ||
        !gst_element_link_pads(filter, "src", _webrtc, "sink_%u"))
        throw std::runtime_error("the track cannot be linked to the connection");
    Sender sender;
    sender.branch = {queue, payloading, filter};
    GstPad* filterSrc = gst_element_get_static_pad(filter, "src");
    if (GstPad* sink = gst_pad_get_peer(filterSrc)) {
        if (!streamId.isEmpty())
            g_object_set(sink, "msid", streamId.toUtf8().constData(), nullptr);
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_object_get(sink, "transceiver", &transceiver, nullptr);
        if (transceiver) {
            sender.lineTrackName = QString::fromUtf8(GST_OBJECT_NAME(transceiver));
            GstCaps* preferences = gst_caps_from_string(caps.constData());
            g_object_set(transceiver, "codec-preferences", preferences, nullptr);
            gst_caps_unref(preferences);
            sender.transceiver.reset(transceiver, [](GstWebRTCRTPTransceiver* t) { gst_object_unref(t); });
        }
        gst_object_unref(sink);
    }
    gst_object_unref(filterSrc);
    _elements << sender.branch;
    feedBranch(tee, sender.branch);
    return sender;
}

RtcSessionDescription GstPeerConnection::_describe(const char* signal)
{
    if (_closed)
        throw std::runtime_error("the connection is closed");
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(_webrtc, signal, nullptr, promise);
    GstStructure* reply = await(promise);
    gst_promise_unref(promise);
    if (!reply)
        throw std::runtime_error("the engine gave no description");
    const bool offer = qstrcmp(signal, "create-offer") == 0;
    GstWebRTCSessionDescription* description = nullptr;
    try {
        throwOnError(reply, signal);
    } catch (...) {
        gst_structure_free(reply);
        throw;
    }
    gst_structure_get(reply, offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                      nullptr);
    gst_structure_free(reply);
    if (!description)
        throw std::runtime_error("the engine gave no description");
    gchar* text = gst_sdp_message_as_text(description->sdp);
    RtcSessionDescription result{offer ? u"offer"_s : u"answer"_s, _withTrackIds(QString::fromUtf8(text))};
    g_free(text);
    gst_webrtc_session_description_free(description);
    return result;
}

QString GstPeerConnection::_withTrackIds(QString sdp) const
{
    // "a=msid:<stream> <track>", and the same after "a=ssrc:<ssrc> ". A media server pairs the track it
    // receives with the track its owner announced by this id.
    for (const Sender& sender : _senders) {
        if (sender.lineTrackName.isEmpty())
            continue;
        const QRegularExpression named(u"(msid:\\S+ )"_s + QRegularExpression::escape(sender.lineTrackName) +
                                           u"(?=\\r?$)"_s,
                                       QRegularExpression::MultilineOption);
        sdp.replace(named, u"\\1"_s + sender.track->id());
    }
    return sdp;
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::createOffer(QVariantMap options)
{
    // Asked to receive audio or video without sending any: a receive-only line of that kind.
    if (options.value(u"offerToReceiveAudio"_s).toBool() && !_sends(u"audio"_s))
        _addReceiveOnly(kOpusRtpCaps);
    if (options.value(u"offerToReceiveVideo"_s).toBool() && !_sends(u"video"_s))
        _addReceiveOnly(kVp8RtpCaps);
    _keepRemoteCodecs();
    co_return _describe("create-offer");
}

void GstPeerConnection::_keepRemoteCodecs()
{
    if (_closed)
        return;
    // A line that the far end offered and we only receive on has no codecs of ours; offering again,
    // webrtcbin needs them, so it gets those the far end gave for it.
    GstWebRTCSessionDescription* remote = nullptr;
    g_object_get(_webrtc, "remote-description", &remote, nullptr);
    if (!remote)
        return;
    GArray* transceivers = nullptr;
    g_signal_emit_by_name(_webrtc, "get-transceivers", &transceivers);
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
        GstWebRTCRTPTransceiver* transceiver = g_array_index(transceivers, GstWebRTCRTPTransceiver*, i);
        GstCaps* preferences = nullptr;
        guint mline = G_MAXUINT;
        g_object_get(transceiver, "codec-preferences", &preferences, "mlineindex", &mline, nullptr);
        if (preferences) {
            gst_caps_unref(preferences);
            continue;
        }
        if (mline >= gst_sdp_message_medias_len(remote->sdp))
            continue;
        const GstSDPMedia* media = gst_sdp_message_get_media(remote->sdp, mline);
        if (gst_sdp_media_formats_len(media) == 0)
            continue;
        const int payload = QByteArray(gst_sdp_media_get_format(media, 0)).toInt();
        if (GstCaps* caps = gst_sdp_media_get_caps_from_media(media, payload)) {
            GstStructure* structure = gst_caps_get_structure(caps, 0);
            gst_structure_set_name(structure, "application/x-rtp");
            g_object_set(transceiver, "codec-preferences", caps, nullptr);
            gst_caps_unref(caps);
        }
    }
    if (transceivers)
        g_array_unref(transceivers);
    gst_webrtc_session_description_free(remote);
}

void GstPeerConnection::_addReceiveOnly(const char* rtpCaps)
{
    if (_closed)
        return;
    GstCaps* caps = gst_caps_from_string(rtpCaps);
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(_webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                          &transceiver);
    gst_caps_unref(caps);
    if (transceiver)
        gst_object_unref(transceiver);
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::createAnswer(QVariantMap)
{
    co_return _describe("create-answer");
}

void GstPeerConnection::_setDescription(const char* signal, const RtcSessionDescription& description)
{
    if (_closed)
        throw std::runtime_error("the connection is closed");
    GstWebRTCSDPType type;
    if (description.type == "offer"_L1)
        type = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (description.type == "answer"_L1)
        type = GST_WEBRTC_SDP_TYPE_ANSWER;
    else
        throw std::runtime_error("unknown description type");
    // GStreamer's reader takes nearly any text; a session description always starts with its version.
    if (!description.sdp.startsWith("v=0"_L1))
        throw std::runtime_error("the text is not a session description");
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new(&sdp);
    const QByteArray text = description.sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()), guint(text.size()),
                                     sdp) != GST_SDP_OK) {
        gst_sdp_message_free(sdp);
        throw std::runtime_error("the description cannot be read");
    }
    GstWebRTCSessionDescription* native = gst_webrtc_session_description_new(type, sdp);
    if (type == GST_WEBRTC_SDP_TYPE_OFFER) {
        // A new negotiation: new streams wait until it ends.
        std::lock_guard lock(_receiveGate->mutex);
        _receiveGate->negotiated = false;
    }
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(_webrtc, signal, native, promise);
    GstStructure* reply = await(promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(native);
    try {
        throwOnError(reply, signal);
    } catch (...) {
        gst_structure_free(reply);
        throw;
    }
    if (reply)
        gst_structure_free(reply);
    _receiveGate->update(_webrtc);
}

QCoro::Task<> GstPeerConnection::setLocalDescription(RtcSessionDescription description)
{
    _setDescription("set-local-description", description);
    _localMids = midsOf(description.sdp);
    co_return;
}

QCoro::Task<> GstPeerConnection::setRemoteDescription(RtcSessionDescription description)
{
    _setDescription("set-remote-description", description);
    _forgetSilencedLines();
    co_return;
}

void GstPeerConnection::_forgetSilencedLines()
{
    // A line that the far end no longer sends on (it took its track off) reports no levels from now on;
    // kept, it would look like a broken path to the watchdog.
    GstWebRTCSessionDescription* remote = nullptr;
    g_object_get(_webrtc, "remote-description", &remote, nullptr);
    if (!remote)
        return;
    _receivedAudio.removeIf([remote](const ReceivedAudio& line) {
        if (line.mline >= gst_sdp_message_medias_len(remote->sdp))
            return false;
        const GstSDPMedia* media = gst_sdp_message_get_media(remote->sdp, line.mline);
        return gst_sdp_media_get_port(media) == 0 || hasAttribute(media, "inactive") ||
               hasAttribute(media, "recvonly");
    });
    gst_webrtc_session_description_free(remote);
}

QCoro::Task<> GstPeerConnection::addCandidate(RtcIceCandidate candidate)
{
    if (_closed)
        throw std::runtime_error("the connection is closed");
    const QByteArray text = candidate.candidate.toUtf8();
    g_signal_emit_by_name(_webrtc, "add-ice-candidate", guint(std::max(0, candidate.sdpMLineIndex)),
                          text.constData());
    co_return;
}

QCoro::Task<QList<RtcStatsReport>> GstPeerConnection::getStats()
{
    if (_closed)
        throw std::runtime_error("the connection is closed");
    QList<RtcStatsReport> reports;
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(_webrtc, "get-stats", nullptr, promise);
    GstStructure* reply = await(promise);
    gst_promise_unref(promise);
    if (reply) {
        const int fields = gst_structure_n_fields(reply);
        for (int i = 0; i < fields; ++i) {
            const char* name = gst_structure_nth_field_name(reply, guint(i));
            const GValue* value = gst_structure_get_value(reply, name);
            if (GST_VALUE_HOLDS_STRUCTURE(value))
                reports << toReport(QString::fromUtf8(name), gst_value_get_structure(value));
        }
        gst_structure_free(reply);
    }
    // webrtcbin reports no audio levels: the level elements of this connection give them.
    if (_engine) {
        QStringList remoteLevels, localLevels;
        for (const ReceivedAudio& line : std::as_const(_receivedAudio))
            remoteLevels << line.level;
        for (const Sender& sender : std::as_const(_senders)) {
            if (!sender.level.isEmpty())
                localLevels << sender.level;
        }
        if (!remoteLevels.isEmpty())
            reports << RtcStatsReport{
                u"level-inbound"_s,
                u"inbound-rtp"_s,
                {{u"type"_s, u"inbound-rtp"_s}, {u"audioLevel"_s, _engine->levels().peak(remoteLevels)}}};
        if (!localLevels.isEmpty())
            reports << RtcStatsReport{
                u"level-source"_s,
                u"media-source"_s,
                {{u"type"_s, u"media-source"_s}, {u"audioLevel"_s, _engine->levels().peak(localLevels)}}};
    }
    co_return reports;
}

std::shared_ptr<RtcDataChannel> GstPeerConnection::createDataChannel(const QString& label,
                                                                     RtcDataChannelInit init)
{
    if (_closed)
        throw std::runtime_error("the connection is closed");
    GstStructure* options =
        gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, init.ordered ? TRUE : FALSE, nullptr);
    if (init.maxRetransmits >= 0)
        gst_structure_set(options, "max-retransmits", G_TYPE_INT, init.maxRetransmits, nullptr);
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(_webrtc, "create-data-channel", label.toUtf8().constData(), options, &channel);
    gst_structure_free(options);
    if (!channel)
        throw std::runtime_error("the data channel cannot be created");
    auto wrapped = std::make_shared<GstDataChannel>(channel);
    g_object_unref(channel);
    return wrapped;
}

void GstPeerConnection::_setState(RtcPeerConnectionState state)
{
    if (_closed || state == _state)
        return;
    _state = state;
    if (state == RtcPeerConnectionState::Connected) {
        _connectedForMs = 0;
        _watchdog.start();
    } else if (state != RtcPeerConnectionState::Disconnected) {
        _watchdog.stop();
    }
    Q_EMIT connectionStateChanged(state);
}

void GstPeerConnection::_checkStall()
{
    if (_closed || !_engine)
        return;
    _connectedForMs += kWatchdogTick.count();
    // Received audio flows continuously (silence included) while the far end sends; nothing at all for
    // the stall time means the path broke without either side noticing.
    qint64 quietest = -1;
    for (const ReceivedAudio& line : std::as_const(_receivedAudio)) {
        const qint64 silence = _engine->levels().silenceMs(line.level);
        quietest = silence < 0 ? _connectedForMs : std::max(quietest, silence);
    }
    if (_receivedAudio.isEmpty())
        return;
    if (quietest >= _stallTimeout.count())
        _setState(RtcPeerConnectionState::Failed);
}

void GstPeerConnection::_linkReceiver(GstPad* pad, const QList<GstElement*>& chain, GstElement* into)
{
    // Held out of the pipeline's state changes until linked and started from its far end, as every
    // other chain of the engine, and added under the pipeline's state lock: the interface thread may
    // change the pipeline's state meanwhile.
    std::optional<PipelineStateLock> locked;
    try {
        locked.emplace(_pipeline, _webrtc);
    } catch (...) {
        // Not added to anything yet: the chain's elements are ours alone.
        for (GstElement* element : chain)
            gst_object_unref(gst_object_ref_sink(element));
        throw;
    }
    try {
        addAndLink(_pipeline, chain);
        if (into && !gst_element_link(chain.last(), into))
            throw std::runtime_error("GStreamer elements do not link");
        startDownstreamFirst(chain);
        GstPad* sink = gst_element_get_static_pad(chain.first(), "sink");
        const GstPadLinkReturn linked = gst_pad_link(pad, sink);
        gst_object_unref(sink);
        if (GST_PAD_LINK_FAILED(linked))
            throw std::runtime_error("received media cannot be linked");
    } catch (...) {
        removeFromPipeline(_pipeline, chain);
        throw;
    }
}

void GstPeerConnection::_addRemoteAudio(GstPad* pad)
{
    // Runs on webrtcbin's streaming thread: the pad must be linked before its first packet, or the
    // stream stops with "not linked". Only GStreamer calls here; the bookkeeping follows on our thread.
    const QString levelName = u"remote-level-"_s + QString::number(quintptr(this)) + u'-' +
                              QString::number(_remoteCount.fetch_add(1));
    GstElement* level = makeElement("level", levelName);
    g_object_set(level, "interval", guint64(100 * GST_MSECOND), "post-messages", TRUE, nullptr);
    GstElement* volume = makeElement("volume");
    GstElement* filter = makeCapsFilter(kRawAudioCaps);
    const QList<GstElement*> chain{makeElement("queue"),
                                   makeElement("rtpopusdepay"),
                                   makeElement("opusdec"),
                                   makeElement("audioconvert"),
                                   makeElement("audioresample"),
                                   filter,
                                   level,
                                   volume};
    _linkReceiver(pad, chain, _mixer);

    // A media server names the stream and track of each line it sends ("a=msid:<stream> <track>");
    // without that, every received track belongs to the connection's one stream.
    const QStringList msid = remoteMsid(_webrtc, pad).split(u' ', Qt::SkipEmptyParts);
    const unsigned mline = mlineOf(pad);
    gst_object_ref(volume);
    QMetaObject::invokeMethod(
        this,
        [this, chain, levelName, volume, msid, mline] {
            const QString trackId =
                msid.size() > 1 ? msid.at(1) : QUuid::createUuid().toString(QUuid::WithoutBraces);
            auto track = std::make_shared<GstRemoteTrack>(trackId, volume);
            gst_object_unref(volume);
            if (_closed) {
                // Closed while the track was on its way: its chain goes now.
                removeFromPipeline(_pipeline, chain);
                return;
            }
            _elements << chain;
            _receivedAudio << ReceivedAudio{levelName, mline};
            _announceRemote(track, msid);
        },
        Qt::QueuedConnection);
}

void GstPeerConnection::_announceRemote(const std::shared_ptr<MediaStreamTrack>& track,
                                        const QStringList& msid)
{
    std::shared_ptr<MediaStream> stream;
    if (!msid.isEmpty()) {
        stream =
            std::make_shared<GstMediaStream>(msid.first(), QList<std::shared_ptr<MediaStreamTrack>>{track});
    } else if (!_remoteStream) {
        _remoteStream = std::make_shared<GstMediaStream>(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                         QList<std::shared_ptr<MediaStreamTrack>>{track});
        stream = _remoteStream;
    } else {
        _remoteStream->append(track);
        stream = _remoteStream;
    }
    const QList<std::shared_ptr<MediaStream>> streams{stream};
    Q_EMIT trackAdded(track, streams);
}

void GstPeerConnection::_addRemoteVideo(GstPad* pad)
{
    // As for audio: linked here on the streaming thread, announced on ours.
    GstElement* depay = makeElement("rtpvp8depay");
    // After a loss the far end is asked for a new key frame, and nothing is shown until it comes.
    g_object_set(depay, "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
    auto relay = std::make_shared<VideoFrameRelay>();
    const QList<GstElement*> chain{makeElement("queue"), depay, makeElement("vp8dec"),
                                   makeElement("videoconvert"), makeFrameSink(relay)};
    _linkReceiver(pad, chain, nullptr);

    const QStringList msid = remoteMsid(_webrtc, pad).split(u' ', Qt::SkipEmptyParts);
    QMetaObject::invokeMethod(
        this,
        [this, chain, relay, msid] {
            if (_closed) {
                removeFromPipeline(_pipeline, chain);
                return;
            }
            const QString trackId =
                msid.size() > 1 ? msid.at(1) : QUuid::createUuid().toString(QUuid::WithoutBraces);
            _elements << chain;
            _announceRemote(std::make_shared<GstRemoteVideoTrack>(trackId, relay), msid);
        },
        Qt::QueuedConnection);
}

void GstPeerConnection::_onIceCandidate(GstElement*, unsigned mline, char* candidate, void* guard)
{
    const QString text = QString::fromUtf8(candidate);
    ThreadGuard<GstPeerConnection>::of(guard).with([mline, &text](GstPeerConnection* connection) {
        QMetaObject::invokeMethod(
            connection,
            [connection, mline, text] {
                if (connection->_closed)
                    return;
                const RtcIceCandidate found{text, connection->_localMids.value(qsizetype(mline)), int(mline)};
                Q_EMIT connection->iceCandidate(found);
            },
            Qt::QueuedConnection);
    });
}

void GstPeerConnection::_onPadAdded(GstElement*, GstPad* pad, void* self)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto* connection = static_cast<GstPeerConnection*>(self);
    try {
        if (isVideo(pad))
            connection->_addRemoteVideo(pad);
        else
            connection->_addRemoteAudio(pad);
    } catch (const std::exception& e) {
        qWarning("webrtc: received media cannot be played: %s", e.what());
    }
}

void GstPeerConnection::_onElementAdded(GstElement*, GstElement*, GstElement* element, void* self)
{
    ReceiveGate::guard(static_cast<GstPeerConnection*>(self)->_receiveGate, element);
}

void GstPeerConnection::_onStateNotify(GstElement* webrtc, void*, void* guard)
{
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    GstWebRTCICEConnectionState ice = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, "ice-connection-state", &ice, nullptr);
    ThreadGuard<GstPeerConnection>::of(guard).with([state, ice](GstPeerConnection* connection) {
        QMetaObject::invokeMethod(
            connection,
            [connection, state, ice] {
                if (connection->_closed)
                    return;
                const auto iceState = RtcIceConnectionState(int(ice));
                if (iceState != connection->_iceState) {
                    connection->_iceState = iceState;
                    Q_EMIT connection->iceConnectionStateChanged(iceState);
                }
                connection->_setState(RtcPeerConnectionState(int(state)));
            },
            Qt::QueuedConnection);
    });
}

void GstPeerConnection::_onDataChannel(GstElement*, GstWebRTCDataChannel* channel, void* guard)
{
    // Wrapped at once, so that no message sent right after opening is missed; handed to the
    // interface thread, where its signals are delivered.
    auto wrapped = std::make_shared<GstDataChannel>(channel);
    ThreadGuard<GstPeerConnection>::of(guard).with([&wrapped](GstPeerConnection* connection) {
        wrapped->moveToThread(connection->thread());
        QMetaObject::invokeMethod(
            connection,
            [connection, wrapped] {
                if (!connection->_closed)
                    Q_EMIT connection->dataChannelAdded(wrapped);
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorvel
