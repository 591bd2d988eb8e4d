#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One agenda-review task of the user.
struct ReviewTask {
    QString meetingId;
    QString meetingTitle; // "Meeting" when the server gives none
    QString meetingCode;
    QString myRole;
    QString status;
    QString chainName;
    QString stageName;
    qint64 packVersion = 0;
    QString submittedByName;
    QString myActionableDecisionId;
    QString myDecision;

    static ReviewTask fromJson(const QJsonObject& j);

    // Spelt with an s, as the review workflow's roles are.
    bool isOrganiser() const;
    bool isActionable() const { return !myActionableDecisionId.isEmpty(); }
};

} // namespace quorvel
