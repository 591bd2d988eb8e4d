#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One participant of a meeting as the current user sees them.
struct ParticipantState {
    QString email;
    qint64 responseStatus = 0;
    QString responseStatusLabel;
    bool isCurrentUser = false;
    bool isPendingDelegate = false;
    bool isActiveDelegate = false;
    bool canRevokeDelegation = false;
    QString delegatedToName;
    QString delegatedToEmail;
    QString delegationNote;

    static ParticipantState fromJson(const QJsonObject& j);
};

} // namespace quorvel
