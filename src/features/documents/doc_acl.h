#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One access grant on a library file or folder.
struct DocAcl {
    // The grant's id: revoking uses it.
    QString id;
    // The user's id.
    QString principalId;
    // "View", "Edit", "Delete" or whatever else the server sent; "View" when it sent none.
    QString permissionLevel;

    static DocAcl fromJson(const QJsonObject& j);
};

} // namespace quorvel
