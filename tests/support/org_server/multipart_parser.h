#pragma once

#include "org_server/multipart_part.h"

#include <QByteArray>
#include <QList>

namespace quorvel {

// Splits a multipart/form-data body. `contentType` is the request's Content-Type header; anything that
// is not multipart, or has no boundary, gives no parts. Parts after a malformed one are dropped.
QList<MultipartPart> parseMultipart(const QByteArray& contentType, const QByteArray& body);

} // namespace quorvel
