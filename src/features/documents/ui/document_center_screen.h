#pragma once

#include "core/state/provider_scope.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/image_picker.h"
#include "core/widgets/page_scaffold.h"
#include "features/documents/doc_contents.h"
#include "features/documents/doc_library_rules.h"
#include "features/documents/ui/doc_library_view.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AsyncValueWidget;
class AppSearchField;
class BusyLayer;
class DocCenterRepository;
class DocLibraryModel;
class DocProgressDialog;
class KitModalSheet;
class ListScreenFrame;
struct ReviewPackParams;
template <class T> class AsyncValue;

// One level of the document library: the folders and files of a folder, or of the library root, with
// a search on the names, the action menus of the rows and the "Add" sheet. Opening a folder pushes
// another library page, so the navigator's back stack is the path through the tree. At the root the
// member sees whose library is shown and may switch the company.
class DocumentCenterScreen : public PageScaffold {
    Q_OBJECT
public:
    // Opens the pack reader on a library file; by default a new page on the navigator.
    using ReaderOpener = std::function<void(QWidget* context, ReviewPackParams params)>;

    // folderId: empty for the library root. title: none shows "Document Center".
    DocumentCenterScreen(ProviderScope& scope, QString folderId = {}, std::optional<QString> title = {},
                         QWidget* parent = nullptr);

    void setReaderOpener(ReaderOpener opener) { _openReader = std::move(opener); }

    const QString& folderId() const { return _folderId; }
    bool isBusy() const { return _busy; }
    DocLibraryModel* model() const { return _model; }
    // The listing's view while the listing has rows to show, else null.
    DocLibraryView* view() const { return _view; }
    AsyncValueWidget* listing() const;
    // What the listing shows when no row is left, while it is shown.
    EmptyState* emptyState() const
    {
        return _emptyHolder && _emptyHolder->isVisible() ? _empty.data() : nullptr;
    }
    // The library header; null below the root or without a company.
    QWidget* header() const { return _header; }
    AppSearchField* search() const { return _search; }

    // Whether the header and the pills are shown, and whether the company may be switched.
    bool companyContextShown() const;
    bool companySwitchOffered() const;

    // The entries of a row's menu, in order.
    QList<DocMenuItem> menuOf(int row) const;
    // Runs a menu entry of a row, as choosing it does.
    void choose(int row, const QString& value);
    // Opens a row, as tapping it does.
    void openRow(int row);
    // Reloads the listing, keeping it shown until the new one arrives (Refresh, F5).
    void refresh();

    void openCompanyPicker();
    KitModalSheet* _openAddSheet();

    // The folder of the file or folder's action, run once confirmed.
    QCoro::Task<> _run(std::function<QCoro::Task<>()> change, QString success);
    QCoro::Task<> _delete(bool folder, QString id, QString name);
    QCoro::Task<> _rename(bool folder, QString id, QString name);
    QCoro::Task<> _moveFile(QString fileId);
    QCoro::Task<> _copyFile(QString fileId);
    QCoro::Task<> _moveFolder(QString folderId);
    QCoro::Task<> _changeStatus(DocFile file);
    QCoro::Task<> _newFolderWithDestination(std::optional<QString> companyId);
    QCoro::Task<std::optional<PickedFile>> _pickFile();
    QCoro::Task<> _upload();
    QCoro::Task<> _newVersion(DocFile file);
    QCoro::Task<> _download(DocFile file);

    void _openPermissions(const QString& scopeKind, const QString& id, const QString& name);
    void _openVersions(const DocFile& file);
    void _openActivity(const QString& fileId, const QString& folderId);

private:
    void _showListing(const AsyncValue<DocContents>& contents);
    QWidget* _buildListing();
    void _syncEmpty();
    void _updateContext();
    QWidget* _buildHeader();
    void _onFileTap(const DocFile& file);
    void _openAnnotator(const DocFile& file);
    void _showMenu(int row, const QPoint& globalPos);
    void _setBusy(bool busy);
    void _push(QWidget* page);
    // Asks for a folder as _pickFolder does and runs `change` with the one chosen.
    using FolderChange = std::function<QCoro::Task<>(QString targetFolderId)>;
    QCoro::Task<> _toChosenFolder(QString title, QString confirmLabel, bool allowRoot,
                                  QString excludeFolderId, FolderChange change, QString success);
    QCoro::Task<std::optional<QString>> _pickFolder(QString title, QString confirmLabel, bool allowRoot,
                                                    QString excludeFolderId);

    ProviderScope& _scope;
    QString _folderId;
    std::shared_ptr<DocCenterRepository> _repository;
    ReaderOpener _openReader;

    bool _busy = false;
    DocLibraryModel* _model;
    ListScreenFrame* _frame;
    AppSearchField* _search;
    QVBoxLayout* _headerHolder;
    QPointer<QWidget> _header;
    QPointer<DocLibraryView> _view;
    QPointer<EmptyState> _empty;
    QPointer<QWidget> _emptyHolder;
    BusyLayer* _layer;
};

} // namespace quorvel
