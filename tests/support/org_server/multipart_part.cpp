/*
 * Turns the optional result of findHeader into plain bytes, so an absent header and an empty one
 * look alike.
 */
#include "org_server/multipart_part.h"

#include "org_server/header_lookup.h"

namespace quorvel {

QByteArray MultipartPart::header(QByteArrayView name) const
{
    return findHeader(headers, name).value_or(QByteArray());
}

} // namespace quorvel
