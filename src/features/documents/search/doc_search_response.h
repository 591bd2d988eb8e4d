#pragma once

#include "features/documents/search/doc_search_hit.h"

#include <QJsonObject>
#include <QList>

namespace quorvel {

// The server's answer to one document search.
struct DocSearchResponse {
    // The server's total number of matches (for the diagnostics log only).
    qint64 count = 0;
    // The server sent only its top hits.
    bool truncated = false;
    QList<DocSearchHit> items;

    // Nothing found, nothing asked.
    static const DocSearchResponse& empty();
    static DocSearchResponse fromJson(const QJsonObject& j);
};

} // namespace quorvel
