#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One reviewer of a stage of the agenda-approval chain.
struct ApprovalReviewerStatus {
    QString name;
    QString email;
    QString roleCode;
    QString decision; // "Pending" when the server gives none
    QString comment;

    static ApprovalReviewerStatus fromJson(const QJsonObject& j);
};

} // namespace quorvel
