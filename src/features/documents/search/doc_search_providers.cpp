/*
 * Builds the search repository over the shared HTTP client and runs one search per query text.
 */
#include "features/documents/search/doc_search_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<DocSearchRepository>> docSearchRepositoryProvider([](Ref& ref) {
    return std::make_shared<DocSearchRepository>(ref.watch(dioProvider));
});

const FutureProvider<DocSearchResponse>::Family<QString>
    docSearchProvider(autoDispose, [](Ref& ref, QString query) -> QCoro::Task<DocSearchResponse> {
        // Holding the pointer here matters because search() uses its repository's members again
        // after suspending.
        const std::shared_ptr<DocSearchRepository> repository = ref.read(docSearchRepositoryProvider);
        co_return co_await repository->search(query);
    });

} // namespace quorvel
