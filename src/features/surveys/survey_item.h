#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// One row of the survey list.
struct SurveyItem {
    QString id;
    QString title;
    // "-" when the server sent none; an empty label stays empty.
    QString workspaceLabel;
    // Formatted by the server, shown as it is.
    QString dueDateLabel;
    qint64 participantCount = 0;
    qint64 responseCount = 0;
    bool isCompleted = false;
    bool published = false;
    // The signed-in member organises this survey.
    bool isOrganizer = false;

    static SurveyItem fromJson(const QJsonObject& j);
};

// The survey list's answer.
struct SurveysResponse {
    QList<SurveyItem> items;

    static SurveysResponse fromJson(const QJsonObject& j);
};

} // namespace quorvel
