#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

typedef struct _GstBuffer GstBuffer;
typedef struct _GstElement GstElement;

namespace quorvel {

// What a connection lets through of the media it receives, so that webrtcbin never meets a stream it
// cannot place.
//
// webrtcbin (1.22) places a received stream (an SSRC) on a line of the descriptions when the stream's
// first packets of a payload type leave its RTP session: the line that the far end's description names
// the SSRC on ("a=ssrc:<ssrc> cname:…"), else the transport's own line (the bundle's first). When no
// sending or receiving line sits at that index (the data channels' line, or a line not negotiated yet),
// it warns "code should not be reached" and crashes. Its table of SSRCs is also kept in ways that lose a
// stream's line: an SSRC seen before the description naming it is applied keeps "no line" for good, and
// a stream that reported (RTCP) without sending for a few seconds, went quiet or said goodbye is taken
// out of the table, so that its first packets after that have no line either. `keepStreamLines` stops
// webrtcbin from changing the table other than from descriptions, and the gate admits a stream's media
// only once the line webrtcbin will look for has a transceiver.
//
// Beyond that: webrtcbin cannot take a stream before the description that names the stream's line is
// applied (with no line receiving yet, the transport stops receiving for good, data channels included),
// and a far end may start sending as soon as it has applied its own descriptions. So a stream is
// admitted only once both descriptions of the latest negotiation are applied here; until then its
// packets and its reports are dropped, and its sound starts a little later. A far end that adds a track
// offers again and may send on it at once, while this side is still stable with the older descriptions:
// when the far end's description names its streams, media of a stream it does not name waits until the
// description that names it is applied. A stream once admitted stays admitted: its line does not change.
struct ReceiveGate {
    std::mutex mutex;
    bool negotiated = false;
    // The streams the far end's applied description names; empty when it names none.
    std::unordered_set<std::uint32_t> named;
    // The line webrtcbin places each stream on that a description named (the first that named it).
    std::unordered_map<std::uint32_t, unsigned> lines;
    // The lines that have a transceiver.
    std::unordered_set<unsigned> linesWithTransceiver;
    std::unordered_set<std::uint32_t> admitted;

    // Whether a packet received on the transport of session `session` passes. `ssrcAt`: where the packet
    // names its stream (8 in media packets, 4 in control reports).
    bool admits(GstBuffer* buffer, std::size_t ssrcAt, unsigned session);

    // After a description was applied to `webrtc`: its signalling state, the streams the far end's
    // description names and the lines with a transceiver.
    void update(GstElement* webrtc);

    // Keeps webrtcbin's table of received streams as the descriptions make it (see above). Returns
    // false when webrtcbin is not as expected, and nothing was changed.
    static bool keepStreamLines(GstElement* webrtc);

    // Holds back, on the transport `element` of webrtcbin when it is one, what the gate does not admit.
    static void guard(const std::shared_ptr<ReceiveGate>& gate, GstElement* element);
};

} // namespace quorvel
