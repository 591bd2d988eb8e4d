// bench_media_loopback [rounds]: a call of the WebRTC engine with itself (two of its connections) on
// 127.0.0.1 against two bare webrtcbins in one pipeline with the same codec settings and the same
// jitter-buffer latency, in the same run. Each side sends one click per second from a generated source
// (no audio device); what the receiving end plays is read from a playout tap. Prints the time from a
// click leaving its source to its detection at the far playout, and the process's CPU time per second
// of call, for both, and their ratios (goal: at most 1.3 each). Rounds (default 5) alternate which of
// the two runs first; the ratios are the medians of the rounds' ratios.

#include "gst_web_rtc.h"
#include "task_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <vector>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// At one click per second, a window holds about six clicks for the latency median.
constexpr int kRoundMs = 6000;
// On the sending side the limit is 3000 of 32768, about 0.09 of full scale, so both ends react at
// nearly the same level. Changing one without the other would shift the measured latency.
constexpr double kClickThreshold = 0.1;

// The clock starts at the first call and is shared by all threads, so a time noted on a GStreamer
// thread can be subtracted from one noted on the main thread.
qint64 nowUs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1000;
}

// User and system time of all threads together, which takes in GStreamer's own streaming threads.
// The polling done by clicksHeard is counted too, in the same way for both calls.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// When clicks leave a source: a probe on its output notes the time of each buffer that starts one.
class ClickClock {
public:
    void watch(GstElement* source)
    {
        // The pad comes with a reference of its own, which is dropped once the probe is installed;
        // the probe stays on the pad. It runs on the thread that pushes the buffers, hence the
        // mutex around the list.
        GstPad* pad = gst_element_get_static_pad(source, "src");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &ClickClock::_onBuffer, this, nullptr);
        gst_object_unref(pad);
    }
    std::vector<qint64> take()
    {
        // Swapping under the lock empties the list for the next window. The loud flag is left as
        // it is, so a click in progress at that moment is not noted a second time.
        std::lock_guard lock(_mutex);
        std::vector<qint64> out;
        out.swap(_sent);
        return out;
    }

private:
    static GstPadProbeReturn _onBuffer(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto* self = static_cast<ClickClock*>(data);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstMapInfo map;
        if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
            return GST_PAD_PROBE_OK;
        // audiotestsrc settles on 16-bit samples when nothing downstream asks for more.
        bool loud = false;
        const auto* samples = reinterpret_cast<const qint16*>(map.data);
        // Two bytes make one sample. The scan stops at the first loud one, since only the presence
        // of a click matters, not its position.
        for (gsize i = 0; i < map.size / 2 && !loud; ++i)
            loud = std::abs(samples[i]) > 3000;
        gst_buffer_unmap(buffer, &map);
        // The lock is taken only after the scan, so take() never waits for a whole buffer to be
        // examined.
        std::lock_guard lock(self->_mutex);
        // Only a change from quiet to loud counts, so a click spread over two buffers is noted
        // once. The time is that of the buffer passing the pad, which makes the buffer length the
        // limit of precision.
        if (loud && !self->_loud)
            self->_sent.push_back(nowUs());
        self->_loud = loud;
        return GST_PAD_PROBE_OK;
    }

    std::mutex _mutex;
    std::vector<qint64> _sent;
    bool _loud = false;
};

