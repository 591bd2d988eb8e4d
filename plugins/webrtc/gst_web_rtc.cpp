#include "gst_web_rtc.h"

#include "core/platform/plugin_registrar.h"
#include "gst_peer_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <openssl/crypto.h>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

class AppSinkTap : public PlayoutTap {
public:
    std::vector<float> takeSamples() override
    {
        std::lock_guard lock(_mutex);
        std::vector<float> out;
        out.swap(_samples);
        return out;
    }
    void append(const qint16* samples, qsizetype count)
    {
        std::lock_guard lock(_mutex);
        for (qsizetype i = 0; i < count; ++i)
            _samples.push_back(float(samples[i]) / 32768.0f);
        // Bounded: a test that stops reading does not grow the process without end (the last minute is
        // kept). The oldest go ten seconds at a time, not with every buffer.
        constexpr size_t kKept = size_t(WebRtc::kSampleRate) * 60;
        if (_samples.size() >= kKept + size_t(WebRtc::kSampleRate) * 10)
            _samples.erase(_samples.begin(), _samples.end() - kKept);
    }

private:
    std::mutex _mutex;
    std::vector<float> _samples;
};

GstFlowReturn onTapSample(GstAppSink* sink, gpointer data)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        static_cast<AppSinkTap*>(data)->append(reinterpret_cast<const qint16*>(map.data),
                                               qsizetype(map.size / 2));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

QString stringProperty(GObject* object, const char* name)
{
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(object), name))
        return {};
    gchar* value = nullptr;
    g_object_get(object, name, &value, nullptr);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

} // namespace

void addAndLink(GstElement* pipeline, const QList<GstElement*>& chain)
{
    // Held out of the pipeline's own state changes until started: a pipeline taking its state up again
    // (a new sink prerolling) would start them too, a source before the elements after it are linked.
    for (GstElement* element : chain) {
        gst_element_set_locked_state(element, TRUE);
        gst_bin_add(GST_BIN(pipeline), element);
    }
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        if (!gst_element_link(chain[i], chain[i + 1]))
            throw std::runtime_error("GStreamer elements do not link");
    }
}

void forEachDevice(std::initializer_list<const char*> classes,
                   const std::function<void(GstDevice*, const GstStructure*)>& visit)
{
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    for (const char* deviceClass : classes)
        gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        GstStructure* properties = gst_device_get_properties(device);
        visit(device, properties);
        if (properties)
            gst_structure_free(properties);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
}

std::shared_ptr<PlayoutTap> tapAppSink(GstElement* appsink)
{
    auto tap = std::make_shared<AppSinkTap>();
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &onTapSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, tap.get(), nullptr);
    return tap;
}

GstElement* makeElement(const char* factory, const QString& name)
{
    GstElement* element =
        gst_element_factory_make(factory, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!element)
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    return element;
}

GstElement* makeCapsFilter(const char* text)
{
    GstElement* filter = makeElement("capsfilter");
    GstCaps* caps = gst_caps_from_string(text);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    return filter;
}

