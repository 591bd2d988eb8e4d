#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A guest waiting in (or admitted from) a call's lobby. Servers of both spellings answer, so the
// readers also take the PascalCase keys.
struct PendingGuest {
    QString ticketId;
    QString displayName;
    QString status = QStringLiteral("pending");

    bool isAdmitted() const { return status == QLatin1String("admitted"); }

    static PendingGuest fromJson(const QJsonObject& j);
    bool operator==(const PendingGuest&) const = default;
};

} // namespace quorvel
