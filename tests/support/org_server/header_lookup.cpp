/*
 * Linear, case-insensitive search through a header list that returns the first matching value, or
 * nullopt when none matches.
 */
#include "org_server/header_lookup.h"

namespace quorvel {

std::optional<QByteArray> findHeader(const HeaderList& headers, QByteArrayView name)
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace quorvel
