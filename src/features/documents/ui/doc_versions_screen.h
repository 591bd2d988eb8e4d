#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/documents/doc_version.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class BusyLayer;
class DocCenterRepository;
class ProviderScope;

// The version history of one library file: any version can be previewed, an earlier one restored as
// the current document.
class DocVersionsScreen : public PageScaffold {
    Q_OBJECT
public:
    // ext: lower case without dots; folderId: the folder whose listing showed the file, reloaded
    // after a restore.
    DocVersionsScreen(ProviderScope& scope, QString fileId, QString name, QString ext, QString folderId,
                      QWidget* parent = nullptr);

    // "V3" badge, then "Current · Approved · 5 Mar 2024" and "uploader — notes".
    static QString _title(const DocVersion& version);
    static QString _subtitle(const DocVersion& version);

    const std::optional<QList<DocVersion>>& versions() const { return _versions; }
    bool isBusy() const { return _busy; }

    void _preview(const DocVersion& version);
    QCoro::Task<> _restore(DocVersion version);

private:
    QCoro::Task<> _load(bool afterChange);
    void _show();
    QWidget* _row(const DocVersion& version, QWidget* parent);
    void _setBusy(bool busy);

    ProviderScope& _scope;
    QString _fileId;
    QString _name;
    QString _ext;
    QString _folderId;
    std::shared_ptr<DocCenterRepository> _repository;

    std::optional<QList<DocVersion>> _versions;
    std::optional<QString> _error;
    bool _busy = false;

    QVBoxLayout* _bodyLayout;
    QPointer<QWidget> _content;
    BusyLayer* _layer;
};

} // namespace quorvel