namespace {

// A request pad of an element outside a set, linked to one of the set's.
struct HeldPad {
    GstElement* owner;
    GstPad* pad;
};

// The request pads of elements outside `elements` that are linked to theirs: those that feed them (a
// tee's outputs), or those they feed (a mixer's inputs).
std::vector<HeldPad> outsideRequestPads(const QList<GstElement*>& elements, GstPadDirection direction)
{
    std::vector<HeldPad> found;
    for (GstElement* element : elements) {
        GstIterator* pads = gst_element_iterate_pads(element);
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
            auto* pad = GST_PAD(g_value_get_object(&item));
            GstPad* peer = gst_pad_get_peer(pad);
            if (peer && GST_PAD_DIRECTION(peer) == direction) {
                GstPadTemplate* padTemplate = gst_pad_get_pad_template(peer);
                GstElement* owner = gst_pad_get_parent_element(peer);
                if (padTemplate && GST_PAD_TEMPLATE_PRESENCE(padTemplate) == GST_PAD_REQUEST && owner &&
                    !elements.contains(owner)) {
                    found.push_back({owner, peer});
                    peer = nullptr;
                    owner = nullptr;
                }
                if (owner)
                    gst_object_unref(owner);
                if (padTemplate)
                    gst_object_unref(padTemplate);
            }
            if (peer)
                gst_object_unref(peer);
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(pads);
    }
    return found;
}

void release(const std::vector<HeldPad>& pads)
{
    for (const HeldPad& h : pads) {
        if (GstPad* ours = gst_pad_get_peer(h.pad)) {
            if (GST_PAD_IS_SRC(h.pad))
                gst_pad_unlink(h.pad, ours);
            else
                gst_pad_unlink(ours, h.pad);
            gst_object_unref(ours);
        }
        gst_element_release_request_pad(h.owner, h.pad);
        gst_object_unref(h.pad);
        gst_object_unref(h.owner);
    }
}

} // namespace

void startDownstreamFirst(const QList<GstElement*>& chain)
{
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        gst_element_set_locked_state(*it, FALSE);
        gst_element_sync_state_with_parent(*it);
    }
}

void feedBranch(GstElement* from, const QList<GstElement*>& branch)
{
    startDownstreamFirst(branch);
    if (!gst_element_link(from, branch.first()))
        throw std::runtime_error("GStreamer elements do not link");
}

void addBranch(GstElement* pipeline, GstElement* from, const QList<GstElement*>& branch)
{
    addAndLink(pipeline, branch);
    feedBranch(from, branch);
}

void cutFeeds(const QList<GstElement*>& elements)
{
    release(outsideRequestPads(elements, GST_PAD_SRC));
}

void removeFromPipeline(GstElement* pipeline, const QList<GstElement*>& elements)
{
    cutFeeds(elements);
    const std::vector<HeldPad> fed = outsideRequestPads(elements, GST_PAD_SINK);
    for (GstElement* element : elements) {
        // Locked first: a state change of the pipeline running meanwhile (a capture stopped right after
        // it started) would otherwise take the element back to PLAYING as it goes.
        gst_element_set_locked_state(element, TRUE);
        gst_element_set_state(element, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline), element);
    }
    release(fed);
}

// --- LevelBoard

void LevelBoard::record(const QString& element, double linearPeak)
{
    std::lock_guard lock(_mutex);
    std::deque<Sample>& samples = _samples[element];
    const qint64 now = nowMs();
    samples.push_back({now, linearPeak});
    while (!samples.empty() && samples.front().atMs < now - kWindow.count())
        samples.pop_front();
}

double LevelBoard::peak(const QStringList& elements) const
{
    std::lock_guard lock(_mutex);
    const qint64 since = nowMs() - kWindow.count();
    double peak = 0.0;
    for (const QString& element : elements) {
        const auto it = _samples.constFind(element);
        if (it == _samples.cend())
            continue;
        for (const Sample& s : *it) {
            if (s.atMs >= since)
                peak = std::max(peak, s.peak);
        }
    }
    return peak;
}

qint64 LevelBoard::silenceMs(const QString& element) const
{
    std::lock_guard lock(_mutex);
    const auto it = _samples.constFind(element);
    if (it == _samples.cend() || it->empty())
        return -1;
    return nowMs() - it->back().atMs;
}

// --- tracks and streams

GstLocalTrack::GstLocalTrack(GstWebRtc* engine, QString id, QString deviceId, QList<GstElement*> elements,
                             GstElement* source, GstElement* volume, GstElement* tee, QString levelName,
                             bool synthetic)
    : _engine(engine)
    , _id(std::move(id))
    , _deviceId(std::move(deviceId))
    , _elements(std::move(elements))
    , _source(source)
    , _volume(volume)
    , _tee(tee)
    , _levelName(std::move(levelName))
    , _synthetic(synthetic)
{
}

