#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// What a view-only user may do with a meeting to which additional access was granted.
struct AdditionalAccessGrant {
    QString accessType; // "Observer" when the server names none
    bool canView = true;
    bool canAnnotate = false;
    bool canComment = false;
    bool canDownload = false;
    bool allowOffline = false;

    static AdditionalAccessGrant fromJson(const QJsonObject& j);
};

} // namespace quorvel
