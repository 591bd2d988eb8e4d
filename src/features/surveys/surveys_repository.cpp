/*
 * Describes each survey request as a ServerCall value and lets the shared HttpClient carry it out.
 * A call names its path, which answers count as success, the sentence for a failure and how the
 * body is read, so the methods hold no status checks of their own. The requests about one survey
 * build their paths on surveyPath.
 */
#include "features/surveys/surveys_repository.h"

#include "core/network/http/http_client.h"
#include "core/util/path_seg.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString surveyPath(const QString& surveyId)
{
    return u"/api/desktop/surveys/"_s + path::seg(surveyId);
}

// The apostrophe is the typographic one, as the organisation's own texts write it.
const QString kResultsRefused = u"Only the survey\u2019s organisers can view results."_s;
const QString kExportRefused = u"Only the survey\u2019s organisers can export results."_s;

} // namespace

SurveysRepository::SurveysRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<SurveysResponse> SurveysRepository::list()
{
    const ServerCall<SurveysResponse> call{
        .path = u"/api/desktop/surveys"_s,
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load surveys"_s),
        .read = objectOf(&SurveysResponse::fromJson),
    };
    // Awaiting here keeps the call description alive in this frame until the answer has been read.
    co_return co_await _http->call(call);
}

// The id is taken by value, so the coroutine owns its copy for as long as the request lasts.
QCoro::Task<SurveyDetails> SurveysRepository::details(QString surveyId)
{
    const ServerCall<SurveyDetails> call{
        .path = surveyPath(surveyId),
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load survey"_s),
        .read = objectOf(&SurveyDetails::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<> SurveysRepository::submit(QString surveyId, QString answersJson)
{
    // Only the lower-case "message" explains a refused answer, whatever its value's kind.
    const MessageRule message{.keys = {MessageKey::message}};
    // The answers travel as one text inside the body, not as nested JSON: {"q1":"yes"} is sent as
    // {"answersJson":"{\"q1\":\"yes\"}"}. No read step is set, as the caller gets nothing back but
    // success or a failure.
    const ServerCall<> call{
        .method = "POST",
        .path = surveyPath(surveyId) + u"/responses"_s,
        .body = QJsonObject{{u"answersJson"_s, answersJson}},
        .success = Success::ok200or204(),
        .failure = FailureText::serverMessageOr(u"Failed to submit response"_s, message),
    };
    co_await _http->call(call);
}

QCoro::Task<SurveyResults> SurveysRepository::results(QString surveyId)
{
    // A 403 gets the organisers' sentence; the other failures share the general one.
    const ServerCall<SurveyResults> call{
        .path = surveyPath(surveyId) + u"/results"_s,
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load results"_s).orForStatus(403, kResultsRefused),
        .read = objectOf(&SurveyResults::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> SurveysRepository::exportResults(QString surveyId, QString format)
{
    // Unlike the other calls, this one wants raw bytes and sets its own receive timeout. An empty
    // body counts as a failure, so the caller is not handed a file without content.
    const ServerCall<QByteArray> call{
        .path = surveyPath(surveyId) + u"/results/export/"_s + path::seg(format),
        .receiveTimeout = kExportReceiveTimeout,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(u"Export failed"_s).orForStatus(403, kExportRefused),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

} // namespace quorvel