// Reads a playout tap every few milliseconds and notes when each click arrived.
std::vector<qint64> clicksHeard(PlayoutTap& tap, int ms)
{
    std::vector<qint64> heard;
    bool loud = false;
    qint64 quietSince = 0;
    // Samples gathered before the window are thrown away; otherwise they would be dated as if they
    // had just arrived.
    tap.takeSamples();
    const qint64 end = nowUs() + qint64(ms) * 1000;
    while (nowUs() < end) {
        // Waiting this way keeps the Qt event loop running, so queued signals are still delivered
        // during the measurement.
        QTest::qWait(5);
        const qint64 at = nowUs();
        const std::vector<float> samples = tap.takeSamples();
        for (size_t i = 0; i < samples.size(); ++i) {
            const bool now = std::abs(samples[i]) > kClickThreshold;
            // Samples are dated backwards from the moment of reading, on the assumption that the
            // newest has just arrived. At 48000 samples per second, the first of a batch of 240 is
            // placed 5000 µs before the reading.
            const qint64 when = at - qint64(samples.size() - i) * 1000000 / WebRtc::kSampleRate;
            // A click swings through zero and so looks quiet between its peaks. A new one is
            // accepted only when more than 200 ms have passed since the last loud sample, whose
            // time is what quietSince holds. This also keeps the returned times in rising order.
            if (now && !loud && when - quietSince > 200000)
                heard.push_back(when);
            if (now)
                quietSince = when;
            loud = now;
        }
    }
    return heard;
}

// The median time from each click sent to the first detection after it (within 1 s).
double medianLatencyMs(const std::vector<qint64>& sent, const std::vector<qint64>& heard)
{
    std::vector<double> latencies;
    for (qint64 s : sent) {
        // The binary search relies on the rising order that clicksHeard produces. A click sent at
        // 1000000 and heard at 1085000 gives 85 ms. The one-second limit equals the click spacing:
        // if that click were lost, the next would be heard 1085 ms after it and be rejected
        // instead of being taken for a slow one.
        const auto it = std::lower_bound(heard.begin(), heard.end(), s);
        if (it != heard.end() && *it - s < 1000000)
            latencies.push_back(double(*it - s) / 1000.0);
    }
    // Nothing matched. The negative value makes main leave the round out.
    if (latencies.empty())
        return -1;
    std::sort(latencies.begin(), latencies.end());
    return latencies[latencies.size() / 2];
}

