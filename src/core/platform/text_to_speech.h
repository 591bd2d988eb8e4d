#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace quorvel {

// The OS speech synthesiser. Rate, volume and pitch use the scales callers know from mobile synthesisers:
// rate 0 to 1 with 0.5 a normal pace, volume 0 to 1, pitch 0.5 to 2 with 1 a normal voice.
class TextToSpeech : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "text_to_speech";
    using PlatformPlugin::PlatformPlugin;

    // The installed voices: a list of maps with "name" and "locale" and, where the engine tells them,
    // "identifier" and "quality".
    virtual QCoro::Task<QVariant> voices() = 0;
    // The language of what is spoken next, as a locale name ("en-US", "ar-SA").
    virtual void setLanguage(const QString& locale) = 0;
    // Speaks with the installed voice of this name and locale from now on; nothing when there is none.
    virtual void setVoice(const QString& name, const QString& locale) = 0;
    virtual void setSpeechRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setPitch(double pitch) = 0;
    // With true, `speak` completes only once the text has been spoken (or speaking failed or was stopped);
    // with false, as soon as speaking has begun.
    virtual void awaitSpeakCompletion(bool wait) = 0;
    // Speaks `text`; throws when the synthesiser cannot.
    virtual QCoro::Task<> speak(QString text) = 0;
    // Stops speaking at once; nothing when silent.
    virtual void stop() = 0;

    // The scales of engines that take -1 to 1 with 0 as normal (Qt's).
    static double centredRate(double rate) { return std::clamp(rate * 2.0 - 1.0, -1.0, 1.0); }
    static double centredPitch(double pitch) { return std::clamp(pitch - 1.0, -1.0, 1.0); }
};

} // namespace quorvel
