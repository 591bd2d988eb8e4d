/*
 * Turns reply text into WAV files with a neural voice and reuses the files it has already
 * rendered. A request first awaits the engine; the first such wait unpacks the model if needed,
 * loads the library, binds its functions and creates the synthesiser. Only then is the cache
 * looked up, and a missing reply is rendered off the calling thread. The running engine is shared
 * between this object and the renders in progress. Exceptions caught in these steps are logged and
 * turned into an empty or false result.
 */
#include "features/assistant/on_device_arabic_tts.h"

#include "core/diag/diag.h"
#include "core/platform/owner_only.h"
#include "core/util/app_assets.h"
#include "core/util/off_thread.h"
#include "features/assistant/assistant_error_text.h"
#include "features/assistant/sherpa_onnx_tts_api.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

#include <quazip.h>
#include <quazipfile.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

#ifndef QUORVEL_ARABIC_VOICE_ID
#define QUORVEL_ARABIC_VOICE_ID ""
#endif

namespace quorvel {

namespace {

// The model's settings for the engine.
constexpr float kNoiseScale = 0.667f;
constexpr float kNoiseScaleW = 0.8f;
constexpr float kLengthScale = 1.0f;
constexpr int kEngineThreads = 2;
constexpr int kSentencesPerCall = 1;
constexpr float kSilenceScale = 0.2f;
constexpr int kSpeaker = 0;

// An entry name that stays inside the folder it is unpacked into.
bool zipEntryStaysInside(const QString& name)
{
    // The pattern is anchored, so contains() tests just the start of the name: "C:/x" matches,
    // "ab:c" does not.
    static const QRegularExpression driveLetter(u"^[A-Za-z]:"_s);
    if (name.startsWith(u'/') || name.contains(driveLetter))
        return false;
    // Whole segments are compared, so "a/../b" is refused while "notes..txt" passes. Only '/'
    // separates here; the caller has to turn backslashes into slashes first.
    const QStringList segments = name.split(u'/');
    return !segments.contains(u".."_s);
}

} // namespace

// The loaded library, its functions and the synthesiser it made.
struct OnDeviceArabicTts::Engine {
    QLibrary library;
    sherpa::DestroyOfflineTtsFn destroy = nullptr;
    sherpa::OfflineTtsGenerateFn generate = nullptr;
    sherpa::DestroyGeneratedAudioFn destroyAudio = nullptr;
    sherpa::WriteWaveFn writeWave = nullptr;
    const sherpa::OfflineTts* tts = nullptr;
    int sampleRate = 0;

    // Runs when the last shared pointer to the engine goes. If setup stopped before the
    // synthesiser was created, `tts` is still null and there is nothing to release.
    ~Engine()
    {
        if (tts && destroy)
            destroy(tts);
    }

