/*
 * Reads the organisers' results from the top down: the survey hands its questions to
 * SurveyQuestionResult, which hands choices and matrix rows on to their own readers.
 * SurveyChoiceCount serves twice, for a question's choices and for the cells of a matrix row.
 */
#include "features/surveys/survey_results.h"

#include "core/util/json_read.h"
#include "features/surveys/survey_reading.h"

namespace quorvel {

SurveyChoiceCount SurveyChoiceCount::fromJson(const QJsonObject& j)
{
    return {.label = json::text(j, {"label"}), .count = survey_json::count(j, "count")};
}

SurveyMatrixRow SurveyMatrixRow::fromJson(const QJsonObject& j)
{
    return {.row = json::text(j, {"row"}),
            .counts = json::objects(j, {"counts"}, &SurveyChoiceCount::fromJson)};
}

SurveyQuestionResult SurveyQuestionResult::fromJson(const QJsonObject& j)
{
    // All three lists are read whatever the type says, so the reader of this record picks by type.
    // Designated initialisers must keep the order of the struct's fields.
    return {
        .type = json::text(j, {"type"}),
        .question = json::text(j, {"question"}),
        .answerCount = survey_json::count(j, "answerCount"),
        .choices = json::objects(j, {"choices"}, &SurveyChoiceCount::fromJson),
        .matrix = json::objects(j, {"matrix"}, &SurveyMatrixRow::fromJson),
        .comments = survey_json::stringList(j, "comments"),
    };
}

SurveyResults SurveyResults::fromJson(const QJsonObject& j)
{
    return {
        .title = json::text(j, {"title"}),
        .recipientCount = survey_json::count(j, "recipientCount"),
        .respondentCount = survey_json::count(j, "respondentCount"),
        .questions = json::objects(j, {"questions"}, &SurveyQuestionResult::fromJson),
    };
}

} // namespace quorvel
