/*
 * Turns the decoded JSON of a survey into plain structs, with SurveyDetails::fromJson() building
 * its questions through SurveyQuestion::fromJson(). The earlier answers are not unpacked here but
 * kept as JSON text.
 */
#include "features/surveys/survey_details.h"

#include "core/util/json_read.h"
#include "features/surveys/survey_reading.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// Designated initialisers must follow the order in which the struct declares its fields, so a new
// field goes at the same place in both.
SurveyQuestion SurveyQuestion::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .type = json::text(j, {"type"}),
        .sectionTitle = json::text(j, {"sectionTitle"}),
        .paragraphText = json::text(j, {"paragraphText"}),
        .question = json::text(j, {"question"}),
        .mandatory = json::flag(j, {"mandatory"}),
        .allowMultiple = json::flag(j, {"allowMultiple"}),
        .includeComment = json::flag(j, {"includeComment"}),
        .commentHint = json::text(j, {"commentHint"}),
        .choices = survey_json::stringList(j, "choices"),
        .rows = survey_json::stringList(j, "rows"),
        .columns = survey_json::stringList(j, "columns"),
    };
}

SurveyDetails SurveyDetails::fromJson(const QJsonObject& j)
{
    // Read as a raw value so that a missing key and an explicit null can both be replaced by an
    // empty JSON object, which parses as an answer with no entries.
    const QJsonValue answers = j.value("answersJson"_L1);
    return {
        .title = json::text(j, {"title"}),
        .description = json::text(j, {"description"}),
        .dueDateLabel = json::text(j, {"dueDateLabel"}),
        .alreadySubmitted = json::flag(j, {"alreadySubmitted"}),
        .answersJson = answers.isNull() || answers.isUndefined() ? u"{}"_s : json::text(answers),
        .canSubmit = json::flag(j, {"canSubmit"}),
        .items = json::objects(j, {"items"}, &SurveyQuestion::fromJson),
        .isOrganizer = json::flag(j, {"isOrganizer"}),
    };
}

} // namespace quorvel
