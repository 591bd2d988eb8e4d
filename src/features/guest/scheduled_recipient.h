#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One invitee of a scheduled call as the server lists it: a member ("internal") or an e-mail address
// ("external").
struct ScheduledRecipient {
    QString id;
    QString kind = QStringLiteral("external");
    QString email;
    QString name;

    bool isInternal() const { return kind == QLatin1String("internal"); }
    // The name, else the address, else the kind.
    QString display() const;

    static ScheduledRecipient fromJson(const QJsonObject& j);
    bool operator==(const ScheduledRecipient&) const = default;
};

} // namespace quorvel
