#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// What an organisation's address answers to "/License/OrganizationInfo".
struct OrganizationInfo {
    bool success = false;
    QString customerName;
    QString organizationApiUrl;

    // Success is only the JSON literal true; the address the server reports for itself is not kept.
    static OrganizationInfo fromJson(const QJsonObject& j);
    bool isValid() const { return success && !customerName.isEmpty() && !organizationApiUrl.isEmpty(); }
};

} // namespace quorvel
