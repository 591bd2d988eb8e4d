#pragma once

// The offline speech synthesiser's C interface of sherpa-onnx, as its library exports it in the one
// version the on-device Arabic voice is built against (kSherpaOnnxPinnedVersion). The library is loaded
// by name at run time; a library that reports another version is refused, since these structures must
// match its own byte for byte.

#include <cstdint>

namespace quorvel::sherpa {

inline constexpr const char* kSherpaOnnxPinnedVersion = "1.10.46";
inline constexpr const char* kSherpaOnnxLibrary = "sherpa-onnx-c-api";

extern "C" {

struct OfflineTtsVitsModelConfig {
    const char* model;
    const char* lexicon;
    const char* tokens;
    const char* data_dir;
    float noise_scale;
    float noise_scale_w;
    float length_scale;
    const char* dict_dir;
};

struct OfflineTtsMatchaModelConfig {
    const char* acoustic_model;
    const char* vocoder;
    const char* lexicon;
    const char* tokens;
    const char* data_dir;
    float noise_scale;
    float length_scale;
    const char* dict_dir;
};

struct OfflineTtsKokoroModelConfig {
    const char* model;
    const char* voices;
    const char* tokens;
    const char* data_dir;
    float length_scale;
    const char* dict_dir;
    const char* lexicon;
};

struct OfflineTtsModelConfig {
    OfflineTtsVitsModelConfig vits;
    int32_t num_threads;
    int32_t debug;
    const char* provider;
    OfflineTtsMatchaModelConfig matcha;
    OfflineTtsKokoroModelConfig kokoro;
};

struct OfflineTtsConfig {
    OfflineTtsModelConfig model;
    const char* rule_fsts;
    int32_t max_num_sentences;
    const char* rule_fars;
    float silence_scale;
};

struct GeneratedAudio {
    const float* samples;
    int32_t n;
    int32_t sample_rate;
};

struct OfflineTts;

using GetVersionStrFn = const char* (*)();
using CreateOfflineTtsFn = const OfflineTts* (*)(const OfflineTtsConfig* config);
using DestroyOfflineTtsFn = void (*)(const OfflineTts* tts);
using OfflineTtsSampleRateFn = int32_t (*)(const OfflineTts* tts);
using OfflineTtsGenerateFn = const GeneratedAudio* (*)(const OfflineTts* tts, const char* text, int32_t sid,
                                                       float speed);
using DestroyGeneratedAudioFn = void (*)(const GeneratedAudio* audio);
using WriteWaveFn = int32_t (*)(const float* samples, int32_t n, int32_t sample_rate, const char* filename);

} // extern "C"

// The exported names of the functions above.
inline constexpr const char* kGetVersionStr = "SherpaOnnxGetVersionStr";
inline constexpr const char* kCreateOfflineTts = "SherpaOnnxCreateOfflineTts";
inline constexpr const char* kDestroyOfflineTts = "SherpaOnnxDestroyOfflineTts";
inline constexpr const char* kOfflineTtsSampleRate = "SherpaOnnxOfflineTtsSampleRate";
inline constexpr const char* kOfflineTtsGenerate = "SherpaOnnxOfflineTtsGenerate";
inline constexpr const char* kDestroyGeneratedAudio = "SherpaOnnxDestroyOfflineTtsGeneratedAudio";
inline constexpr const char* kWriteWave = "SherpaOnnxWriteWave";

} // namespace quorvel::sherpa
