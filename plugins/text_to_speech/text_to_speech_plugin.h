#pragma once

#include "core/platform/text_to_speech.h"

#include <QList>

class QTextToSpeech;

namespace quorvel {

class PluginRegistrar;

// The OS synthesiser through Qt TextToSpeech: speech-dispatcher where it runs (espeak-ng's voices),
// else Qt's default engine. The engine is made on first use.
class QtTextToSpeechPlugin : public TextToSpeech {
    Q_OBJECT
public:
    static constexpr const char* kPreferredEngine = "speechd";

    explicit QtTextToSpeechPlugin(QObject* parent = nullptr);
    ~QtTextToSpeechPlugin() override;

    QCoro::Task<QVariant> voices() override;
    void setLanguage(const QString& locale) override;
    void setVoice(const QString& name, const QString& locale) override;
    void setSpeechRate(double rate) override;
    void setVolume(double volume) override;
    void setPitch(double pitch) override;
    void awaitSpeakCompletion(bool wait) override { _await = wait; }
    QCoro::Task<> speak(QString text) override;
    void stop() override;

    // The engine's state by name ("Ready", "Speaking", ...), for diagnostics and tests.
    QString stateName() const;

Q_SIGNALS:
    void stateNameChanged(const QString& state);

private:
    QTextToSpeech* _engine();

    QTextToSpeech* _tts = nullptr;
    bool _await = false;
};

void RegisterTextToSpeechPlugin(PluginRegistrar* registrar);

} // namespace quorvel
