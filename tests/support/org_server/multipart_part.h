#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace quorvel {

// One part of a multipart/form-data body as the client sent it.
struct MultipartPart {
    QString name;     // the form field name from Content-Disposition
    QString fileName; // empty for plain fields
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent
    QByteArray body;

    // Case-insensitive header lookup; empty when absent.
    QByteArray header(QByteArrayView name) const;
};

} // namespace quorvel
