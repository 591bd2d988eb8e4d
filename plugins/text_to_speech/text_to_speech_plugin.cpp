/*
 * Drives one QTextToSpeech object that _engine() makes on first need and that the plugin owns as
 * its QObject parent. Settings, voice listing and speaking go through _engine(), whereas stop()
 * and stateName() look at the pointer and make nothing. State changes flow back as signals: a
 * standing connection re-emits them by name, and speak() adds a temporary one to learn when its
 * text has ended. The waiting flag has to be set before speak() is called.
 */
#include "text_to_speech_plugin.h"

#include "core/network/signalr/deferred.h"
#include "core/platform/plugin_registrar.h"

#include <QLocale>
#include <QMetaEnum>
#include <QTextToSpeech>
#include <QVariantMap>
#include <QVoice>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

QtTextToSpeechPlugin::QtTextToSpeechPlugin(QObject* parent) : TextToSpeech(parent)
{
}

QtTextToSpeechPlugin::~QtTextToSpeechPlugin() = default;

QTextToSpeech* QtTextToSpeechPlugin::_engine()
{
    if (_tts)
        return _tts;
    const QString preferred = QString::fromLatin1(kPreferredEngine);
    _tts = QTextToSpeech::availableEngines().contains(preferred) ? new QTextToSpeech(preferred, this)
                                                                 : new QTextToSpeech(this);
    connect(_tts, &QTextToSpeech::stateChanged, this, [this] { emit stateNameChanged(stateName()); });
    return _tts;
}

QString QtTextToSpeechPlugin::stateName() const
{
    // Asking for the state must not start an engine, so an unmade one counts as Ready.
    if (!_tts)
        return u"Ready"_s;
    return QString::fromLatin1(QMetaEnum::fromType<QTextToSpeech::State>().valueToKey(_tts->state()));
}

QCoro::Task<QVariant> QtTextToSpeechPlugin::voices()
{
    QTextToSpeech* tts = _engine();
    // The engine lists the voices of its current language only: every language is visited, then the
    // current one is set again.
    const QLocale current = tts->locale();
    QVariantList out;
    for (const QLocale& locale : tts->availableLocales()) {
        tts->setLocale(locale);
        for (const QVoice& voice : tts->availableVoices())
            out.append(QVariantMap{{u"name"_s, voice.name()}, {u"locale"_s, locale.bcp47Name()}});
    }
    tts->setLocale(current);
    co_return QVariant(out);
}

void QtTextToSpeechPlugin::setLanguage(const QString& locale)
{
    _engine()->setLocale(QLocale(locale));
}

void QtTextToSpeechPlugin::setVoice(const QString& name, const QString& locale)
{
    QTextToSpeech* tts = _engine();
    tts->setLocale(QLocale(locale));
    // Voices are listed for the locale just set, so the order matters. When no name matches, the
    // new locale stays and no voice is chosen here.
    for (const QVoice& voice : tts->availableVoices()) {
        if (voice.name() == name) {
            tts->setVoice(voice);
            return;
        }
    }
}

void QtTextToSpeechPlugin::setSpeechRate(double rate)
{
    _engine()->setRate(centredRate(rate));
}

void QtTextToSpeechPlugin::setVolume(double volume)
{
    _engine()->setVolume(std::clamp(volume, 0.0, 1.0));
}

void QtTextToSpeechPlugin::setPitch(double pitch)
{
    _engine()->setPitch(centredPitch(pitch));
}

QCoro::Task<> QtTextToSpeechPlugin::speak(QString text)
{
    QTextToSpeech* tts = _engine();
    if (tts->state() == QTextToSpeech::Error)
        throw std::runtime_error("the speech engine is not available");
    Deferred<void> ended;
    // Shared with the lambda, so that a Ready seen before any Speaking does not count as the end:
    // Ready, Speaking, Ready resolves at the last one.
    auto spoke = std::make_shared<bool>(false);
    // Done once speaking has begun and the engine is ready again (stopped or finished), or failed.
    const QMetaObject::Connection watch =
        connect(tts, &QTextToSpeech::stateChanged, this, [ended, spoke](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Speaking)
                *spoke = true;
            else if (state == QTextToSpeech::Error || (*spoke && state == QTextToSpeech::Ready))
                ended.resolve();
        });
    // The watch is already connected here, so a state change raised inside say() is not missed.
    tts->say(text);
    if (_await)
        co_await ended;
    // Without waiting, the watch goes right after say() returns, while the speech may still be
    // running.
    disconnect(watch);
}

void QtTextToSpeechPlugin::stop()
{
    if (_tts)
        _tts->stop();
}

void RegisterTextToSpeechPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<QtTextToSpeechPlugin>());
}

} // namespace quorvel

// The entry point the host resolves when it loads this library on first use.
extern "C" Q_DECL_EXPORT void quorvel_register_text_to_speech(quorvel::PluginRegistrar* registrar)
{
    quorvel::RegisterTextToSpeechPlugin(registrar);
}
