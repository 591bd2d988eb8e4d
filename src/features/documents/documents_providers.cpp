/*
 * Connects the document library's repository to the shared HTTP client and offers folder listings
 * and audit trails as asynchronous results by key. Both lookups obtain the repository from its
 * provider and await one call on it.
 */
#include "features/documents/documents_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<DocCenterRepository>> docCenterRepositoryProvider([](Ref& ref) {
    return std::make_shared<DocCenterRepository>(ref.watch(dioProvider));
});

const FutureProvider<DocContents>::Family<QString>
    docContentsProvider(autoDispose, [](Ref& ref, QString folderId) -> QCoro::Task<DocContents> {
        // The local shared pointer keeps this repository alive in the coroutine while the request
        // is suspended, even if the provider has since built another.
        const std::shared_ptr<DocCenterRepository> repository = ref.read(docCenterRepositoryProvider);
        co_return co_await repository->contents(folderId);
    });

const FutureProvider<QList<DocAudit>>::Family<DocAuditKey>
    docAuditProvider(autoDispose, [](Ref& ref, DocAuditKey key) -> QCoro::Task<QList<DocAudit>> {
        const std::shared_ptr<DocCenterRepository> repository = ref.read(docCenterRepositoryProvider);
        co_return co_await repository->auditTrail(key.fileId, key.folderId);
    });

} // namespace quorvel
