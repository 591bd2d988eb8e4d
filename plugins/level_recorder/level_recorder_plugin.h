#pragma once

#include "core/platform/level_recorder.h"

#include <QFile>
#include <QPointer>

class QAudioSource;
class QIODevice;
class QTimer;

namespace quorvel {

class PluginRegistrar;

// Records the default audio input through Qt Multimedia as 16-bit PCM into a WAV file; the header's
// sizes are written when the recording stops.
class QtLevelRecorder : public LevelRecorder {
    Q_OBJECT
public:
    explicit QtLevelRecorder(QObject* parent = nullptr);
    ~QtLevelRecorder() override;

    QCoro::Task<> start(QString path, Settings settings) override;
    QCoro::Task<> stop() override;
    bool isRecording() const override { return _source != nullptr; }

private:
    void _read();
    void _reading();
    void _finish();

    QAudioSource* _source = nullptr;
    QPointer<QIODevice> _input;
    QTimer* _readings;
    QFile _file;
    Settings _settings;
    qint64 _dataBytes = 0;
    int _peak = 0;
    bool _heardAny = false;
};

void RegisterLevelRecorderPlugin(PluginRegistrar* registrar);

} // namespace quorvel
