#include "receive_gate.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

namespace quorvel {

namespace {

// One output of a transport's received packets (media or control) and the gate it passes.
struct GatedTransportOutput {
    std::shared_ptr<ReceiveGate> gate;
    gsize ssrcAt;
    unsigned session;
};

// On a transport's output of received packets. Runs on webrtcbin's streaming thread.
GstPadProbeReturn holdUnadmittedPackets(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    const GatedTransportOutput& output = *static_cast<GatedTransportOutput*>(data);
    if (!gst_pad_is_linked(pad))
        return GST_PAD_PROBE_DROP;
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        return output.gate->admits(GST_PAD_PROBE_INFO_BUFFER(info), output.ssrcAt, output.session)
                   ? GST_PAD_PROBE_OK
                   : GST_PAD_PROBE_DROP;
    }
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        for (guint i = 0; i < gst_buffer_list_length(list); ++i) {
            if (!output.gate->admits(gst_buffer_list_get(list, i), output.ssrcAt, output.session))
                return GST_PAD_PROBE_DROP;
        }
    }
    return GST_PAD_PROBE_OK;
}

// The RTP session of webrtcbin's transport `element` (a TransportReceiveBin): the index of the line
// whose transport it is, which webrtcbin falls back to for a stream no description places.
unsigned sessionOfTransport(GstElement* element)
{
    GObject* stream = nullptr;
    g_object_get(element, "stream", &stream, nullptr);
    guint session = 0;
    if (stream) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(stream), "session-id"))
            g_object_get(stream, "session-id", &session, nullptr);
        g_object_unref(stream);
    }
    return session;
}

// The SSRC an "a=ssrc" attribute names; false when it names none.
bool ssrcOf(const GstSDPAttribute* attribute, guint32* ssrc, bool* withCname)
{
    if (qstrcmp(attribute->key, "ssrc") != 0 || !attribute->value)
        return false;
    const QList<QByteArray> parts = QByteArray(attribute->value).split(' ');
    bool ok = false;
    *ssrc = parts.value(0).toUInt(&ok);
    *withCname = parts.size() > 1 && parts.at(1).startsWith("cname:");
    return ok;
}

} // namespace

bool ReceiveGate::admits(GstBuffer* buffer, std::size_t ssrcAt, unsigned session)
{
    guint8 ssrcBytes[4];
    if (gst_buffer_extract(buffer, ssrcAt, ssrcBytes, sizeof ssrcBytes) != sizeof ssrcBytes)
        return false;
    const guint32 ssrc = GST_READ_UINT32_BE(ssrcBytes);
    std::lock_guard lock(mutex);
    if (admitted.contains(ssrc))
        return true;
    if (!negotiated)
        return false;
    // Control reports name no line: they pass, and what they ask of the streams we send is heard.
    if (ssrcAt != 8)
        return true;
    if (!named.empty() && !named.contains(ssrc))
        return false;
    const auto placed = lines.find(ssrc);
    const unsigned line = placed != lines.end() ? placed->second : session;
    if (!linesWithTransceiver.contains(line))
        return false;
    admitted.insert(ssrc);
    return true;
}

void ReceiveGate::update(GstElement* webrtc)
{
    GstWebRTCSignalingState state = GST_WEBRTC_SIGNALING_STATE_CLOSED;
    g_object_get(webrtc, "signaling-state", &state, nullptr);
    std::unordered_set<guint32> namedNow;
    std::unordered_map<guint32, unsigned> placedNow;
    GstWebRTCSessionDescription* remote = nullptr;
    g_object_get(webrtc, "remote-description", &remote, nullptr);
    if (remote) {
        for (guint m = 0; m < gst_sdp_message_medias_len(remote->sdp); ++m) {
            const GstSDPMedia* media = gst_sdp_message_get_media(remote->sdp, m);
            for (guint a = 0; a < gst_sdp_media_attributes_len(media); ++a) {
                guint32 ssrc = 0;
                bool withCname = false;
                if (!ssrcOf(gst_sdp_media_get_attribute(media, a), &ssrc, &withCname))
                    continue;
                namedNow.insert(ssrc);
                // webrtcbin reads a stream's line from its "cname" attribute only.
                if (withCname)
                    placedNow.emplace(ssrc, m);
            }
        }
        gst_webrtc_session_description_free(remote);
    }
    std::unordered_set<unsigned> withTransceiver;
    GArray* transceivers = nullptr;
    g_signal_emit_by_name(webrtc, "get-transceivers", &transceivers);
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
        guint mline = G_MAXUINT;
        g_object_get(g_array_index(transceivers, GstWebRTCRTPTransceiver*, i), "mlineindex", &mline, nullptr);
        if (mline != G_MAXUINT)
            withTransceiver.insert(mline);
    }
    if (transceivers)
        g_array_unref(transceivers);

    std::lock_guard lock(mutex);
    negotiated = state == GST_WEBRTC_SIGNALING_STATE_STABLE;
    named = std::move(namedNow);
    // As webrtcbin keeps them: the first description that names a stream gives it its line.
    for (const auto& [ssrc, line] : placedNow)
        lines.emplace(ssrc, line);
    linesWithTransceiver = std::move(withTransceiver);
}

bool ReceiveGate::keepStreamLines(GstElement* webrtc)
{
    // The handlers that change the table besides the descriptions; read in webrtcbin up to 1.22, where
    // these do nothing else.
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    if (major != 1 || minor > 22)
        return false;
    GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(webrtc), "rtpbin");
    if (!rtpbin)
        return false;
    bool kept = true;
    for (const char* signal :
         {"on-new-ssrc", "on-bye-ssrc", "on-bye-timeout", "on-timeout", "on-sender-timeout"}) {
        const guint id = g_signal_lookup(signal, G_OBJECT_TYPE(rtpbin));
        const guint blocked = id ? g_signal_handlers_block_matched(
                                       rtpbin, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA), id,
                                       0, nullptr, nullptr, webrtc)
                                 : 0;
        kept = kept && blocked > 0;
    }
    gst_object_unref(rtpbin);
    return kept;
}

void ReceiveGate::guard(const std::shared_ptr<ReceiveGate>& gate, GstElement* element)
{
    if (qstrcmp(G_OBJECT_TYPE_NAME(element), "TransportReceiveBin") != 0)
        return;
    const unsigned session = sessionOfTransport(element);
    for (const auto& [name, ssrcAt] : {std::pair{"rtp_src", gsize(8)}, std::pair{"rtcp_src", gsize(4)}}) {
        GstPad* output = gst_element_get_static_pad(element, name);
        if (!output) {
            qWarning("webrtc: a transport without its %s output; what it receives is not held back", name);
            continue;
        }
        gst_pad_add_probe(output, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          &holdUnadmittedPackets, new GatedTransportOutput{gate, ssrcAt, session},
                          [](gpointer output) { delete static_cast<GatedTransportOutput*>(output); });
        gst_object_unref(output);
    }
}

} // namespace quorvel
