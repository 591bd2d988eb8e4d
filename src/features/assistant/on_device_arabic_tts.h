#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel {

// The on-device neural Arabic voice: a VITS model run by sherpa-onnx's library, which renders a reply to a
// WAV file for the audio player, and keeps every rendered reply so that a repeated phrase plays at once.
// The model is chosen when the application is built (QUORVEL_ARABIC_VOICE_ID) and ships as the asset
// "assets/tts/<voiceId>-high.zip", unpacked once into the support folder. Without a model, without the
// library, or with a library of another version, the neural voice is off for the run and Arabic replies
// are spoken by the OS synthesiser.
class OnDeviceArabicTts {
public:
    // The rendering speed, part of every cache key so that another speed never plays a stale file.
    static constexpr const char* kSpeed = "1.0";

    // `voiceId`: the model's identifier, empty when none ships; `supportFolder`: where the model is
    // unpacked and replies are kept; `library`: the engine library's name or path.
    OnDeviceArabicTts(QString voiceId, QString supportFolder, QString library = {});
    virtual ~OnDeviceArabicTts();

    // The voice chosen at build time.
    static QString builtInVoiceId();

    // A WAV file that speaks `text`, or none when the neural voice is not available or rendering failed.
    virtual QCoro::Task<std::optional<QString>> synthesizeToWav(QString text);

    // 32-bit FNV-1a over the text's UTF-16 code units.
    static std::uint32_t fnv1a32(const QString& text);
    // The cache file's name (without ".wav") for a reply in this voice.
    QString cacheKey(const QString& text) const;
    QString cacheFolder() const;
    // Where the model is unpacked.
    QString modelFolder() const;
    QString modelFile() const;
    // The asset the model ships as.
    QString assetName() const;

    // The unpacked model's folder, unpacking the asset first when needed; none when that failed.
    QCoro::Task<std::optional<QString>> _ensureExtracted();
    // Unpacks a zip into `dir` and marks it ready. False for a zip that does not read, and for one with an
    // entry that would land outside `dir` (an absolute name, a drive letter or a ".." segment).
    static bool _extractZipSync(const QByteArray& bytes, const QString& dir);
    // Whether the engine runs; it is started once per run.
    QCoro::Task<bool> _engine();

private:
    struct Engine;
    std::optional<QString> _render(const QString& text, const QString& file);

    QString _voiceId;
    QString _supportFolder;
    QString _library;
    std::shared_ptr<Engine> _running;
    bool _engineTried = false;
};

} // namespace quorvel
