#pragma once

#include "core/widgets/app_glyph.h"
#include "core/widgets/page_scaffold.h"
#include "features/documents/doc_audit.h"
#include "features/documents/documents_providers.h"

#include <QList>

namespace quorvel {

class AsyncValueWidget;
class ProviderScope;
template <class T> class AsyncValue;

// The audit trail ("Activity") of one library file or folder: who did what, and when.
class DocAuditScreen : public PageScaffold {
    Q_OBJECT
public:
    // One of the ids is set, the other empty.
    DocAuditScreen(ProviderScope& scope, QString fileId, QString folderId, QWidget* parent = nullptr);

    // An action's label and icon, matched in any letter case; an unknown action shows as sent.
    static QString _labelFor(const QString& actionName);
    static AppGlyph _iconFor(const QString& actionName);
    // "Amira Haddad • 5 Mar 2024, 2:30 PM".
    static QString _detail(const DocAudit& entry);

    AsyncValueWidget* content() const { return _body; }
    // Reads the trail again; the list on screen stays until the new one arrives.
    void refresh();

private:
    void _showTrail(const AsyncValue<QList<DocAudit>>& trail);
    QWidget* _list(const QList<DocAudit>& entries);
    QWidget* _tile(const DocAudit& entry, QWidget* parent);

    ProviderScope& _scope;
    DocAuditKey _key;
    AsyncValueWidget* _body;
};

} // namespace quorvel
