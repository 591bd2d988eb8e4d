#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/documents/search/doc_search_repository.h"

#include <QString>
#include <memory>

namespace quorvel {

// The document search client over the shared HTTP client, which it follows.
extern const Provider<std::shared_ptr<DocSearchRepository>> docSearchRepositoryProvider;

// The hits of one query text. It lives while a screen shows that query: asking again for the same
// text gives the kept answer without a request.
extern const FutureProvider<DocSearchResponse>::Family<QString> docSearchProvider;

} // namespace quorvel
