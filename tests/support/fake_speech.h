#pragma once

#include "core/network/signalr/deferred.h"
#include "core/platform/audio_player.h"
#include "core/platform/text_to_speech.h"

#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace quorvel::testing {

// A synthesiser that keeps what it was asked. Speaking ends at once, or when the test settles `gate`;
// with `silent` it never ends (as an engine that never reports the end of speech).
class FakeTextToSpeech : public TextToSpeech {
public:
    struct Spoken {
        QString text;
        QString language;
        QString voiceName;
        QString voiceLocale;
        double rate = 0;
        double volume = 0;
        double pitch = 0;
    };

    QVariant installedVoices = QVariantList();
    QList<Spoken> spoken;
    int voiceLookups = 0;
    int stops = 0;
    bool silent = false;
    bool failSpeaking = false;
    std::optional<Deferred<void>> gate;

    // Speech still "running" ends with the synthesiser, so that no waiting task outlives the test.
    ~FakeTextToSpeech() override
    {
        for (const Deferred<void>& pending : _endless)
            pending.resolve();
    }

    QCoro::Task<QVariant> voices() override
    {
        ++voiceLookups;
        const QVariant list = installedVoices;
        co_return list;
    }
    void setLanguage(const QString& locale) override { _next.language = locale; }
    void setVoice(const QString& name, const QString& locale) override
    {
        _next.voiceName = name;
        _next.voiceLocale = locale;
    }
    void setSpeechRate(double rate) override { _next.rate = rate; }
    void setVolume(double volume) override { _next.volume = volume; }
    void setPitch(double pitch) override { _next.pitch = pitch; }
    void awaitSpeakCompletion(bool wait) override { _await = wait; }
    QCoro::Task<> speak(QString text) override
    {
        if (failSpeaking)
            throw std::runtime_error("the speech service is gone");
        Spoken s = _next;
        s.text = text;
        spoken.append(s);
        if (!_await)
            co_return;
        if (silent) {
            const Deferred<void> endless;
            _endless.append(endless);
            co_await endless;
            // Settled as the synthesiser goes: nothing of it may be touched any more.
            co_return;
        }
        if (gate) {
            const Deferred<void> wait = *gate;
            co_await wait;
        }
    }
    void stop() override { ++stops; }

    QStringList texts() const
    {
        QStringList out;
        for (const Spoken& s : spoken)
            out << s.text;
        return out;
    }

private:
    QList<Deferred<void>> _endless;
    Spoken _next;
    bool _await = false;
};

// A player that keeps what it played; it reports the end of each file at once unless `silent`.
class FakeAudioPlayer : public AudioPlayer {
public:
    QStringList played;
    int stops = 0;
    bool silent = false;
    bool failPlaying = false;

    QCoro::Task<> play(QString path) override
    {
        if (failPlaying)
            throw std::runtime_error("no output device");
        played.append(path);
        if (!silent)
            QMetaObject::invokeMethod(this, &AudioPlayer::finished, Qt::QueuedConnection);
        co_return;
    }
    void stop() override { ++stops; }
};

} // namespace quorvel::testing
