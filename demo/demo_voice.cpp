/*
 * Answers transcribe requests from the next waiting line of the heard file, or else from the
 * phrase recogniser where the build has it. The constructor installs one handler for both, and
 * _heardUsed keeps the place in the heard file between clips.
 */
#include "demo_voice.h"

#include "org_server/voice_transcribe_routes.h"

#ifdef QUORVEL_HAS_PHRASE_RECOGNISER
#include "org_server/phrase_recogniser.h"
#endif

#include <QFile>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

DemoVoice::DemoVoice(const QDir& data, TestOrgServer& server)
    : _phraseFile(data.filePath(u"voice/phrases.txt"_s))
    , _heardFile(qEnvironmentVariable("QUORVEL_DEMO_HEARD"))
{
    VoiceTranscribeRoutes& routes = VoiceTranscribeRoutes::install(server, TestOrgServer::Auth::Bearer);
    // The handler captures this, so the object must outlive the handler's last call.
    routes.setRecogniser([this](const QByteArray& clip, const QString& language) {
        if (const std::optional<QString> heard = nextHeard())
            return TestResponse::json(QJsonObject{{u"text"_s, *heard}});
#ifdef QUORVEL_HAS_PHRASE_RECOGNISER
        // Loaded once, by the first English clip that no heard line answers; until then other
        // languages get the 503 below.
        if (language == u"en"_s && !_recogniser) {
            _recogniser = std::make_unique<PhraseRecogniser>(PhraseRecogniser::readPhraseFile(_phraseFile));
            std::fprintf(stderr, "demo: the recogniser listens for %d phrases\n",
                         int(_recogniser->phrases().size()));
        }
        if (!_recogniser)
            return TestResponse::json(QJsonObject{{u"error"_s, u"No recogniser for this language."_s}}, 503);
        return _recogniser->answer(clip, language);
#else
        // Built without the recogniser: the service is not set up.
        Q_UNUSED(clip);
        Q_UNUSED(language);
        return TestResponse::json(QJsonObject{{u"error"_s, u"No recogniser in this build."_s}}, 503);
#endif
    });
}

std::optional<QString> DemoVoice::nextHeard()
{
    if (_heardFile.isEmpty())
        return std::nullopt;
    // Read afresh on each call to find added lines; the count of used lines relies on earlier ones
    // staying in place.
    QFile file(_heardFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only whole lines: one being typed has no line end yet.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The piece after the last line end is held back: "a\n\nb" splits into three, so a is
    // returned, the blank is skipped and b waits.
    while (_heardUsed < lines.size() - 1) {
        const QString line = lines.at(_heardUsed++).trimmed();
        if (!line.isEmpty()) {
            std::fprintf(stderr, "demo: heard \"%s\" (from the heard file)\n", qPrintable(line));
            return line;
        }
    }
    return std::nullopt;
}

DemoVoice::~DemoVoice() = default;

} // namespace quorvel
