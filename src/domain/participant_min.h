#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A participant of a meeting in short form.
struct ParticipantMin {
    QString name;
    QString email;
    QString role;

    static ParticipantMin fromJson(const QJsonObject& j);
};

} // namespace quorvel
