#pragma once

#include "org_server/multipart_part.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace quorvel {

// One HTTP request as the test organisation server received it.
struct RecordedRequest {
    QByteArray method;  // upper case, e.g. "POST"
    QString path;       // percent-decoded path, e.g. "/api/meetings/a b"
    QByteArray rawPath; // the path exactly as sent (still percent-encoded)
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent, in order
    QByteArray body;
    QList<MultipartPart> parts;     // filled when the body is multipart/form-data
    QHash<QString, QString> params; // values of the route's {param} segments, decoded

    // Case-insensitive header lookup; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // Fully decoded query item; empty when absent.
    QString queryValue(const QString& key) const;
    // The token of "Authorization: Bearer <token>", empty when there is none.
    QString bearerToken() const;
    // The body parsed as JSON (null when it is not JSON).
    QJsonValue json() const;
    std::optional<MultipartPart> part(const QString& name) const;
};

} // namespace quorvel
