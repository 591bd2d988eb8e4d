#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A box on a page of a meeting document in which one person signs. Two coordinate systems describe it:
// PDF points of the document's A4 page (origin bottom-left) and fractions of the assembled pack's page
// (origin top-left, valid when packPageNumber, nw and nh are above 0).
struct SignaturePlaceholder {
    QString id;
    QString mediaId;
    int pageNumber = 0;
    double xPt = 0;
    double yPt = 0;
    double widthPt = 0;
    double heightPt = 0;
    QString assignedUserName;
    QString assignedUserEmail;
    QString title;
    QString status = QStringLiteral("Pending");
    QString declineReason;
    QString signatureImageBase64;
    int packPageNumber = 0;
    double nx = 0;
    double ny = 0;
    double nw = 0;
    double nh = 0;

    // Never fails.
    static SignaturePlaceholder fromJson(const QJsonObject& j);

    // Status words compared without regard to case.
    bool isPending() const;
    bool isSigned() const;
    bool isDeclined() const;
};

} // namespace quorvel