    // A missing function throws here, which ends the setup in _engine() instead of leaving a null
    // pointer to be called during a render.
    template <class F> F resolve(const char* name)
    {
        auto function = reinterpret_cast<F>(library.resolve(name));
        if (!function)
            throw std::runtime_error(std::string("the engine library lacks ") + name);
        return function;
    }
};

OnDeviceArabicTts::OnDeviceArabicTts(QString voiceId, QString supportFolder, QString library)
    : _voiceId(std::move(voiceId))
    , _supportFolder(std::move(supportFolder))
    , _library(library.isEmpty() ? QString::fromLatin1(sherpa::kSherpaOnnxLibrary) : std::move(library))
{
}

OnDeviceArabicTts::~OnDeviceArabicTts() = default;

QString OnDeviceArabicTts::builtInVoiceId()
{
    return QString::fromUtf8(QUORVEL_ARABIC_VOICE_ID);
}

std::uint32_t OnDeviceArabicTts::fnv1a32(const QString& text)
{
    // The standard FNV-1a start value, which is also the result for an empty text. Unsigned
    // multiplication wraps at 32 bits, as the hash requires: "a" gives 0x811C9DC5 ^ 0x61 =
    // 0x811C9DA4, and times the prime 0xE40C292C.
    std::uint32_t hash = 0x811C9DC5u;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

QString OnDeviceArabicTts::cacheKey(const QString& text) const
{
    // Voice, speed and text are hashed together, and the result is written in hexadecimal without
    // leading zeros, so a name has at most eight digits.
    return QString::number(fnv1a32(_voiceId + u'|' + QLatin1StringView(kSpeed) + u'|' + text), 16);
}

QString OnDeviceArabicTts::cacheFolder() const
{
    return _supportFolder + u"/tts-cache"_s;
}

QString OnDeviceArabicTts::modelFolder() const
{
    return _supportFolder + u"/tts/"_s + _voiceId;
}

QString OnDeviceArabicTts::modelFile() const
{
    return modelFolder() + u'/' + _voiceId + u"-high.onnx"_s;
}

QString OnDeviceArabicTts::assetName() const
{
    return u"assets/tts/"_s + _voiceId + u"-high.zip"_s;
}

QCoro::Task<std::optional<QString>> OnDeviceArabicTts::synthesizeToWav(QString text)
{
    // This comes before the cache lookup because starting the engine may unpack the model, which
    // empties the cache folder. A cached reply is therefore returned only while the engine runs.
    const bool running = co_await _engine();
    if (!running)
        co_return std::nullopt;
    try {
        if (!OwnerOnly::makeFolder(cacheFolder()))
            throw std::runtime_error("cannot make the reply cache");
        const QString file = cacheFolder() + u'/' + cacheKey(text) + u".wav"_s;
        if (QFileInfo::exists(file))
            co_return file;
        // Rendering takes the engine a while: off the interface thread, one reply at a time.
        const std::shared_ptr<Engine> engine = _running;
        // The lambda holds its own reference to the engine, so the synthesiser is not destroyed
        // under a render that is still going on.
        std::function<std::optional<QString>()> render = [engine, text, file]() -> std::optional<QString> {
            const QByteArray utf8 = text.toUtf8();
            // The speed passed here and kSpeed in the cache key are separate values and must
            // change together, or files of the old speed would be found under the same key.
            const sherpa::GeneratedAudio* audio =
                engine->generate(engine->tts, utf8.constData(), kSpeaker, 1.0f);
            if (!audio)
                return std::nullopt;
            std::optional<QString> written;
            // A render without samples writes no file and counts as failed, as does a zero result
            // from writeWave.
            if (audio->n > 0 && engine->writeWave(audio->samples, audio->n, audio->sample_rate,
                                                  QFile::encodeName(file).constData()))
                written = file;
            // The samples belong to the library's audio object, so it is released only after the
            // file is written, and whether or not writing succeeded.
            engine->destroyAudio(audio);
            return written;
        };
        co_return co_await offThread(std::move(render));
    } catch (...) {
        diag(u"ask"_s, u"tts.ondevice.FAIL"_s, u"gen: "_s + assistantErrorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> OnDeviceArabicTts::_engine()
{
    if (_running)
        co_return true;
    // No model ships with this build, or the one start of this run failed: the neural voice is off.
    if (_engineTried || _voiceId.isEmpty())
        co_return false;
    // Set before the first suspension, so a call that arrives while the model is still being
    // unpacked gets false instead of starting a second unpack into the same folder.
    _engineTried = true;
    const std::optional<QString> dir = co_await _ensureExtracted();
    if (!dir)
        co_return false;
    try {
        auto engine = std::make_shared<Engine>();
        engine->library.setFileName(_library);
        if (!engine->library.load())
            throw std::runtime_error(engine->library.errorString().toStdString());
        const char* version = engine->resolve<sherpa::GetVersionStrFn>(sherpa::kGetVersionStr)();
        // Checked before any structure is handed to the library.
        if (!version || std::string(version) != sherpa::kSherpaOnnxPinnedVersion)
            throw std::runtime_error(std::string("engine version ") + (version ? version : "?") + " is not " +
                                     sherpa::kSherpaOnnxPinnedVersion);
        const auto create = engine->resolve<sherpa::CreateOfflineTtsFn>(sherpa::kCreateOfflineTts);
        // Bound before create() is called, so that ~Engine can release the synthesiser from the
        // moment it exists.
        engine->destroy = engine->resolve<sherpa::DestroyOfflineTtsFn>(sherpa::kDestroyOfflineTts);
        const auto sampleRate =
            engine->resolve<sherpa::OfflineTtsSampleRateFn>(sherpa::kOfflineTtsSampleRate);
        engine->generate = engine->resolve<sherpa::OfflineTtsGenerateFn>(sherpa::kOfflineTtsGenerate);
        engine->destroyAudio =
            engine->resolve<sherpa::DestroyGeneratedAudioFn>(sherpa::kDestroyGeneratedAudio);
        engine->writeWave = engine->resolve<sherpa::WriteWaveFn>(sherpa::kWriteWave);

        // The config stores bare pointers into these three arrays, so they must stay alive until
        // create() has returned.
        const QByteArray model = QFile::encodeName(modelFile());
        const QByteArray tokens = QFile::encodeName(*dir + u"/tokens.txt"_s);
        const QByteArray data = QFile::encodeName(*dir + u"/espeak-ng-data"_s);
        // The other model kinds stay unset.
        sherpa::OfflineTtsConfig config{};
        config.model.vits.model = model.constData();
        config.model.vits.lexicon = "";
        config.model.vits.tokens = tokens.constData();
        config.model.vits.data_dir = data.constData();
        config.model.vits.noise_scale = kNoiseScale;
        config.model.vits.noise_scale_w = kNoiseScaleW;
        config.model.vits.length_scale = kLengthScale;
        config.model.num_threads = kEngineThreads;
        config.model.debug = 0;
        config.model.provider = "cpu";
        config.rule_fsts = "";
        config.rule_fars = "";
        config.max_num_sentences = kSentencesPerCall;
        config.silence_scale = kSilenceScale;
        engine->tts = create(&config);
        if (!engine->tts)
            throw std::runtime_error("the engine did not take the model");
        engine->sampleRate = sampleRate(engine->tts);
        // Published only once complete: after any failure above, _running stays null and later
        // calls return false.
        _running = std::move(engine);
        diag(u"ask"_s, u"tts.ondevice"_s, u"engine ready %1Hz"_s.arg(_running->sampleRate));
        co_return true;
    } catch (...) {
        diag(u"ask"_s, u"tts.ondevice.FAIL"_s, u"init: "_s + assistantErrorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> OnDeviceArabicTts::_ensureExtracted()
{
    // Both checks are needed: the marker is written after the last entry, and the model file shows
    // that the folder holds this voice's model. Otherwise the whole "tts" folder is cleared,
    // including models of other voices.
    const QString dir = modelFolder();
    if (QFileInfo::exists(dir + u"/.ready"_s) && QFileInfo::exists(modelFile()))
        co_return dir;
    try {
        // A half-unpacked model and the replies of an older one go together.
        QDir(_supportFolder + u"/tts"_s).removeRecursively();
        QDir(cacheFolder()).removeRecursively();
        QFile asset(AppAssets::path(assetName()));
        if (!asset.open(QIODevice::ReadOnly))
            throw std::runtime_error("no voice model asset " + assetName().toStdString());
        const QByteArray bytes = asset.readAll();
        // The lambda captures copies and calls a static method, so the worker thread touches no
        // member of this object.
        std::function<bool()> unpack = [bytes, dir] { return _extractZipSync(bytes, dir); };
        const bool unpacked = co_await offThread(std::move(unpack));
        if (!unpacked)
            throw std::runtime_error("the voice model did not unpack");
        diag(u"ask"_s, u"tts.ondevice"_s, u"model extracted"_s);
        co_return dir;
    } catch (...) {
        diag(u"ask"_s, u"tts.ondevice.FAIL"_s, u"extract: "_s + assistantErrorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Entries are written as they are read, so a false result can leave some files behind. When the
// loop stops early no marker is written, and the next _ensureExtracted() clears the folder and
// starts again.
bool OnDeviceArabicTts::_extractZipSync(const QByteArray& bytes, const QString& dir)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    if (!OwnerOnly::makeFolder(dir))
        return false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        // Done before the name is checked, so that "..\x" is split into segments and refused just
        // like "../x".
        const QString name = zip.getCurrentFileName().replace(u'\\', u'/');
        if (name.isEmpty())
            continue;
        if (!zipEntryStaysInside(name))
            return false;
        const QString target = dir + u'/' + name;
        if (name.endsWith(u'/')) {
            if (!OwnerOnly::makeFolder(target))
                return false;
            continue;
        }
        // A zip need not list its folders as entries, so the parent is made for each file as well.
        if (!OwnerOnly::makeFolder(QFileInfo(target).path()))
            return false;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = entry.readAll();
        // The checksum is compared on closing, so the error is read after close() and before any
        // content is written to disk.
        entry.close();
        if (entry.getZipError() != UNZ_OK)
            return false;
        QFile out(target);
        if (!OwnerOnly::makeFile(target) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(content) != content.size())
            return false;
    }
    // goToNextFile() returns false both at the end of the zip and on an error; only the error code
    // tells them apart.
    if (zip.getZipError() != UNZ_OK)
        return false;
    QFile ready(dir + u"/.ready"_s);
    return OwnerOnly::makeFile(ready.fileName()) && ready.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           ready.write("ok") == 2;
}

} // namespace quorvel
