/*
 * Answers the recording routes of the test server from state held in one object. Opening a session
 * makes it the active one of its meeting, which the active route then reports; uploads are
 * checked, optionally written to disk, recorded and announced by a signal. An upload does not need
 * an open session.
 */
#include "org_server/ai_recording_routes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

AiRecordingRoutes& AiRecordingRoutes::install(TestOrgServer& server, TestOrgServer::Auth auth)
{
    // A second install returns the existing object, and its `auth` argument then has no effect.
    // The server is the parent and deletes the object.
    if (auto* existing = server.findChild<AiRecordingRoutes*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AiRecordingRoutes(server, auth);
}

AiRecordingRoutes::AiRecordingRoutes(TestOrgServer& server, TestOrgServer::Auth auth) : QObject(&server)
{
    server.route(
        "GET", u"/api/meetings/{id}/ai-recording-sessions/active"_s,
        [this](const RecordedRequest& request) {
            const QString session = _active.value(request.params.value(u"id"_s));
            if (session.isEmpty())
                return TestResponse::json(QJsonObject{{u"message"_s, u"No active recording session."_s}},
                                          404);
            return TestResponse::json(QJsonObject{{u"sessionId"_s, session}});
        },
        auth);
    server.route(
        "POST", u"/api/meetings/{id}/ai-recording-sessions"_s,
        [this](const RecordedRequest& request) {
            // One counter serves all meetings: the first session is "rec-1" and the next "rec-2",
            // even for another meeting. A new session replaces the meeting's active one.
            const QString id = u"rec-%1"_s.arg(++_created);
            _active.insert(request.params.value(u"id"_s), id);
            return TestResponse::json(QJsonObject{{u"id"_s, id}}, 201);
        },
        auth);
    server.route(
        "POST", u"/api/meetings/{id}/ai-recording-tracks"_s,
        [this](const RecordedRequest& request) {
            const std::optional<MultipartPart> file = request.part(u"file"_s);
            if (!file || file->fileName.isEmpty())
                return TestResponse::json(QJsonObject{{u"message"_s, u"A file is required."_s}}, 400);
            Upload upload{request.params.value(u"id"_s), request.query, file->fileName, file->body, {}};
            // Saving is an extra: if the folder or file cannot be written, savedPath stays empty
            // and the upload is still recorded and accepted.
            if (!_saveFolder.isEmpty() && QDir().mkpath(_saveFolder)) {
                // Only the last part of the name the client gave: nothing is written outside the folder.
                const QString name = QFileInfo(file->fileName).fileName();
                // The number keeps uploads of the same name apart. The first "a.wav" becomes
                // "1_a.wav", has index 0 in the signal and is answered as "track-1".
                QFile out(QDir(_saveFolder).filePath(u"%1_%2"_s.arg(_uploads.size() + 1).arg(name)));
                if (!name.isEmpty() && out.open(QIODevice::WriteOnly) &&
                    out.write(file->body) == file->body.size())
                    upload.savedPath = out.fileName();
            }
            _uploads.append(upload);
            // Sent after the append, so a slot finds the upload under this index.
            emit uploaded(int(_uploads.size()) - 1);
            return TestResponse::json(QJsonObject{{u"trackId"_s, u"track-%1"_s.arg(_uploads.size())}}, 201);
        },
        auth);
}

void AiRecordingRoutes::setActiveSession(const QString& meetingId, const QString& sessionId)
{
    // An empty id removes the entry, which makes the active route answer 404.
    if (sessionId.isEmpty())
        _active.remove(meetingId);
    else
        _active.insert(meetingId, sessionId);
}

} // namespace quorvel
