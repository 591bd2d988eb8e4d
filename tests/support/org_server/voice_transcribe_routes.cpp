/*
 * Answers clip uploads on one POST route of the test server and keeps a record of them. A request
 * whose "file" part is missing or unnamed gets a 400 and is not recorded. Otherwise the reply is
 * the oldest queued answer, else the recogniser's, else the standing one.
 */
#include "org_server/voice_transcribe_routes.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

VoiceTranscribeRoutes& VoiceTranscribeRoutes::install(TestOrgServer& server, TestOrgServer::Auth auth)
{
    // A second install returns the first object with its script and uploads; the new `auth` is
    // then ignored.
    if (auto* existing = server.findChild<VoiceTranscribeRoutes*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new VoiceTranscribeRoutes(server, auth);
}

VoiceTranscribeRoutes::VoiceTranscribeRoutes(TestOrgServer& server, TestOrgServer::Auth auth)
    : QObject(&server)
{
    server.route(
        "POST", QString::fromLatin1(kPath),
        [this](const RecordedRequest& request) { return _respond(request); }, auth);
}

void VoiceTranscribeRoutes::answer(int status, const QJsonValue& body)
{
    _answer = body.isUndefined() ? TestResponse::empty(status) : TestResponse::json(body, status);
}

void VoiceTranscribeRoutes::queue(int status, const QJsonValue& body)
{
    _queued.append(body.isUndefined() ? TestResponse::empty(status) : TestResponse::json(body, status));
}

TestResponse VoiceTranscribeRoutes::_respond(const RecordedRequest& request)
{
    const std::optional<MultipartPart> file = request.part(u"file"_s);
    if (!file || file->fileName.isEmpty())
        return TestResponse::json(QJsonObject{{u"error"_s, u"A file is required."_s}}, 400);
    const QString language = request.queryValue(u"language"_s);
    _uploads.append(Upload{language, file->fileName, file->body});
    // Emitted before the reply is chosen, so a directly connected slot can still queue the answer
    // to this request.
    emit uploaded(int(_uploads.size()) - 1);
    if (!_queued.isEmpty())
        return _queued.takeFirst();
    if (_recogniser)
        return _recogniser(file->body, language);
    return _answer;
}

} // namespace quorvel
