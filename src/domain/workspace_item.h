#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One workspace of the user. The `name` is how the rest of the client refers to it: meetings carry
// their workspaces' names, the selection stores the name and meeting counts are made per name. The
// `id` only serves to ask which company owns the workspace.
struct WorkspaceItem {
    QString id;
    QString name;
    QString displayName;
    QString lightLogoUrl;
    QString darkLogoUrl;

    static WorkspaceItem fromJson(const QJsonObject& j);

    // The text shown for the workspace: its display name, else its name.
    QString label() const;
    // The logo for the appearance, falling back to the other appearance's logo; empty when neither.
    QString logoPathFor(bool dark) const;

    bool operator==(const WorkspaceItem&) const = default;
};

} // namespace quorvel
