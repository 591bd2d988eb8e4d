/*
 * Reads the survey list's JSON into records, each element of "items" becoming one SurveyItem.
 */
#include "features/surveys/survey_item.h"

#include "core/util/json_read.h"
#include "features/surveys/survey_reading.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SurveyItem SurveyItem::fromJson(const QJsonObject& j)
{
    // The raw value is looked at first because a missing key and a JSON null become "-", while an
    // empty text must pass through as it is; the text reader alone gives no place to choose
    // between them.
    const QJsonValue workspace = j.value("workspaceLabel"_L1);
    return {
        .id = json::text(j, {"id"}),
        .title = json::text(j, {"title"}),
        .workspaceLabel = workspace.isNull() || workspace.isUndefined() ? u"-"_s : json::text(workspace),
        .dueDateLabel = json::text(j, {"dueDateLabel"}),
        .participantCount = survey_json::count(j, "participantCount"),
        .responseCount = survey_json::count(j, "responseCount"),
        .isCompleted = json::flag(j, {"isCompleted"}),
        .published = json::flag(j, {"published"}),
        .isOrganizer = json::flag(j, {"isOrganizer"}),
    };
}

SurveysResponse SurveysResponse::fromJson(const QJsonObject& j)
{
    return {.items = json::objects(j, {"items"}, &SurveyItem::fromJson)};
}

} // namespace quorvel