GstLocalTrack::~GstLocalTrack()
{
    stop();
}

void GstLocalTrack::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (!_stopped)
        g_object_set(_volume, "mute", enabled ? FALSE : TRUE, nullptr);
}

void GstLocalTrack::stop()
{
    if (_stopped)
        return;
    _stopped = true;
    _enabled = false;
    if (!_engine)
        return;
    removeFromPipeline(_engine->pipeline(), _elements);
    _elements.clear();
}

void GstLocalTrack::moveToDevice(const QString& deviceId, const QString& systemDefault)
{
    if (_stopped || _synthetic || !_engine)
        return;
    // A running pulsesrc moves its recording stream to the device it is given, without a gap or a new
    // stream downstream: the encoder, the connections and the track stay as they are. "Follow the system"
    // is the sound server's current default source, named, since a running stream cannot be un-named.
    const QString target = deviceId.isEmpty() ? systemDefault : deviceId;
    if (!target.isEmpty()) {
        g_object_set(_source, "device", target.toUtf8().constData(), nullptr);
    } else {
        // No sound server to ask: reopen the capture on whatever the system gives.
        gst_element_set_state(_source, GST_STATE_NULL);
        g_object_set(_source, "device", nullptr, nullptr);
        gst_element_sync_state_with_parent(_source);
    }
    _deviceId = deviceId;
}

GstRemoteTrack::GstRemoteTrack(QString id, GstElement* volume) : _id(std::move(id)), _volume(volume)
{
    gst_object_ref(_volume);
}

GstRemoteTrack::~GstRemoteTrack()
{
    gst_object_unref(_volume);
}

void GstRemoteTrack::setEnabled(bool enabled)
{
    _enabled = enabled;
    g_object_set(_volume, "mute", enabled ? FALSE : TRUE, nullptr);
}

void GstRemoteTrack::stop()
{
    setEnabled(false);
}

GstMediaStream::GstMediaStream(QString id, QList<std::shared_ptr<MediaStreamTrack>> tracks)
    : _id(std::move(id))
    , _tracks(std::move(tracks))
{
}

void GstMediaStream::dispose()
{
    for (const std::shared_ptr<MediaStreamTrack>& track : std::as_const(_tracks))
        track->stop();
}

// --- engine

GstWebRtc::GstWebRtc() = default;

