#include "audio_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <QCoroTimer>

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace quorvel {

namespace {

// Waits until `done` holds, looked at every 50 ms, for at most `ms`; whether it came to hold.
QCoro::Task<bool> settle(std::function<bool()> done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return true;
}

} // namespace

GstAudioRecorder::GstAudioRecorder(QObject* parent) : AudioRecorder(parent)
{
}

GstAudioRecorder::~GstAudioRecorder()
{
    _drop();
}

void GstAudioRecorder::_drop()
{
    if (!_pipeline)
        return;
    gst_element_set_state(_pipeline, GST_STATE_NULL);
    gst_object_unref(_pipeline);
    _pipeline = nullptr;
}

QCoro::Task<bool> GstAudioRecorder::hasPermission()
{
    // Linux asks no permission: a microphone that is there may be used.
    co_return !QMediaDevices::audioInputs().isEmpty();
}

QCoro::Task<> GstAudioRecorder::start(QString path, int bitRate, int sampleRate, int channels)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    _drop();
    _ended = false;
    _loudestDb.reset();
    GError* error = nullptr;
    // No gain control, echo cancellation or noise suppression: the microphone as it is.
    GstElement* pipeline =
        gst_parse_launch("autoaudiosrc ! audioconvert ! audioresample ! capsfilter name=caps ! "
                         "level name=meter interval=50000000 ! audioconvert ! "
                         "avenc_aac name=encoder ! mp4mux ! filesink name=file",
                         &error);
    if (!pipeline) {
        const std::string why = error ? error->message : "no pipeline";
        g_clear_error(&error);
        throw std::runtime_error("recorder: " + why);
    }
    g_clear_error(&error);
    _pipeline = pipeline;
    GstElement* caps = gst_bin_get_by_name(GST_BIN(pipeline), "caps");
    GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), "encoder");
    GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
    GstCaps* format = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, sampleRate, "channels",
                                          G_TYPE_INT, channels, nullptr);
    g_object_set(caps, "caps", format, nullptr);
    gst_caps_unref(format);
    // Set from text: the encoder's property is a 32- or 64-bit number depending on its version.
    gst_util_set_object_arg(G_OBJECT(encoder), "bitrate", QByteArray::number(bitRate).constData());
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(caps);
    gst_object_unref(encoder);
    gst_object_unref(file);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        _drop();
        throw std::runtime_error("recorder: the microphone did not start");
    }
    // A live source starts at once or soon reports why not.
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    if (_pipeline != pipeline)
        throw std::runtime_error("recorder: replaced while starting");
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (failure) {
        gst_message_unref(failure);
        _drop();
        throw std::runtime_error("recorder: the microphone failed");
    }
    _path = path;
}

