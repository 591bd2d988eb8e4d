/*
 * Captures microphone samples into a WAV file and signals the peak level at a fixed interval.
 * Sound arrives through _read(), called on readyRead and by the timer; it feeds the file, the byte
 * count and the running peak, which _reading() turns into decibels and clears. start(), stop() and
 * the destructor all go through _finish(), so an earlier recording is completed before a new one
 * begins.
 */
#include "level_recorder_plugin.h"

#include "core/errors/app_exception.h"
#include "core/platform/plugin_registrar.h"
#include "core/platform/wav_header.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quorvel {

QtLevelRecorder::QtLevelRecorder(QObject* parent) : LevelRecorder(parent), _readings(new QTimer(this))
{
    connect(_readings, &QTimer::timeout, this, &QtLevelRecorder::_reading);
}

QtLevelRecorder::~QtLevelRecorder()
{
    _finish();
}

QCoro::Task<> QtLevelRecorder::start(QString path, Settings settings)
{
    _finish();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        throw AppException(QStringLiteral("No microphone is connected."));
    QAudioFormat format;
    format.setSampleRate(settings.sampleRate);
    format.setChannelCount(settings.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        throw AppException(QStringLiteral("The microphone cannot record 16-bit sound at this rate."));
    _file.setFileName(path);
    // Owner-only from the start: test recordings sit in the shared temporary folder.
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw AppException(QStringLiteral("The recording file cannot be written: ") + _file.errorString());
    _settings = settings;
    _dataBytes = 0;
    _peak = 0;
    // A header with a data size of zero holds the place that _finish() writes over once the size
    // is known.
    _file.write(wavHeader(settings.sampleRate, settings.channels, 0));
    _source = new QAudioSource(device, format, this);
    // Small buffers: readings follow the voice closely.
    _source->setBufferSize(settings.sampleRate * settings.channels * 2 / 10);
    _input = _source->start();
    if (!_input || _source->error() != QAudio::NoError) {
        // Closes the file before it is removed.
        _finish();
        QFile::remove(path);
        throw AppException(QStringLiteral("The microphone could not be opened."));
    }
    connect(_input, &QIODevice::readyRead, this, &QtLevelRecorder::_read);
    _readings->start(int(settings.readingInterval.count()));
    co_return;
}

void QtLevelRecorder::_read()
{
    if (!_input)
        return;
    const QByteArray data = _input->readAll();
    const auto* samples = reinterpret_cast<const qint16*>(data.constData());
    // Widening to int first lets -32768 become 32768, which a qint16 cannot hold.
    for (qsizetype i = 0; i < data.size() / 2; ++i)
        _peak = std::max(_peak, std::abs(int(qFromLittleEndian(samples[i]))));
    _file.write(data);
    _dataBytes += data.size();
}

void QtLevelRecorder::_reading()
{
    _read();
    // Full scale is 32768: a peak of 16384 gives about -6 dBFS and 32768 gives 0. Zero has no
    // logarithm, so it reports kSilenceDbfs.
    const double dbfs = _peak == 0 ? kSilenceDbfs : 20 * std::log10(_peak / 32768.0);
    _peak = 0;
    emit amplitude(dbfs);
}

QCoro::Task<> QtLevelRecorder::stop()
{
    _finish();
    co_return;
}

void QtLevelRecorder::_finish()
{
    _readings->stop();
    if (!_source)
        return;
    // Takes what is still buffered while the input device exists; the header below needs the final
    // byte count.
    _read();
    _source->stop();
    delete _source;
    _source = nullptr;
    if (_file.isOpen()) {
        _file.seek(0);
        _file.write(wavHeader(_settings.sampleRate, _settings.channels, quint32(_dataBytes)));
        _file.close();
    }
}

void RegisterLevelRecorderPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<QtLevelRecorder>());
}

} // namespace quorvel

// C linkage keeps the symbol name unmangled, so it can be looked up by name.
extern "C" Q_DECL_EXPORT void quorvel_register_level_recorder(quorvel::PluginRegistrar* registrar)
{
    quorvel::RegisterLevelRecorderPlugin(registrar);
}
