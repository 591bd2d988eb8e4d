#pragma once

#include "features/surveys/survey_details.h"
#include "features/surveys/survey_item.h"
#include "features/surveys/survey_results.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace quorvel {

class HttpClient;

// The client of the organisation's survey endpoints. It keeps nothing between calls; a refused answer
// becomes a ServerRefusal with the sentence a screen shows. The shared client hands 403 answers on
// survey paths back here, so the organisers' refusals read as their own sentences.
class SurveysRepository {
public:
    // The server builds export files while the request waits.
    static constexpr std::chrono::seconds kExportReceiveTimeout{120};

    explicit SurveysRepository(std::shared_ptr<HttpClient> http);

    QCoro::Task<SurveysResponse> list();
    QCoro::Task<SurveyDetails> details(QString surveyId);
    // answersJson: the whole answers document as JSON text.
    QCoro::Task<> submit(QString surveyId, QString answersJson);
    QCoro::Task<SurveyResults> results(QString surveyId);
    // format: "csv" or "pdf". The file's bytes, never empty.
    QCoro::Task<QByteArray> exportResults(QString surveyId, QString format);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