QCoro::Task<std::optional<QString>> GstAudioRecorder::stop()
{
    if (!_pipeline)
        co_return std::nullopt;
    GstElement* pipeline = _pipeline;
    gst_object_ref(pipeline);
    // The end of the stream lets the muxer write the file's index before the pipeline goes.
    gst_element_send_event(pipeline, gst_event_new_eos());
    GstBus* bus = gst_element_get_bus(pipeline);
    // The level reader may have taken the pipeline's failure off the bus already.
    bool finished = _ended;
    QElapsedTimer waited;
    waited.start();
    while (!finished && waited.elapsed() < kSettleMs) {
        GstMessage* m = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (m) {
            finished = true;
            gst_message_unref(m);
            break;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (_pipeline == pipeline)
        _drop();
    const QString path = _path;
    if (path.isEmpty() || QFileInfo(path).size() == 0)
        co_return std::nullopt;
    co_return path;
}

std::optional<double> GstAudioRecorder::amplitudeDb()
{
    if (!_pipeline)
        return std::nullopt;
    // The meter posts the level of every 50 ms: the loudest since the last call is the level now.
    GstBus* bus = gst_element_get_bus(_pipeline);
    while (GstMessage* m = gst_bus_pop(bus)) {
        const GstMessageType type = GST_MESSAGE_TYPE(m);
        if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS)
            _ended = true;
        const GstStructure* levels = gst_message_get_structure(m);
        if (type == GST_MESSAGE_ELEMENT && levels && gst_structure_has_name(levels, "level")) {
            const GValue* rms = gst_structure_get_value(levels, "rms");
            // The meter's one way to hand over its values per channel.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            GValueArray* channels = rms ? static_cast<GValueArray*>(g_value_get_boxed(rms)) : nullptr;
            if (channels && channels->n_values > 0) {
                const double db = g_value_get_double(g_value_array_get_nth(channels, 0));
                _loudestDb = _loudestDb ? std::max(*_loudestDb, db) : db;
            }
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    return std::exchange(_loudestDb, std::nullopt);
}

QtAudioPlayer::QtAudioPlayer(QObject* parent) : AudioPlayer(parent)
{
}

QtAudioPlayer::Channel QtAudioPlayer::_ensure(const QString& playerId)
{
    // Made on first use: a media player loads Qt Multimedia's GStreamer back end and looks for every
    // audio and video device on the machine, work the start of the program must not wait for.
    if (const auto found = _channels.constFind(playerId); found != _channels.cend())
        return *found;
    Channel channel{new QMediaPlayer(this), new QAudioOutput(this)};
    channel.player->setAudioOutput(channel.output);
    if (playerId.isEmpty()) {
        connect(channel.player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia)
                        Q_EMIT finished();
                });
    }
    _channels.insert(playerId, channel);
    return channel;
}

QCoro::Task<> QtAudioPlayer::play(QString path)
{
    const Channel channel = _ensure(QString());
    channel.player->setLoops(QMediaPlayer::Once);
    channel.output->setVolume(1.0f);
    co_await _play(channel, std::move(path));
}

QCoro::Task<> QtAudioPlayer::playOn(QString playerId, QString path, Playback playback)
{
    const Channel channel = _ensure(playerId);
    channel.player->setLoops(playback.loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    channel.output->setVolume(float(std::clamp(playback.volume, 0.0, 1.0)));
    co_await _play(channel, std::move(path));
}

QCoro::Task<> QtAudioPlayer::_play(Channel channel, QString path)
{
    QMediaPlayer* player = channel.player;
    player->stop();
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
    co_await settle(
        [player] {
            return player->error() != QMediaPlayer::NoError ||
                   player->mediaStatus() == QMediaPlayer::InvalidMedia ||
                   player->mediaStatus() == QMediaPlayer::EndOfMedia ||
                   (player->playbackState() == QMediaPlayer::PlayingState &&
                    player->mediaStatus() >= QMediaPlayer::LoadedMedia);
        },
        GstAudioRecorder::kSettleMs);
    if (player->error() != QMediaPlayer::NoError || player->mediaStatus() == QMediaPlayer::InvalidMedia ||
        player->mediaStatus() == QMediaPlayer::NoMedia ||
        player->mediaStatus() == QMediaPlayer::LoadingMedia) {
        player->stop();
        throw std::runtime_error("playback failed: " + player->errorString().toStdString());
    }
}

void QtAudioPlayer::stop()
{
    stopOn(QString());
}

void QtAudioPlayer::stopOn(QString playerId)
{
    if (const auto found = _channels.constFind(playerId); found != _channels.cend())
        found->player->stop();
}

void RegisterAudioRecorderPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<GstAudioRecorder>());
}

void RegisterAudioPlayerPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<QtAudioPlayer>());
}

} // namespace quorvel

// The entry points the host resolves when it loads this library on first use.
extern "C" Q_DECL_EXPORT void quorvel_register_audio_player(quorvel::PluginRegistrar* registrar)
{
    quorvel::RegisterAudioPlayerPlugin(registrar);
}

extern "C" Q_DECL_EXPORT void quorvel_register_audio_recorder(quorvel::PluginRegistrar* registrar)
{
    quorvel::RegisterAudioRecorderPlugin(registrar);
}
