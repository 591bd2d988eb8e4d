#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/documents/doc_center_repository.h"

#include <QList>
#include <QString>
#include <memory>

namespace quorvel {

// The document library's client over the shared HTTP client, which it follows: after a change of
// organisation no request goes to the previous server.
extern const Provider<std::shared_ptr<DocCenterRepository>> docCenterRepositoryProvider;

// One level of the library per folder id; the empty id is the root.
extern const FutureProvider<DocContents>::Family<QString> docContentsProvider;

// Whose audit trail: a file's or a folder's (the other id is empty).
struct DocAuditKey {
    QString fileId;
    QString folderId;
    bool operator==(const DocAuditKey&) const = default;
};
extern const FutureProvider<QList<DocAudit>>::Family<DocAuditKey> docAuditProvider;

} // namespace quorvel
