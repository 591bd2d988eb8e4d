#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// One label (a choice, or a column of a matrix row) with how often it was chosen.
struct SurveyChoiceCount {
    QString label;
    qint64 count = 0;

    static SurveyChoiceCount fromJson(const QJsonObject& j);
};

// The counts of one matrix row, one per column.
struct SurveyMatrixRow {
    QString row;
    QList<SurveyChoiceCount> counts;

    static SurveyMatrixRow fromJson(const QJsonObject& j);
};

// The results of one answerable question.
struct SurveyQuestionResult {
    QString type;
    QString question;
    // Respondents who answered this question.
    qint64 answerCount = 0;
    QList<SurveyChoiceCount> choices;
    QList<SurveyMatrixRow> matrix;
    // Free texts of a comment box, or the comments given with choices.
    QStringList comments;

    static SurveyQuestionResult fromJson(const QJsonObject& j);
};

// The organisers' view of every response to one survey.
struct SurveyResults {
    QString title;
    qint64 recipientCount = 0;
    qint64 respondentCount = 0;
    QList<SurveyQuestionResult> questions;

    static SurveyResults fromJson(const QJsonObject& j);
};

} // namespace quorvel
