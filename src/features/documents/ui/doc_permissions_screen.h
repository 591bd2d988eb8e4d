#pragma once

#include "core/widgets/app_glyph.h"
#include "core/widgets/page_scaffold.h"
#include "features/documents/active_user.h"
#include "features/documents/doc_acl.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class BusyLayer;
class DocCenterRepository;
class ProviderScope;

// Who has explicit access to one library file or folder: a manager grants access to a further user,
// changes a user's level or revokes a grant.
class DocPermissionsScreen : public PageScaffold {
    Q_OBJECT
public:
    // scopeKind: "File" or "Folder".
    DocPermissionsScreen(ProviderScope& scope, QString scopeKind, QString scopeId, QString itemName,
                         QWidget* parent = nullptr);

    // The levels offered, in order. Levels compare exactly; any other text reads as viewing.
    static const QStringList& levels();
    static QString _levelSubtitle(const QString& level);
    static QString _levelLabel(const QString& level);
    static QString _levelHint(const QString& level);
    static AppGlyph _levelIcon(const QString& level);

    // The directory's label for a user, else the id itself.
    QString _name(const QString& principalId) const;

    const std::optional<QList<DocAcl>>& grants() const { return _grants; }
    const QList<ActiveUser>& directory() const { return _directory; }
    bool isBusy() const { return _busy; }
    QPushButton* addButton() const { return _addButton; }

    QCoro::Task<> _grant();
    QCoro::Task<> _changeLevel(DocAcl grant, QString level);
    QCoro::Task<> _revoke(DocAcl grant);
    // Sheets; nothing when dismissed.
    QCoro::Task<std::optional<ActiveUser>> _pickUser(QList<ActiveUser> candidates);
    QCoro::Task<std::optional<QString>> _pickLevel();

private:
    QCoro::Task<> _load(bool afterChange);
    QCoro::Task<> _run(std::function<QCoro::Task<>()> change, QString successText);
    void _show();
    QWidget* _row(const DocAcl& grant, QWidget* parent);
    void _setBusy(bool busy);

    ProviderScope& _scope;
    QString _kind;
    QString _id;
    std::shared_ptr<DocCenterRepository> _repository;

    std::optional<QList<DocAcl>> _grants;
    QList<ActiveUser> _directory;
    std::optional<QString> _loadError;
    std::optional<QString> _directoryError;
    bool _busy = false;

    QVBoxLayout* _bodyLayout;
    QPointer<QWidget> _content;
    QPushButton* _addButton;
    BusyLayer* _layer;
};

} // namespace quorvel
