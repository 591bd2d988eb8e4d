#pragma once

#include "core/platform/audio_player.h"
#include "core/platform/audio_recorder.h"

#include <QHash>

class QAudioOutput;
class QMediaPlayer;
typedef struct _GstElement GstElement;

namespace quorvel {

class PluginRegistrar;

// Records from the desktop's default microphone through a GStreamer pipeline: the input converted
// and resampled to the rate and channels asked for, metered, AAC-LC (FFmpeg's encoder) in an MPEG-4 file.
class GstAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    // How long starting or finishing the file may take before it counts as failed.
    static constexpr int kSettleMs = 5000;

    explicit GstAudioRecorder(QObject* parent = nullptr);
    ~GstAudioRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(QString path, int bitRate, int sampleRate, int channels) override;
    QCoro::Task<std::optional<QString>> stop() override;
    // From a level meter in the recording pipeline itself: exactly what is recorded.
    std::optional<double> amplitudeDb() override;

private:
    void _drop();

    GstElement* _pipeline = nullptr;
    QString _path;
    // The pipeline ended or failed (seen while reading levels).
    bool _ended = false;
    std::optional<double> _loudestDb;
};

// Plays files through Qt Multimedia on the default output: a media player with its own output for the
// default player and for each named one, so that they play side by side.
class QtAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    explicit QtAudioPlayer(QObject* parent = nullptr);

    QCoro::Task<> play(QString path) override;
    void stop() override;
    QCoro::Task<> playOn(QString playerId, QString path, Playback playback) override;
    void stopOn(QString playerId) override;

private:
    struct Channel {
        QMediaPlayer* player = nullptr;
        QAudioOutput* output = nullptr;
    };
    Channel _ensure(const QString& playerId);
    QCoro::Task<> _play(Channel channel, QString path);

    // By player id; the default player is "".
    QHash<QString, Channel> _channels;
};

void RegisterAudioRecorderPlugin(PluginRegistrar* registrar);
void RegisterAudioPlayerPlugin(PluginRegistrar* registrar);

} // namespace quorvel