// Searches nested bins too. The caller owns the returned reference and must release it; the result
// is null when no such source exists.
GstElement* findSource(GstElement* pipeline)
{
    GstElement* found = nullptr;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        // The generated click, not the mixer's silent keeper (which makes no ticks).
        if (factory && g_str_equal(GST_OBJECT_NAME(factory), "audiotestsrc")) {
            int wave = 0;
            g_object_get(element, "wave", &wave, nullptr);
            // The iterator's value lets go of the element when it is reset below, so the result
            // needs a reference of its own.
            if (wave == 8)
                found = GST_ELEMENT(gst_object_ref(element));
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

// The defaults stand for a call that was not measured, and both call functions return them when no
// connection comes about.
struct Measure {
    double latencyMs = -1;
    double cpuPerSecond = 0;
};

// --- the engine

Measure engineCall()
{
    const AudioCaptureConstraints off{false, false, false, false, {}};
    const SyntheticAudio click{SyntheticAudio::Kind::Click, 1.0, 0.8};
    auto sender = std::make_shared<GstWebRtc>();
    // One engine, as in the application: the click goes out on one connection and comes back on another.
    const std::shared_ptr<GstWebRtc>& receiver = sender;
    std::shared_ptr<PlayoutTap> tap = receiver->tapPlayout();
    std::shared_ptr<MediaStream> stream = testing::waitTask(sender->createSyntheticStream(click, off));
    RtcConfiguration configuration;
    configuration.localAddresses = {u"127.0.0.1"_s};
    std::shared_ptr<RtcPeerConnection> a = testing::waitTask(sender->createPeerConnection(configuration));
    std::shared_ptr<RtcPeerConnection> b = testing::waitTask(receiver->createPeerConnection(configuration));
    a->addTrack(stream->tracks().constFirst(), stream);
    // Candidates are passed straight across, with no signalling server between. The handlers are
    // in place before any description is set, because setting the local one starts the gathering
    // and early candidates would otherwise go unheard.
    QObject::connect(a.get(), &RtcPeerConnection::iceCandidate, b.get(),
                     [b](const RtcIceCandidate& c) { b->addCandidate(c); });
    QObject::connect(b.get(), &RtcPeerConnection::iceCandidate, a.get(),
                     [a](const RtcIceCandidate& c) { a->addCandidate(c); });
    // Each step is awaited before the next: b can only answer an offer it has already applied, and
    // a can only apply an answer that exists.
    const RtcSessionDescription offer = testing::waitTask(a->createOffer({}));
    testing::waitTask(a->setLocalDescription(offer));
    testing::waitTask(b->setRemoteDescription(offer));
    const RtcSessionDescription answer = testing::waitTask(b->createAnswer({}));
    testing::waitTask(b->setLocalDescription(answer));
    testing::waitTask(a->setRemoteDescription(answer));
    ClickClock clock;
    GstElement* source = findSource(sender->pipeline());
    // Without a source no departure times are collected, so the latency stays at -1 and the round
    // is dropped.
    if (source) {
        clock.watch(source);
        gst_object_unref(source);
    }
    Measure m;
    if (!QTest::qWaitFor([&] { return b->connectionState() == RtcPeerConnectionState::Connected; }, 20000))
        return m;
    clicksHeard(*tap, 2000); // settle
    // Forgets the clicks sent while settling, so that only those of the measured window are
    // matched.
    clock.take();
    const double cpu = cpuSeconds();
    const qint64 start = nowUs();
    const std::vector<qint64> heard = clicksHeard(*tap, kRoundMs);
    // Divided by the time that really passed and not by kRoundMs, because the last wait can run
    // past the end of the window. For example, 0.3 s of processor time over 6.0 s gives 0.05.
    m.cpuPerSecond = (cpuSeconds() - cpu) / (double(nowUs() - start) / 1e6);
    m.latencyMs = medianLatencyMs(clock.take(), heard);
    a->close();
    b->close();
    stream->dispose();
    return m;
}

// --- two bare webrtcbins

struct Bare {
    // The four element pointers are references that bareCall releases at its end. onPad receives
    // the address of this struct, so it has to outlive the running pipeline.
    GstElement* pipeline = nullptr;
    GstElement* send = nullptr;
    GstElement* receive = nullptr;
    GstElement* sink = nullptr;
    std::shared_ptr<PlayoutTap> tap;
};

// Turns an asynchronous webrtcbin request into a blocking call. The argument after the signal name
// is the description for the set requests and the options for the create requests, where null
// means none. The caller frees the returned structure, which may be null.
GstStructure* replyOf(GstElement* webrtc, const char* signal, GstWebRTCSessionDescription* description)
{
    GstPromise* promise = gst_promise_new();
    if (description)
        g_signal_emit_by_name(webrtc, signal, description, promise);
    else
        g_signal_emit_by_name(webrtc, signal, nullptr, promise);
    gst_promise_wait(promise);
    const GstStructure* reply = gst_promise_get_reply(promise);
    // The reply belongs to the promise and goes away with it, so it is copied before the promise
    // is released.
    GstStructure* copy = reply ? gst_structure_copy(reply) : nullptr;
    gst_promise_unref(promise);
    return copy;
}

GstWebRTCSessionDescription* describe(GstElement* webrtc, const char* signal, const char* field)
{
    GstStructure* reply = replyOf(webrtc, signal, nullptr);
    GstWebRTCSessionDescription* description = nullptr;
    if (reply) {
        // Reading a boxed value from a structure yields a copy, so the description survives the
        // release of the reply and is the caller's to free. It stays null if the field is absent.
        gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
        gst_structure_free(reply);
    }
    return description;
}

void onCandidate(GstElement*, guint mline, gchar* candidate, gpointer other)
{
    // The user data is the opposite webrtcbin, so each side's candidates go directly into the
    // other.
    g_signal_emit_by_name(GST_ELEMENT(other), "add-ice-candidate", mline, candidate);
}

void onPad(GstElement*, GstPad* pad, gpointer data)
{
    auto* bare = static_cast<Bare*>(data);
    // Received media comes out of source pads; any other pad needs no playout chain.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    // The queue moves decoding to a thread of its own. TRUE asks for the unlinked ends to be
    // exposed as pads of the bin, which the two links below depend on.
    GstElement* chain =
        gst_parse_bin_from_description("queue ! rtpopusdepay ! opusdec ! audioconvert ! audioresample ! "
                                       "audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved",
                                       TRUE, nullptr);
    gst_bin_add_many(GST_BIN(bare->pipeline), chain, nullptr);
    gst_element_link(chain, bare->sink);
    // The pipeline is already playing when this pad appears, while new elements start out stopped.
    // The chain is brought to the pipeline's state before the incoming pad is linked, so that the
    // first buffers meet elements ready to take them.
    gst_element_sync_state_with_parent(chain);
    GstPad* sinkPad = gst_element_get_static_pad(chain, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

void addLoopback(GstElement* webrtc)
{
    // Gives the ICE agent the loopback address as a local one, as localAddresses does in
    // engineCall, so that both calls take the same network path. This is done before the pipeline
    // starts, ahead of any gathering.
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    gboolean added = FALSE;
    if (ice) {
        g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
        g_object_unref(ice);
    }
}

Measure bareCall()
{
    Bare bare;
    GError* error = nullptr;
    // The engine's codec settings; webrtcbin's own jitter-buffer latency is the same on both.
    bare.pipeline = gst_parse_launch(
        "audiotestsrc name=click is-live=true wave=ticks volume=0.8 tick-interval=1000000000 "
        "samplesperbuffer=480 "
        "! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=48000,channels=1 "
        "! opusenc bitrate=48000 dtx=true ! rtpopuspay "
        "! "
        "application/"
        "x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2 "
        "! webrtcbin name=send bundle-policy=max-bundle "
        "webrtcbin name=receive bundle-policy=max-bundle "
        "appsink name=tap sync=true emit-signals=false",
        &error);
    Measure m;
    if (!bare.pipeline) {
        std::fprintf(stderr, "bare pipeline: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        return m;
    }
    bare.send = gst_bin_get_by_name(GST_BIN(bare.pipeline), "send");
    bare.receive = gst_bin_get_by_name(GST_BIN(bare.pipeline), "receive");
    bare.sink = gst_bin_get_by_name(GST_BIN(bare.pipeline), "tap");
    bare.tap = tapAppSink(bare.sink);
    addLoopback(bare.send);
    addLoopback(bare.receive);
    // All handlers are connected before the pipeline starts and before negotiation, so no
    // candidate or pad can appear unnoticed.
    g_signal_connect(bare.send, "on-ice-candidate", G_CALLBACK(onCandidate), bare.receive);
    g_signal_connect(bare.receive, "on-ice-candidate", G_CALLBACK(onCandidate), bare.send);
    g_signal_connect(bare.receive, "pad-added", G_CALLBACK(onPad), &bare);
    ClickClock clock;
    GstElement* source = gst_bin_get_by_name(GST_BIN(bare.pipeline), "click");
    clock.watch(source);
    gst_object_unref(source);
    // webrtcbin does not negotiate while in the NULL state, so the pipeline is started before the
    // offer is requested.
    gst_element_set_state(bare.pipeline, GST_STATE_PLAYING);

    GstWebRTCSessionDescription* offer = describe(bare.send, "create-offer", "offer");
    // Each reply is waited for even though its content is not used: the wait is what keeps the
    // steps in order.
    GstStructure* r = replyOf(bare.send, "set-local-description", offer);
    if (r)
        gst_structure_free(r);
    r = replyOf(bare.receive, "set-remote-description", offer);
    if (r)
        gst_structure_free(r);
    GstWebRTCSessionDescription* answer = describe(bare.receive, "create-answer", "answer");
    r = replyOf(bare.receive, "set-local-description", answer);
    if (r)
        gst_structure_free(r);
    r = replyOf(bare.send, "set-remote-description", answer);
    if (r)
        gst_structure_free(r);
    // The requests only borrow the descriptions, and each is used on both sides, so they are freed
    // after the last of them.
    gst_webrtc_session_description_free(offer);
    gst_webrtc_session_description_free(answer);

    const bool connected = QTest::qWaitFor(
        [&] {
            GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
            g_object_get(bare.receive, "connection-state", &state, nullptr);
            return state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED;
        },
        20000);
    // The same settling, window and arithmetic as in engineCall; a change to one must be made in
    // the other to keep the ratios fair. Without a connection, control goes on to the teardown and
    // the defaults are returned.
    if (connected) {
        clicksHeard(*bare.tap, 2000);
        clock.take();
        const double cpu = cpuSeconds();
        const qint64 start = nowUs();
        const std::vector<qint64> heard = clicksHeard(*bare.tap, kRoundMs);
        m.cpuPerSecond = (cpuSeconds() - cpu) / (double(nowUs() - start) / 1e6);
        m.latencyMs = medianLatencyMs(clock.take(), heard);
    }
    // Stopping comes first: it ends the streaming threads, so neither the click probe nor onPad
    // can still reach the local objects, and GStreamer requires the NULL state before the last
    // reference to a pipeline goes.
    gst_element_set_state(bare.pipeline, GST_STATE_NULL);
    gst_object_unref(bare.send);
    gst_object_unref(bare.receive);
    gst_object_unref(bare.sink);
    gst_object_unref(bare.pipeline);
    return m;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the two middle values, unlike medianLatencyMs: 1, 2, 4 and 10 give 3.
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    // Text that is no number becomes 0 and is raised to a single round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<double> engineLatency, bareLatency, engineCpu, bareCpu, latencyRatios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        Measure engine, bare;
        // Alternating keeps one-time costs, such as loading plugins, and drifting machine load
        // from always falling on the same side.
        if (round % 2 == 0) {
            engine = engineCall();
            bare = bareCall();
        } else {
            bare = bareCall();
            engine = engineCall();
        }
        // One failed side discards the whole round, so every ratio compares two calls made close
        // together and all the lists keep the same length.
        if (engine.latencyMs <= 0 || bare.latencyMs <= 0) {
            std::fprintf(stderr, "round %d: no clicks measured (engine %.1f ms, bare %.1f ms)\n", round + 1,
                         engine.latencyMs, bare.latencyMs);
            continue;
        }
        std::printf("round %d: engine %.1f ms %.3f cpu-s/s, bare %.1f ms %.3f cpu-s/s\n", round + 1,
                    engine.latencyMs, engine.cpuPerSecond, bare.latencyMs, bare.cpuPerSecond);
        // Output to a pipe or file is held back in blocks, so this makes each round show as soon
        // as it is done.
        std::fflush(stdout);
        engineLatency.push_back(engine.latencyMs);
        bareLatency.push_back(bare.latencyMs);
        engineCpu.push_back(engine.cpuPerSecond);
        bareCpu.push_back(bare.cpuPerSecond);
        // The median of these ratios can differ from the ratio of the printed medians. Engine
        // times of 100, 90 and 130 against 80, 100 and 100 give ratios of 1.25, 0.90 and 1.30, so
        // 1.25 is reported, although the medians are equal.
        latencyRatios.push_back(engine.latencyMs / bare.latencyMs);
        cpuRatios.push_back(bare.cpuPerSecond > 0 ? engine.cpuPerSecond / bare.cpuPerSecond : 0.0);
    }
    // The only measured outcome that makes the program fail; a ratio above its goal is printed and
    // still exits with 0.
    if (latencyRatios.empty()) {
        std::fprintf(stderr, "No round completed.\n");
        return 1;
    }
    std::printf("click to far playout, engine: %.1f ms (median)\n", median(engineLatency));
    std::printf("click to far playout, bare:   %.1f ms (median)\n", median(bareLatency));
    std::printf("process CPU, engine: %.3f s per second of call\n", median(engineCpu));
    std::printf("process CPU, bare:   %.3f s per second of call\n", median(bareCpu));
    std::printf("latency ratio %.2f (median of %zu rounds; goal <= 1.30)\n", median(latencyRatios),
                latencyRatios.size());
    std::printf("cpu ratio %.2f (median of %zu rounds; goal <= 1.30)\n", median(cpuRatios), cpuRatios.size());
    return 0;
}