void GstWebRtc::_start()
{
    // On first use, not at registration: loading GStreamer's plug-in registry costs start-up time.
    if (_pipeline)
        return;
    gst_init(nullptr, nullptr);
    _pipeline = gst_pipeline_new("quorvel-webrtc");
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
    gst_bus_set_sync_handler(
        bus, reinterpret_cast<GstBusSyncHandler>(glibCallback(&GstWebRtc::_onBusMessage)), this, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(_pipeline, GST_STATE_PLAYING);
}

GstWebRtc::~GstWebRtc()
{
    if (!_pipeline)
        return;
    for (const QPointer<GstLocalTrack>& track : std::as_const(_captures)) {
        if (track)
            track->stop();
    }
    gst_element_set_state(_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(_pipeline);
}

QString GstWebRtc::uniqueName(const QString& prefix)
{
    return prefix + QString::number(++_counter);
}

int GstWebRtc::_onBusMessage(GstBus*, GstMessage* message, void* data)
{
    auto* self = static_cast<GstWebRtc*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const GstStructure* s = gst_message_get_structure(message);
        if (s && gst_structure_has_name(s, "level")) {
            const GValue* peaks = gst_structure_get_value(s, "peak");
            double peakDb = -700.0;
            // level still reports GValueArray, deprecated in GLib but not in GStreamer 1.22.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            if (peaks && G_VALUE_HOLDS(peaks, g_value_array_get_type())) {
                auto* array = static_cast<GValueArray*>(g_value_get_boxed(peaks));
                for (guint i = 0; array && i < array->n_values; ++i)
                    peakDb = std::max(peakDb, g_value_get_double(g_value_array_get_nth(array, i)));
            }
            G_GNUC_END_IGNORE_DEPRECATIONS
            const QString name = QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)));
            self->_levels.record(name, std::clamp(std::pow(10.0, peakDb / 20.0), 0.0, 1.0));
        }
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
        // A new received stream brings its jitter buffer's latency; the mixer plays it late enough only
        // once the pipeline's latency is worked out again, which must not happen on a streaming thread.
        QMetaObject::invokeMethod(
            self, [self] { gst_bin_recalculate_latency(GST_BIN(self->_pipeline)); }, Qt::QueuedConnection);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STREAM_STATUS) {
        // Posted on the streaming thread itself as its task leaves it. The thread goes back to GLib's pool
        // and may still be idle there when the program exits, after OpenSSL has torn down its registry of
        // per-thread state: the state the encryption elements gave this thread would then be lost. It is
        // released here; OpenSSL makes it again should the thread encrypt once more.
        GstStreamStatusType type = GST_STREAM_STATUS_TYPE_CREATE;
        gst_message_parse_stream_status(message, &type, nullptr);
        if (type == GST_STREAM_STATUS_TYPE_LEAVE)
            OPENSSL_thread_stop();
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        qWarning("webrtc: %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), error ? error->message : "");
        g_clear_error(&error);
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

GstElement* GstWebRtc::pipeline()
{
    _start();
    return _pipeline;
}

void GstWebRtc::_buildPlayout()
{
    _start();
    if (_mixer)
        return;
    // A silent live source keeps the mixer running before any connection delivers sound, and the echo
    // probe after the mixer sees everything played, which the echo canceller of the capture needs. Both
    // work in 20 ms blocks, the length of an Opus frame: half the wake-ups of 10 ms for the same sound.
    GstElement* keeper = makeElement("audiotestsrc");
    g_object_set(keeper, "is-live", TRUE, "wave", 4 /* silence */, "samplesperbuffer", 960, nullptr);
    _mixer = makeElement("audiomixer");
    g_object_set(_mixer, "output-buffer-duration", guint64(20 * GST_MSECOND), nullptr);
    GstElement* probe = makeElement("webrtcechoprobe");
    // The canceller finds its probe by name among all of the process's: this engine's, not another's.
    _probeName = QString::fromUtf8(GST_OBJECT_NAME(probe));
    _playoutTee = makeElement("tee");
    g_object_set(_playoutTee, "allow-not-linked", TRUE, nullptr);
    QList<GstElement*> chain{
        keeper, makeCapsFilter(kRawAudioCaps), _mixer, makeCapsFilter(kRawAudioCaps), probe, _playoutTee};
    if (!_tapOnly)
        chain << makeElement("queue") << _outputSinkOrClock();
    // The tap's own sink, linked later, paces playout when there is no output.
    addAndLink(_pipeline, chain);
    startDownstreamFirst(chain);
}

GstElement* GstWebRtc::_outputSinkOrClock()
{
    GstElement* sink = gst_element_factory_make("pulsesink", nullptr);
    if (sink && gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        sink = nullptr;
    }
    if (sink && !_outputDevice.isEmpty())
        g_object_set(sink, "device", _outputDevice.toUtf8().constData(), nullptr);
    if (!sink) {
        // No sound server: the clock still paces playout.
        sink = makeElement("fakesink");
        g_object_set(sink, "sync", TRUE, nullptr);
    } else {
        _outputSink = sink;
    }
    return sink;
}

GstElement* GstWebRtc::mixer()
{
    _buildPlayout();
    return _mixer;
}

std::shared_ptr<PlayoutTap> GstWebRtc::tapPlayout()
{
    if (_tap)
        return _tap;
    if (!_mixer)
        _tapOnly = true;
    _buildPlayout();
    GstElement* queue = makeElement("queue");
    GstElement* sink = makeElement("appsink");
    g_object_set(sink, "sync", TRUE, "emit-signals", FALSE, nullptr);
    std::shared_ptr<PlayoutTap> tap = tapAppSink(sink);
    addBranch(_pipeline, _playoutTee, {queue, sink});
    _tap = tap;
    return _tap;
}

std::shared_ptr<MediaStream> GstWebRtc::_capture(GstElement* source, const QString& deviceId,
                                                 const AudioCaptureConstraints& constraints, bool synthetic)
{
    // The echo canceller pairs itself with the playout's probe, which must exist first.
    _buildPlayout();
    const QString levelName = uniqueName(u"capture-level-"_s);
    GstElement* level = makeElement("level", levelName);
    g_object_set(level, "interval", guint64(100 * GST_MSECOND), "post-messages", TRUE, nullptr);
    GstElement* volume = makeElement("volume");
    GstElement* encoder = makeElement("opusenc");
    g_object_set(encoder, "bitrate", 48000, "dtx", TRUE, nullptr);
    GstElement* tee = makeElement("tee");
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    QList<GstElement*> chain{source, makeElement("audioconvert"), makeElement("audioresample"),
                             makeCapsFilter(kRawAudioCaps)};
    // With every kind of processing off the processor would only copy the sound through.
    if (constraints.echoCancellation || constraints.noiseSuppression || constraints.autoGainControl ||
        constraints.highPassFilter) {
        GstElement* dsp = makeElement("webrtcdsp");
        g_object_set(dsp, "echo-cancel", constraints.echoCancellation ? TRUE : FALSE, "noise-suppression",
                     constraints.noiseSuppression ? TRUE : FALSE, "gain-control",
                     constraints.autoGainControl ? TRUE : FALSE, "high-pass-filter",
                     constraints.highPassFilter ? TRUE : FALSE, "probe", _probeName.toUtf8().constData(),
                     nullptr);
        chain << dsp << makeElement("audioconvert") << makeCapsFilter(kRawAudioCaps);
    }
    chain << level << volume << encoder << tee;
    addAndLink(_pipeline, chain);
    startDownstreamFirst(chain);

    const QString trackId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto track = std::make_shared<GstLocalTrack>(this, trackId, deviceId, chain, source, volume, tee,
                                                 levelName, synthetic);
    _captures.append(track.get());
    QList<std::shared_ptr<MediaStreamTrack>> tracks{track};
    return std::make_shared<GstMediaStream>(QUuid::createUuid().toString(QUuid::WithoutBraces), tracks);
}

QCoro::Task<std::shared_ptr<MediaStream>> GstWebRtc::getUserMedia(AudioCaptureConstraints constraints)
{
    _start();
    const QString device = constraints.deviceId.isEmpty() ? _inputDevice : constraints.deviceId;
    GstElement* source = makeElement("pulsesrc");
    if (!device.isEmpty() && device != "default"_L1)
        g_object_set(source, "device", device.toUtf8().constData(), nullptr);
    // Opening the device is the test of access: refused or missing, the capture fails here.
    if (gst_element_set_state(source, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(source, GST_STATE_NULL);
        gst_object_unref(source);
        throw std::runtime_error("NotReadableError: the microphone cannot be opened");
    }
    co_return _capture(source, device, constraints, false);
}

QCoro::Task<std::shared_ptr<MediaStream>>
GstWebRtc::createSyntheticStream(SyntheticAudio synthetic, AudioCaptureConstraints constraints)
{
    _start();
    GstElement* source = makeElement("audiotestsrc");
    // audiotestsrc's waves: 0 sine, 4 silence, 8 ticks.
    int wave = 0;
    if (synthetic.kind == SyntheticAudio::Kind::Silence)
        wave = 4;
    else if (synthetic.kind == SyntheticAudio::Kind::Click)
        wave = 8;
    g_object_set(source, "is-live", TRUE, "wave", wave, "volume", synthetic.amplitude, "samplesperbuffer",
                 480, nullptr);
    if (synthetic.kind == SyntheticAudio::Kind::Tone)
        g_object_set(source, "freq", synthetic.frequency, nullptr);
    if (synthetic.kind == SyntheticAudio::Kind::Click && synthetic.frequency > 0)
        g_object_set(source, "tick-interval", guint64(double(GST_SECOND) / synthetic.frequency), nullptr);
    co_return _capture(source, QString(), constraints, true);
}

QString GstWebRtc::defaultSourceName()
{
    _start();
    QString name;
    forEachDevice({"Audio/Source"}, [&name](GstDevice* device, const GstStructure* properties) {
        gboolean isDefault = FALSE;
        if (name.isEmpty() && properties && gst_structure_get_boolean(properties, "is-default", &isDefault) &&
            isDefault)
            name = stringProperty(G_OBJECT(device), "internal-name");
    });
    return name;
}

QCoro::Task<QList<MediaDeviceInfo>> GstWebRtc::enumerateDevices()
{
    _start();
    QList<MediaDeviceInfo> inputs{{u"default"_s, u"Default"_s, u"audioinput"_s}};
    QList<MediaDeviceInfo> outputs{{u"default"_s, u"Default"_s, u"audiooutput"_s}};
    forEachDevice({"Audio/Source", "Audio/Sink"}, [&](GstDevice* device, const GstStructure* properties) {
        const QString deviceClass =
            properties ? QString::fromUtf8(gst_structure_get_string(properties, "device.class")) : QString();
        const QString id = stringProperty(G_OBJECT(device), "internal-name");
        // Only sound-server devices, by their stable names; monitors record what is played.
        if (id.isEmpty() || deviceClass == "monitor"_L1)
            return;
        gchar* name = gst_device_get_display_name(device);
        const QString label = QString::fromUtf8(name);
        g_free(name);
        if (gst_device_has_classes(device, "Audio/Source"))
            inputs.append({id, label, u"audioinput"_s});
        else if (gst_device_has_classes(device, "Audio/Sink"))
            outputs.append({id, label, u"audiooutput"_s});
    });
    co_return inputs + outputs + videoInputDevices();
}

QCoro::Task<> GstWebRtc::selectAudioInput(QString deviceId)
{
    _inputDevice = deviceId == "default"_L1 ? QString() : deviceId;
    const QString systemDefault = _inputDevice.isEmpty() ? defaultSourceName() : QString();
    for (const QPointer<GstLocalTrack>& track : std::as_const(_captures)) {
        if (track)
            track->moveToDevice(_inputDevice, systemDefault);
    }
    co_return;
}

QCoro::Task<> GstWebRtc::selectAudioOutput(QString deviceId)
{
    _outputDevice = deviceId == "default"_L1 ? QString() : deviceId;
    if (_outputSink) {
        gst_element_set_state(_outputSink, GST_STATE_NULL);
        g_object_set(_outputSink, "device",
                     _outputDevice.isEmpty() ? nullptr : _outputDevice.toUtf8().constData(), nullptr);
        gst_element_sync_state_with_parent(_outputSink);
    }
    co_return;
}

QCoro::Task<> GstWebRtc::setSpeakerphoneOn(bool)
{
    // A desktop plays through the chosen output; there is no earpiece to switch away from.
    co_return;
}

QCoro::Task<std::shared_ptr<RtcPeerConnection>>
GstWebRtc::createPeerConnection(RtcConfiguration configuration)
{
    _buildPlayout();
    co_return std::make_shared<GstPeerConnection>(this, configuration);
}

void RegisterWebRtcPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<GstWebRtc>());
}

} // namespace quorvel

// The entry point the host resolves when it loads this library on first use.
extern "C" Q_DECL_EXPORT void quorvel_register_webrtc(quorvel::PluginRegistrar* registrar)
{
    quorvel::RegisterWebRtcPlugin(registrar);
}
