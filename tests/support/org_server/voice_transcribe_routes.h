#pragma once

#include "org_server/test_org_server.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

// The organisation's speech-to-text route:
//   POST /api/voice/transcribe?language=en|ar   multipart "file" (the clip)  → {"text"}
// Answers come from a script (the same answer for every request, or one-off answers queued ahead of it),
// or from a recogniser that hears the clip. Delays and dropped connections are the server's faults.
class VoiceTranscribeRoutes : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/voice/transcribe";

    struct Upload {
        QString language;
        QString fileName;
        QByteArray bytes;
    };
    // Hears a clip in a language: the route's answer.
    using Recogniser = std::function<TestResponse(const QByteArray& clip, const QString& language)>;

    static VoiceTranscribeRoutes& install(TestOrgServer& server,
                                          TestOrgServer::Auth auth = TestOrgServer::Auth::None);

    // Every request from now on gets this answer (a 200 with an empty text at first).
    void answer(int status, const QJsonValue& body);
    void answerText(const QString& text) { answer(200, QJsonObject{{QStringLiteral("text"), text}}); }
    // The next request gets this answer, before any queued later.
    void queue(int status, const QJsonValue& body);
    void queueText(const QString& text) { queue(200, QJsonObject{{QStringLiteral("text"), text}}); }
    // With a recogniser, requests without a queued answer are heard by it.
    void setRecogniser(Recogniser recogniser) { _recogniser = std::move(recogniser); }

    QList<Upload> uploads() const { return _uploads; }

signals:
    void uploaded(int index);

private:
    explicit VoiceTranscribeRoutes(TestOrgServer& server, TestOrgServer::Auth auth);
    TestResponse _respond(const RecordedRequest& request);

    TestResponse _answer = TestResponse::json(QJsonObject{{QStringLiteral("text"), QString()}});
    QList<TestResponse> _queued;
    Recogniser _recogniser;
    QList<Upload> _uploads;
};

} // namespace quorvel
