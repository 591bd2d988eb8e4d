#include "features/assistant/voice_transcription.h"

#include "core/diag/diag.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A JSON value as a person reads it: a text as it is, a number or flag as written, objects and lists as
// compact JSON, nothing as empty.
QString transcriptionJsonText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isNull() || value.isUndefined())
        return {};
    return value.toVariant().toString();
}

// The answer's "error" member when it has one, else its whole body as text; cut to the diagnostics length.
QString transcriptionFailureDetail(const QJsonValue& body)
{
    const bool hasError = body.isObject() && body.toObject().contains(u"error"_s);
    return transcriptionJsonText(hasError ? body.toObject().value(u"error"_s) : body)
        .left(kTranscribeDetailLength);
}

} // namespace

VoiceFailure VoiceFailure::forStatus(int status)
{
    if (status == 404)
        return {u"Voice commands aren't enabled on the server yet."_s, false};
    if (status == 503)
        return {u"The AI voice service isn't set up on the server."_s, false};
    return {u"Voice service is unavailable right now."_s, true};
}

QCoro::Task<QString> transcribeVoiceClip(std::shared_ptr<HttpClient> client, QString language, QString path)
{
    QFile clip(path);
    if (!clip.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the recording: " + clip.errorString().toStdString());
    const QByteArray bytes = clip.readAll();
    clip.close();

    const ServerCall<NoResult> call{
        .method = "POST",
        .path = u"/api/voice/transcribe"_s,
        .query = {{u"language"_s, language}},
        .multipart =
            QList<MultipartField>{MultipartField::file(u"file"_s, bytes, u"command.m4a"_s, "audio/mp4")},
        .sendTimeout = kTranscribeSendTimeout,
        .receiveTimeout = kTranscribeReceiveTimeout,
    };
    HttpRequest request = client->requestOf(call);
    // Every status is an answer here: the conversation tells the user what each one means.
    request.validateStatus = [](int) { return true; };

    HttpResponse answer;
    try {
        answer = co_await client->send(std::move(request));
    } catch (const HttpClientException& failure) {
        diag(u"ask"_s, u"transcribe.FAIL"_s,
             u"%1 %2 %3"_s.arg(httpErrorKindName(failure.kind()),
                               failure.response() ? QString::number(failure.status()) : QString(),
                               failure.message()));
        throw VoiceError(failure.status());
    }

    const int status = answer.status;
    diag(u"ask"_s, u"transcribe"_s, u"lang=%1 HTTP %2"_s.arg(language).arg(status));
    if (status == 200 && answer.data.isObject()) {
        const QJsonValue text = answer.data.toObject().value(u"text"_s);
        if (text.isString())
            co_return text.toString();
    }
    const QString detail = transcriptionFailureDetail(answer.data);
    diag(u"ask"_s, u"transcribe.fail"_s,
         detail.isEmpty() ? u"HTTP %1"_s.arg(status) : u"HTTP %1 — %2"_s.arg(status).arg(detail));
    throw VoiceError(status);
}

} // namespace quorvel
