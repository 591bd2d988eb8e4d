#include "demo_voice.h"

#include "org_server/voice_transcribe_routes.h"

#ifdef QUORVEL_HAS_PHRASE_RECOGNISER
#include "org_server/phrase_recogniser.h"
#endif

#include <QJsonObject>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

DemoVoice::DemoVoice(const QDir& data, TestOrgServer& server)
    : _phraseFile(data.filePath(u"voice/phrases.txt"_s))
{
    VoiceTranscribeRoutes& routes = VoiceTranscribeRoutes::install(server, TestOrgServer::Auth::Bearer);
#ifdef QUORVEL_HAS_PHRASE_RECOGNISER
    routes.setRecogniser([this](const QByteArray& clip, const QString& language) {
        if (language == u"en"_s && !_recogniser) {
            _recogniser = std::make_unique<PhraseRecogniser>(PhraseRecogniser::readPhraseFile(_phraseFile));
            std::fprintf(stderr, "demo: the recogniser listens for %d phrases\n",
                         int(_recogniser->phrases().size()));
        }
        if (!_recogniser)
            return TestResponse::json(QJsonObject{{u"error"_s, u"No recogniser for this language."_s}}, 503);
        return _recogniser->answer(clip, language);
    });
#else
    // Built without the recogniser: the route says the service is not set up.
    routes.answer(503, QJsonObject{{u"error"_s, u"No recogniser in this build."_s}});
#endif
}

DemoVoice::~DemoVoice() = default;

} // namespace quorvel
