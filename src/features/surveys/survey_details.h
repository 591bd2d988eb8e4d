#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// One item of a survey: a heading ("section-title"), a paragraph, or a question ("comment-box",
// "multiple-choice", "rating-matrix"). Other types are kept and show nothing.
struct SurveyQuestion {
    QString id;
    QString type;
    QString sectionTitle;
    QString paragraphText;
    QString question;
    bool mandatory = false;
    // Several choices may be ticked.
    bool allowMultiple = false;
    // A comment field follows the choices.
    bool includeComment = false;
    QString commentHint;
    QStringList choices;
    // Row labels and the rating scale of a matrix.
    QStringList rows;
    QStringList columns;

    static SurveyQuestion fromJson(const QJsonObject& j);
};

// One survey as the answering page needs it.
struct SurveyDetails {
    QString title;
    QString description;
    QString dueDateLabel;
    bool alreadySubmitted = false;
    // The member's earlier answers as JSON text; "{}" when there are none.
    QString answersJson;
    bool canSubmit = false;
    QList<SurveyQuestion> items;
    bool isOrganizer = false;

    static SurveyDetails fromJson(const QJsonObject& j);
};

} // namespace quorvel
