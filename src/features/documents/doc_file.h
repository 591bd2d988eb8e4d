#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One file of the document library.
struct DocFile {
    QString id;
    QString name;
    // As sent: letter case and dots kept.
    QString extension;
    // The size as the server writes it ("1.2 MB").
    QString sizeLabel;
    QString status;
    qint64 versionNumber = 0;
    // The file's own download address; empty when it has none.
    QString url;
    bool canEdit = false;
    bool canDelete = false;
    bool canManagePermissions = false;
    // Whether the server sent access flags at all; without them the server alone decides what the
    // user may do, so every action is offered.
    bool hasAclFlags = false;
    QString companyId;

    // The extension in lower case without dots ("PDF" and ".pdf" both give "pdf").
    QString ext() const;
    // Whether the server can show the file inside the application.
    bool canPreview() const;

    static DocFile fromJson(const QJsonObject& j);
};

} // namespace quorvel
