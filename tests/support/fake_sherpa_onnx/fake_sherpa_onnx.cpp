// A stand-in for sherpa-onnx's C library in tests of the on-device voice: loaded by name like the real
// one, it takes any model file that exists and renders every text as a short tone.
#include "features/assistant/sherpa_onnx_tts_api.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace quorvel::sherpa;

namespace {

constexpr int32_t kFakeRate = 22050;
int gGenerated = 0;
OfflineTtsConfig gLastConfig{};
// The texts of the last configuration, kept: the caller's own go once it has made its synthesiser.
std::string gModel, gTokens, gDataDir, gProvider;

const char* keep(std::string& into, const char* text)
{
    into = text ? text : "";
    return into.c_str();
}

struct FakeTts {
    int32_t rate = kFakeRate;
};

void putLe(std::FILE* f, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((value >> (8 * i)) & 0xFF), f);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* SherpaOnnxGetVersionStr()
{
    const char* forced = std::getenv("QUORVEL_FAKE_SHERPA_VERSION");
    return forced ? forced : kSherpaOnnxPinnedVersion;
}

__attribute__((visibility("default"))) const OfflineTts*
SherpaOnnxCreateOfflineTts(const OfflineTtsConfig* config)
{
    gLastConfig = *config;
    gLastConfig.model.vits.model = keep(gModel, config->model.vits.model);
    gLastConfig.model.vits.tokens = keep(gTokens, config->model.vits.tokens);
    gLastConfig.model.vits.data_dir = keep(gDataDir, config->model.vits.data_dir);
    gLastConfig.model.provider = keep(gProvider, config->model.provider);
    gLastConfig.model.vits.lexicon = gLastConfig.rule_fsts = gLastConfig.rule_fars = nullptr;
    std::FILE* model = config->model.vits.model ? std::fopen(config->model.vits.model, "rb") : nullptr;
    if (!model)
        return nullptr;
    std::fclose(model);
    return reinterpret_cast<const OfflineTts*>(new FakeTts);
}

__attribute__((visibility("default"))) void SherpaOnnxDestroyOfflineTts(const OfflineTts* tts)
{
    delete reinterpret_cast<const FakeTts*>(tts);
}

__attribute__((visibility("default"))) int32_t SherpaOnnxOfflineTtsSampleRate(const OfflineTts* tts)
{
    return reinterpret_cast<const FakeTts*>(tts)->rate;
}

__attribute__((visibility("default"))) const GeneratedAudio*
SherpaOnnxOfflineTtsGenerate(const OfflineTts*, const char* text, int32_t, float)
{
    ++gGenerated;
    auto* audio = new GeneratedAudio{nullptr, 0, kFakeRate};
    // "…" renders nothing, as an engine that hears no speakable text.
    if (std::strcmp(text, "\xE2\x80\xA6") == 0)
        return audio;
    const int32_t n = kFakeRate / 10;
    auto* samples = new float[size_t(n)];
    for (int32_t i = 0; i < n; ++i)
        samples[i] = 0.3f * float(std::sin(2 * 3.14159265 * 440 * i / kFakeRate));
    audio->samples = samples;
    audio->n = n;
    return audio;
}

__attribute__((visibility("default"))) void
SherpaOnnxDestroyOfflineTtsGeneratedAudio(const GeneratedAudio* audio)
{
    delete[] audio->samples;
    delete audio;
}

__attribute__((visibility("default"))) int32_t SherpaOnnxWriteWave(const float* samples, int32_t n,
                                                                   int32_t rate, const char* filename)
{
    std::FILE* f = std::fopen(filename, "wb");
    if (!f)
        return 0;
    const uint32_t data = uint32_t(n) * 2;
    std::fwrite("RIFF", 1, 4, f);
    putLe(f, 36 + data, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    putLe(f, 16, 4);
    putLe(f, 1, 2);
    putLe(f, 1, 2);
    putLe(f, uint32_t(rate), 4);
    putLe(f, uint32_t(rate) * 2, 4);
    putLe(f, 2, 2);
    putLe(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    putLe(f, data, 4);
    for (int32_t i = 0; i < n; ++i)
        putLe(f, uint32_t(int16_t(samples[i] * 32767)) & 0xFFFF, 2);
    std::fclose(f);
    return 1;
}

// For tests: how many texts were rendered, and the settings of the last synthesiser made.
__attribute__((visibility("default"))) int FakeSherpaGeneratedCount()
{
    return gGenerated;
}

__attribute__((visibility("default"))) const OfflineTtsConfig* FakeSherpaLastConfig()
{
    return &gLastConfig;
}

} // extern "C"
