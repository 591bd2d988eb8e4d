/*
 * Shows one library folder and carries out the changes made in it. A provider keyed by folder id
 * feeds _showListing(), which fills _model and builds the view; a subfolder opens as another page
 * of the same class. Row taps go through openRow() and menu entries through choose(). Changes
 * other than an upload end in _run(), which locks the page, awaits the server call and invalidates
 * the listing so that it is read again. The coroutines copy what they need before waiting, since
 * the page may be closed meanwhile.
 */
#include "features/documents/ui/document_center_screen.h"

#include "core/errors/user_error_message.h"
#include "core/guide/guide_button.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/open_file.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_badge.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/busy_layer.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/documents/doc_library_model.h"
#include "features/documents/doc_status.h"
#include "features/documents/documents_providers.h"
#include "features/documents/ui/doc_audit_screen.h"
#include "features/documents/ui/doc_download.h"
#include "features/documents/ui/doc_file_picker.h"
#include "features/documents/ui/doc_folder_picker_screen.h"
#include "features/documents/ui/doc_library_view.h"
#include "features/documents/ui/doc_page_parts.h"
#include "features/documents/ui/doc_permissions_screen.h"
#include "features/documents/ui/doc_preview_screen.h"
#include "features/documents/ui/doc_progress_dialog.h"
#include "features/documents/ui/doc_versions_screen.h"
#include "features/organisation/organisation_providers.h"
#include "features/organisation/organisation_routes.h"
#include "features/reviewpack/review_pack_params.h"
#include "router/screen_registry.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace doc_parts;

namespace {

constexpr int kDocumentCenterEmptyTop = 140;

QList<GuideStep> guideSteps()
{
    return {
        GuideStep{.title = L10n::t(u"Document Center"_s),
                  .body =
                      L10n::t(u"Browse the library by folder. Tap a document to open it; Office files are "
                              "converted to PDF for viewing."_s),
                  .targetKey = std::nullopt,
                  .icon = AppIcon::folder},
        GuideStep{.title = L10n::t(u"Add & organise"_s),
                  .body =
                      L10n::t(u"Use + to create a folder or upload files. Move, copy or set permissions from "
                              "a document’s menu — every change is audited."_s),
                  .targetKey = std::nullopt,
                  .icon = AppIcon::add},
    };
}

// The app bar's actions: the page guide, then "Add".
QList<QWidget*> appBarActions()
{
    auto* guide = new GuideButton(&guideSteps);
    guide->setObjectName(u"guideButton"_s);
    auto* add = new KitIconButton;
    // The constructor finds the button by this name to connect it.
    add->setObjectName(u"addButton"_s);
    add->setIcon(AppIcon::icon(AppIcon::add, [] { return KitPalette::current().title; }));
    add->setToolTip(L10n::t(u"Add"_s));
    return {guide, add};
}

// The new folder's id is not used.
QCoro::Task<> createFolder(std::shared_ptr<DocCenterRepository> repository, QString parent, QString name,
                           std::optional<QString> companyId)
{
    // Awaiting the call and dropping its result gives the plain Task<> that _run() expects. The
    // parameters are taken by value, so they live in the coroutine's frame until the request ends.
    co_await repository->createFolder(parent, name, companyId);
}

void showMessage(const QString& text)
{
    rootScaffoldMessengerKey.showMessage(text);
}

void defaultReaderOpener(QWidget* context, ProviderScope& scope, ReviewPackParams params)
{
    screenRegistry().push(context, scope, params);
}

// A sheet's text line with the sheet's side margins (the sheet draws its own drag handle).
QWidget* sheetLine(QWidget* text, QWidget* parent, int top, int bottom)
{
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(Space::xxl, top, Space::xxl, bottom);
    line->addWidget(text, 1);
    return holder;
}

// The title every sheet of the page starts with.
QVBoxLayout* sheetColumn(QWidget* content, const QString& title)
{
    auto* column = new QVBoxLayout(content);
    // No side margins here: the rows reach the sheet's full width, and their own margins of
    // Space::xxl line them up with the heading.
    column->setContentsMargins(0, Space::xs, 0, Space::lg);
    column->setSpacing(0);
    auto* heading = new KitText(
        title, TextStyle::titleSmallBold, [] { return KitPalette::current().title; }, content);
    column->addWidget(sheetLine(heading, content, 0, 8));
    return column;
}

// A tappable sheet row: a tinted icon square, a title and a subtitle.
TapCard* sheetRow(const QString& objectName, AppIcon::Glyph glyph, const QColor& tone, const QString& title,
                  const QString& subtitle, QWidget* parent)
{
    auto* row = new TapCard(TapCard::Look::row, parent);
    row->setObjectName(objectName);
    row->setText(title);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::xxl, Space::md, Space::xxl, Space::md);
    line->setSpacing(Space::lgPlus);
    line->addWidget(new AppIconBadge(glyph, tone, AppIconBadge::kDefaultSize, row), 0, Qt::AlignVCenter);
    line->addWidget(rowTexts(title, subtitle, true), 1);
    return row;
}

} // namespace

// Builds the fixed parts of the page, the header holder, search row, frame and busy layer, and
// leaves the listing itself to the provider. An empty folderId stands for the library root.
DocumentCenterScreen::DocumentCenterScreen(ProviderScope& scope, QString folderId,
                                           std::optional<QString> title, QWidget* parent)
    : PageScaffold(title.value_or(L10n::t(u"Document Center"_s)), new QWidget, appBarActions(), parent)
    , _scope(scope)
    , _folderId(std::move(folderId))
    , _repository(scope.read(docCenterRepositoryProvider))
    , _model(new DocLibraryModel(this))
{
    ReloadKey::install(this, [this] { refresh(); });
    setObjectName(u"documentCenterScreen"_s);
    _openReader = [this](QWidget* context, ReviewPackParams params) {
        defaultReaderOpener(context, _scope, std::move(params));
    };

    // The button was made inside the base's argument list, so it is fetched by name here; the name
    // must match the one in appBarActions().
    connect(findChild<KitIconButton*>(u"addButton"_s), &QAbstractButton::clicked, this,
            [this] { _openAddSheet(); });

    auto* headerHolder = new QWidget;
    _headerHolder = new QVBoxLayout(headerHolder);
    _headerHolder->setContentsMargins(Space::lg, Space::md, Space::lg, 0);

    auto* searchRow = new QWidget;
    auto* searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(0, 0, Space::md, 0);
    searchLine->setSpacing(Space::xs);
    // Filtering happens in the model, without a request. It can empty or refill the list, or
    // change the reason why it is empty, so the empty view is checked after each change.
    _search = new AppSearchField(L10n::t(u"Search this folder"_s), [this](const QString& text) {
        _model->setQuery(text);
        _syncEmpty();
    });
    searchLine->addWidget(_search, 1);
    QPushButton* refreshButton = ListScreenFrame::newRefreshButton(searchRow);
    connect(refreshButton, &QPushButton::clicked, this, &DocumentCenterScreen::refresh);
    searchLine->addWidget(refreshButton, 0, Qt::AlignBottom);

    // The reload invalidates just this folder's entry, so other open folder pages keep their
    // listings.
    _frame = new ListScreenFrame({.tabRows = {headerHolder},
                                  .searchRow = searchRow,
                                  .reload = [this] { _scope.invalidate(docContentsProvider(_folderId)); },
                                  .refreshOnF5 = true});
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ContentWidthLimiter(_frame, ContentWidthLimiter::kPageMaxWidth));
    _layer = new BusyLayer(body());

    // Both the list of companies and the focused one decide the header and the row badges, so a
    // change of either rebuilds them.
    scope.watch(this, myCompaniesProvider, [this](const QList<CompanyBranding>&) { _updateContext(); });
    scope.watch(this, menuBrandCompanyProvider,
                [this](const std::optional<CompanyBranding>&) { _updateContext(); });
    _updateContext();
    // Watched last, because _showListing() needs the frame, the model and the busy layer to exist.
    scope.watch(this, docContentsProvider(_folderId), &DocumentCenterScreen::_showListing);
}

AsyncValueWidget* DocumentCenterScreen::listing() const
{
    return _frame->body();
}

// The header belongs to the library root: a page with a folder id answers false even when there
// are companies.
bool DocumentCenterScreen::companyContextShown() const
{
    return _folderId.isEmpty() && !_scope.read(myCompaniesProvider).isEmpty();
}

// One company leaves nothing to choose between; from two on, the header can be tapped.
bool DocumentCenterScreen::companySwitchOffered() const
{
    return _scope.read(myCompaniesProvider).size() > 1;
}

void DocumentCenterScreen::refresh()
{
    _frame->refresh();
}

// Brings the badges and the header in line with the companies. Called by both company watches and
// once by the constructor, so the page is right even before the first change.
void DocumentCenterScreen::_updateContext()
{
    if (companyContextShown()) {
        const std::optional<CompanyBranding> focused = _scope.read(menuBrandCompanyProvider);
        const QList<CompanyBranding> companies = _scope.read(myCompaniesProvider);
        // The rule holds copies of the present companies. It does not follow later changes by
        // itself; the next call replaces it.
        _model->setBadgeRule([focused, companies](const QString& companyId) {
            return docContextBadge(companyId, focused, companies);
        });
    } else {
        // An empty rule drops the one set earlier, for the case that the last company has gone.
        _model->setBadgeRule({});
    }
    if (_header) {
        // Hidden at once, since deleteLater() leaves it in the layout until the event loop runs
        // and both headers would show for a moment.
        _header->hide();
        _header->deleteLater();
    }
    _header = companyContextShown() ? _buildHeader() : nullptr;
    if (_header)
        _headerHolder->addWidget(_header);
    // The holder has margins of its own, so it is hidden too when there is no header; otherwise an
    // empty strip would remain.
    _headerHolder->parentWidget()->setVisible(_header);
}

// Reads the focused company afresh: with one, the card shows its name and initial; without one, it
// stands for all companies.
QWidget* DocumentCenterScreen::_buildHeader()
{
    const std::optional<CompanyBranding> focused = _scope.read(menuBrandCompanyProvider);
    const bool canSwitch = companySwitchOffered();
    auto* card = new TapCard(TapCard::Look::card);
    card->setObjectName(u"libraryHeader"_s);
    card->setEnabled(canSwitch);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(Space::lgPlus, Space::mdPlus, Space::lgPlus, Space::mdPlus);
    line->setSpacing(Space::lg);
    QWidget* avatar = nullptr;
    QString name;
    QString subtitle;
    if (focused) {
        name = focused->name();
        const QString trimmed = name.trimmed();
        // A name of "  acme" gives the badge "A"; a blank name gives "?", because left(1) would be
        // empty.
        avatar = circleBadge(trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper(),
                             QColor::fromRgb(KitPalette::kAmber), card);
        subtitle = L10n::t(u"Company library · Shared included"_s);
    } else {
        avatar = new AppIconBadge(AppIcon::gridView, KitPalette::current().primary, 40, card);
        avatar->setObjectName(u"allCompaniesAvatar"_s);
        name = L10n::t(u"All companies"_s);
        subtitle = L10n::t(u"Every library you can access"_s);
    }
    card->setText(name);
    line->addWidget(avatar, 0, Qt::AlignVCenter);
    QWidget* texts = rowTexts(name, subtitle, true);
    texts->setObjectName(u"headerTexts"_s);
    line->addWidget(texts, 1);
    if (canSwitch) {
        auto* change = new KitText(
            L10n::t(u"Change"_s), TextStyle::bodySemibold, [] { return KitPalette::current().primary; },
            card);
        change->setObjectName(u"changeCompany"_s);
        line->addWidget(change, 0, Qt::AlignVCenter);
        line->addWidget(new AppIconView(AppIcon::expandMore, IconSize::medium,
                                        [] { return KitPalette::current().primary; }),
                        0, Qt::AlignVCenter);
        connect(card, &QAbstractButton::clicked, this, &DocumentCenterScreen::openCompanyPicker);
    }
    return card;
}

void DocumentCenterScreen::openCompanyPicker()
{
    // The callback may outlive the page, so it holds a weak scope and a copy of the folder id
    // instead of `this`.
    const ProviderScope::Weak scope = _scope.weak();
    const QString folderId = _folderId;
    // A choice reloads this folder's listing; the shared client sends the new company with it.
    screenRegistry().open(this, _scope, CompanySwitcherRoute{.onChosen = [scope, folderId] {
                              scope.invalidate(docContentsProvider(folderId));
                          }});
}

// The builder runs when there are contents to show. It fills the model before the view is built,
// because _buildListing() ends by asking the model whether it is empty.
void DocumentCenterScreen::_showListing(const AsyncValue<DocContents>& contents)
{
    listing()->setValue(contents, [this](const DocContents& value) {
        _model->setContents(value);
        return _buildListing();
    });
    _layer->raise();
}

// Makes a fresh view and empty state for each delivery, while _model stays the same for the life
// of the page. Both widgets share the column, and _syncEmpty() shows one of them.
QWidget* DocumentCenterScreen::_buildListing()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, Space::xs, 0, 0);
    column->setSpacing(0);
    _view = new DocLibraryView(holder);
    _view->setModel(_model);
    // The list is read as the folder it lists.
    _view->setAccessibleName(title());
    // The view shows _model directly, so the index's row is the row number that openRow() and
    // _showMenu() use.
    connect(_view->rowDelegate(), &DocLibraryDelegate::opened, this,
            [this](const QModelIndex& index) { openRow(index.row()); });
    connect(_view->rowDelegate(), &DocLibraryDelegate::menuRequested, this,
            [this](const QModelIndex& index, const QPoint& at) { _showMenu(index.row(), at); });
    column->addWidget(_view, 1);

    // The empty view stands in a scrolling column, 140 pixels down.
    auto* scroll = new KitScrollArea;
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(Space::xxxl, kDocumentCenterEmptyTop, Space::xxxl, Space::xxxl);
    // Starts without a message; _syncEmpty() swaps in one with the right text when the list is
    // empty.
    _empty = new EmptyState(AppIcon::folder, QString(), page);
    _empty->setObjectName(u"libraryEmpty"_s);
    pageColumn->addWidget(_empty, 0, Qt::AlignHCenter | Qt::AlignTop);
    pageColumn->addStretch(1);
    scroll->setContent(page);
    _emptyHolder = scroll;
    column->addWidget(scroll, 1);
    _syncEmpty();
    return holder;
}

// Shows either the list or the empty view, depending on the rows left after the search. Called for
// each new listing and after each change of the search text.
void DocumentCenterScreen::_syncEmpty()
{
    // The search field can be used before the first listing has arrived, when neither widget
    // exists yet.
    if (!_view || !_emptyHolder)
        return;
    const bool empty = _model->rowCount() == 0;
    _view->setVisible(!empty);
    _emptyHolder->setVisible(empty);
    if (empty) {
        // EmptyState keeps its message; a new one replaces it when the reason changes.
        const QString message = _model->query().isEmpty() ? L10n::t(u"This folder is empty."_s)
                                                          : L10n::t(u"Nothing here matches your search."_s);
        if (_empty->message() != message) {
            auto* layout = static_cast<QVBoxLayout*>(_empty->parentWidget()->layout());
            auto* next = new EmptyState(AppIcon::folder, message, _empty->parentWidget());
            next->setObjectName(u"libraryEmpty"_s);
            // The layout hands back the old widget's item: it is ours to delete.
            delete layout->replaceWidget(_empty, next);
            // The old widget lives on until the event loop deletes it; without its name, a lookup
            // of "libraryEmpty" finds the new one.
            _empty->setObjectName(QString());
            _empty->hide();
            _empty->deleteLater();
            _empty = next;
        }
    }
}

QList<DocMenuItem> DocumentCenterScreen::menuOf(int row) const
{
    return _model->isFolder(row) ? docFolderMenu() : docFileMenu(_model->fileAt(row));
}

// Opens the menu at a point on the screen and returns at once; the choice arrives later through
// the actions.
void DocumentCenterScreen::_showMenu(int row, const QPoint& globalPos)
{
    if (_busy)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(_model->isFolder(row) ? u"folderMenu"_s : u"fileMenu"_s);
    // popup() does not wait, so there is no place here to delete the menu; it deletes itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // One line of text per entry, 48 pixels high.
    menu->setStyleSheet(u"QMenu::item { min-height: 48px; max-height: 48px; padding: 0 24px; }"_s);
    // The id is kept instead of the row. If the entry was row 2 and a reload moved it to row 5,
    // choose() is called with 5; if it has gone, nothing happens.
    const QString id = _model->isFolder(row) ? _model->folderAt(row).id : _model->fileAt(row).id;
    for (const DocMenuItem& item : menuOf(row)) {
        QAction* action = menu->addAction(item.label);
        action->setObjectName(item.value);
        const QString value = item.value;
        connect(action, &QAction::triggered, this, [this, id, value] {
            // The listing may have been reloaded while the menu was open: find the row again.
            for (int r = 0; r < _model->rowCount(); ++r) {
                if (_model->data(_model->index(r), DocLibraryModel::IdRole).toString() == id) {
                    choose(r, value);
                    return;
                }
            }
        });
    }
    menu->popup(globalPos);
}

// Carries out a menu entry by its value. Values that do not fit the row's kind are ignored, so
// "copy" on a folder does nothing. The row is checked against the present count, because the
// listing can shrink between the request and this call.
void DocumentCenterScreen::choose(int row, const QString& value)
{
    if (_busy || row < 0 || row >= _model->rowCount())
        return;
    if (_model->isFolder(row)) {
        // Copied out of the model, which a reload may refill while the change is still running.
        const DocFolder folder = _model->folderAt(row);
        if (value == "rename"_L1)
            spawn(_rename(true, folder.id, folder.name));
        else if (value == "move"_L1)
            spawn(_moveFolder(folder.id));
        else if (value == "activity"_L1)
            _openActivity(QString(), folder.id);
        else if (value == "permissions"_L1)
            _openPermissions(u"Folder"_s, folder.id, folder.name);
        else if (value == "delete"_L1)
            spawn(_delete(true, folder.id, folder.name));
        return;
    }
    const DocFile file = _model->fileAt(row);
    if (value == "preview"_L1)
        _push(new DocPreviewScreen(_scope, file.id, file.name, file.ext()));
    else if (value == "download"_L1)
        spawn(_download(file));
    else if (value == "rename"_L1)
        spawn(_rename(false, file.id, file.name));
    else if (value == "move"_L1)
        spawn(_moveFile(file.id));
    else if (value == "copy"_L1)
        spawn(_copyFile(file.id));
    else if (value == "version"_L1)
        spawn(_newVersion(file));
    else if (value == "versions"_L1)
        _openVersions(file);
    else if (value == "status"_L1)
        spawn(_changeStatus(file));
    else if (value == "activity"_L1)
        _openActivity(file.id, QString());
    else if (value == "permissions"_L1)
        _openPermissions(u"File"_s, file.id, file.name);
    else if (value == "delete"_L1)
        spawn(_delete(false, file.id, file.name));
}

// A folder opens as a new page on top of this one, so each level keeps its own search and listing.
void DocumentCenterScreen::openRow(int row)
{
    if (_busy || row < 0 || row >= _model->rowCount())
        return;
    if (_model->isFolder(row)) {
        const DocFolder& folder = _model->folderAt(row);
        _push(new DocumentCenterScreen(_scope, folder.id, folder.name));
        return;
    }
    _onFileTap(_model->fileAt(row));
}

// Takes over the page: the navigator gets it, or it is deleted here when this widget stands in no
// navigator, so the caller need not look after it.
void DocumentCenterScreen::_push(QWidget* page)
{
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(page);
    else
        delete page;
}

void DocumentCenterScreen::_onFileTap(const DocFile& file)
{
    switch (docOpenAction(file.ext())) {
    case DocOpenAction::reader:
        _openAnnotator(file);
        break;
    case DocOpenAction::preview:
        _push(new DocPreviewScreen(_scope, file.id, file.name, file.ext()));
        break;
    case DocOpenAction::download:
        spawn(_download(file));
        break;
    }
}

void DocumentCenterScreen::_openAnnotator(const DocFile& file)
{
    ReviewPackParams params;
    // The library-file pack id: the reader keeps this file's annotations in the library.
    params.meetingId = u"dc:"_s + file.id;
    params.title = file.name;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString id = file.id;
    // Holds the repository and the id but not the page, so the reader can load even if this page
    // has gone.
    params.loader = [repository, id] { return repository->preview(id); };
    const QPointer<DocumentCenterScreen> self(this);
    // Downloading does need the page, so this callback does nothing once it has closed.
    params.onOpenOriginal = [self, file] {
        if (self)
            spawn(self->_download(file));
    };
    params.canAnnotate = true;
    params.linksEnabled = true;
    _openReader(this, std::move(params));
}

// Leaves _busy alone and reloads nothing, since the library is not changed. The file is taken by
// value because the coroutine goes on after the handler that started it has returned.
QCoro::Task<> DocumentCenterScreen::_download(DocFile file)
{
    const QPointer<DocumentCenterScreen> self(this);
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    showMessage(L10n::f(u"Downloading {0}..."_s, {file.name}));
    // The extension is added unless the name already ends with "." and it, as the row's title does.
    const QString saveName = fileNameWithExt(file.name, file.ext());
    const QString url = file.url;
    const QString id = file.id;
    const QString name = file.name;
    std::optional<QString> failure;
    // The refusal has its handler first, because the general one would otherwise take it and
    // report a failed download.
    try {
        co_await downloadAndOpen(repository, url, id, name, saveName, this);
    } catch (const RefusedFileOpenError& refused) {
        // Saved but never run: the member reads why it did not open.
        failure = refused.message();
    } catch (...) {
        if (isCancelledTransfer(std::current_exception()))
            failure = L10n::t(u"Download cancelled"_s);
        else
            failure = L10n::f(u"Download failed: {0}"_s, {userErrorMessage(std::current_exception())});
    }
    if (failure && self)
        showMessage(*failure);
}

void DocumentCenterScreen::_openPermissions(const QString& scopeKind, const QString& id, const QString& name)
{
    _push(new DocPermissionsScreen(_scope, scopeKind, id, name));
}

void DocumentCenterScreen::_openVersions(const DocFile& file)
{
    _push(new DocVersionsScreen(_scope, file.id, file.name, file.ext(), _folderId));
}

// One of the two ids is filled and the other is empty, depending on whether the history of a file
// or of a folder is wanted.
void DocumentCenterScreen::_openActivity(const QString& fileId, const QString& folderId)
{
    _push(new DocAuditScreen(_scope, fileId, folderId));
}

// _busy stops new actions in openRow(), choose(), _showMenu() and _openAddSheet(); the layer
// covers the page and takes the keyboard focus while it is set.
void DocumentCenterScreen::_setBusy(bool busy)
{
    _busy = busy;
    _layer->setVisible(busy);
    if (busy) {
        _layer->raise();
        _layer->setFocus();
    }
}

// Common path of the changes: lock the page, await the call, then invalidate the listing, report
// and unlock. `change` is passed by value, so the function object and its captures stay alive in
// this coroutine until the call has finished.
QCoro::Task<> DocumentCenterScreen::_run(std::function<QCoro::Task<>()> change, QString success)
{
    const QPointer<DocumentCenterScreen> self(this);
    // Taken before the wait because _scope is out of reach once the page is gone; the weak handle
    // can be used afterwards.
    const ProviderScope::Weak scope = _scope.weak();
    const QString folderId = _folderId;
    _setBusy(true);
    std::optional<QString> failure;
    try {
        co_await change();
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // Comes before the page check: the server has made the change, so the cached listing is
    // outdated even if the page has closed. After a failure it is left as it is.
    if (!failure)
        scope.invalidate(docContentsProvider(folderId));
    if (!self)
        co_return;
    showMessage(failure.value_or(success));
    _setBusy(false);
}

QCoro::Task<std::optional<QString>> DocumentCenterScreen::_pickFolder(QString title, QString confirmLabel,
                                                                      bool allowRoot, QString excludeFolderId)
{
    co_return co_await DocFolderPickerScreen::choose(_scope, this, title, confirmLabel, allowRoot,
                                                     excludeFolderId);
}

// `folder` chooses the wording and the server call. The page is locked after the answer, not while
// the question is open.
QCoro::Task<> DocumentCenterScreen::_delete(bool folder, QString id, QString name)
{
    const QPointer<DocumentCenterScreen> self(this);
    const QList<ChoiceDialog::Button> buttons{
        {L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
        {L10n::t(u"Delete"_s), true, ChoiceDialog::Look::destructive, u"confirmDelete"_s}};
    const QString text = folder ? L10n::t(u"The folder and its contents will be removed."_s)
                                : L10n::t(u"This file will be removed."_s);
    auto* dialog = new ChoiceDialog(L10n::f(u"Delete \"{0}\"?"_s, {name}), text, buttons, this);
    dialog->setObjectName(u"deleteDialog"_s);
    const bool confirmed = co_await askChoice(this, dialog);
    // The page can close while the question is open, so even a confirmed delete is dropped then.
    if (!confirmed || !self)
        co_return;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const std::function<QCoro::Task<>()> change = [repository, folder, id] {
        return folder ? repository->deleteFolder(id) : repository->deleteFile(id);
    };
    const QString success = L10n::t(u"Deleted"_s);
    co_await _run(change, success);
}

QCoro::Task<> DocumentCenterScreen::_rename(bool folder, QString id, QString name)
{
    const QPointer<DocumentCenterScreen> self(this);
    PromptTextOptions options;
    options.initial = name;
    const QString title = L10n::t(u"Rename"_s);
    const std::optional<QString> entered = co_await promptText(this, title, options);
    if (!entered || !self)
        co_return;
    const QString next = entered->trimmed();
    // Nothing is sent when the trimmed text is empty or unchanged: for "Minutes", an entry of "
    // Minutes " ends here.
    if (next.isEmpty() || next == name)
        co_return;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const std::function<QCoro::Task<>()> change = [repository, folder, id, next] {
        return folder ? repository->renameFolder(id, next) : repository->renameFile(id, next);
    };
    const QString success = L10n::t(u"Renamed"_s);
    co_await _run(change, success);
}

// Shared by moving and copying: picks the target first, then binds it to `change`, giving the call
// without arguments that _run() takes.
QCoro::Task<> DocumentCenterScreen::_toChosenFolder(QString title, QString confirmLabel, bool allowRoot,
                                                    QString excludeFolderId, FolderChange change,
                                                    QString success)
{
    const QPointer<DocumentCenterScreen> self(this);
    const std::optional<QString> target =
        co_await _pickFolder(title, confirmLabel, allowRoot, excludeFolderId);
    // The optional is tested and not the string, because the library root is a valid target
    // although its id is empty.
    if (!target || !self)
        co_return;
    const QString targetId = *target;
    const std::function<QCoro::Task<>()> run = [change, targetId] { return change(targetId); };
    co_await _run(run, success);
}

// The false passed on keeps the library root out of the choice, in line with uploads, which are
// offered inside folders but not at the root.
QCoro::Task<> DocumentCenterScreen::_moveFile(QString fileId)
{
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString title = L10n::t(u"Move to"_s);
    const QString confirm = L10n::t(u"Move here"_s);
    const QString exclude = QString();
    const FolderChange change = [repository, fileId](QString target) {
        return repository->moveFile(fileId, target);
    };
    const QString success = L10n::t(u"Moved"_s);
    co_await _toChosenFolder(title, confirm, false, exclude, change, success);
}

QCoro::Task<> DocumentCenterScreen::_copyFile(QString fileId)
{
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString title = L10n::t(u"Copy to"_s);
    const QString confirm = L10n::t(u"Copy here"_s);
    const QString exclude = QString();
    const FolderChange change = [repository, fileId](QString target) {
        return repository->copyFile(fileId, target);
    };
    const QString success = L10n::t(u"Copied"_s);
    co_await _toChosenFolder(title, confirm, false, exclude, change, success);
}

QCoro::Task<> DocumentCenterScreen::_moveFolder(QString folderId)
{
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    // The root is a destination; the folder itself is not.
    const QString title = L10n::t(u"Move to"_s);
    const QString confirm = L10n::t(u"Move here"_s);
    const QString exclude = folderId;
    const FolderChange change = [repository, folderId](QString target) {
        return repository->moveFolder(folderId, target);
    };
    const QString success = L10n::t(u"Moved"_s);
    co_await _toChosenFolder(title, confirm, true, exclude, change, success);
}

// Shows the statuses in a sheet and waits until it has closed before sending the request, so the
// page is then locked by _run().
QCoro::Task<> DocumentCenterScreen::_changeStatus(DocFile file)
{
    const QPointer<DocumentCenterScreen> self(this);
    auto* content = new QWidget;
    content->setObjectName(u"statusSheet"_s);
    QVBoxLayout* column = sheetColumn(content, L10n::t(u"Set status"_s));
    QPointer<KitModalSheet> sheet = KitModalSheet::open(this, content);
    // Shared between the row handlers and this coroutine; it stays empty when the sheet is closed
    // without a choice.
    auto chosen = std::make_shared<std::optional<QString>>();
    for (const QString& value : {u"Draft"_s, u"Approved"_s, u"Obsolete"_s}) {
        auto* row = new TapCard(TapCard::Look::row, content);
        row->setObjectName(u"status"_s + value);
        row->setText(docStatusLabel(value));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::lg);
        line->addWidget(rowTexts(docStatusLabel(value), QString()), 1);
        // The comparison ignores case, so a status of "approved" still marks the "Approved" row.
        const bool current = value.compare(file.status, Qt::CaseInsensitive) == 0;
        row->setProperty("current", current);
        if (current)
            line->addWidget(new AppIconView(AppIcon::check, IconSize::action,
                                            [] { return KitPalette::current().primary; }),
                            0, Qt::AlignVCenter);
        // The value itself is kept, not the translated label, because changeStatus() gets it
        // later.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, chosen, value] {
            *chosen = value;
            sheet->dismiss();
        });
        column->addWidget(row);
    }
    co_await signalOrGone(sheet.data(), &KitModalSheet::closed);
    // Without a choice, or once the page has gone, nothing is sent. Picking the status already set
    // is sent like the others.
    if (!*chosen || !self)
        co_return;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString id = file.id;
    const QString status = **chosen;
    const std::function<QCoro::Task<>()> change = [repository, id, status] {
        return repository->changeStatus(id, status);
    };
    const QString success = L10n::f(u"Status: {0}"_s, {docStatusLabel(status)});
    co_await _run(change, success);
}

// Builds the sheet behind "Add" and returns it, or null while the page is busy. The destination
// chips appear at the root when there are companies; inside a folder the sheet offers uploading
// instead and names no company.
KitModalSheet* DocumentCenterScreen::_openAddSheet()
{
    if (_busy)
        return nullptr;
    const bool atRoot = _folderId.isEmpty();
    const QList<CompanyBranding> companies = _scope.read(myCompaniesProvider);
    const std::optional<CompanyBranding> focused = _scope.read(menuBrandCompanyProvider);
    const bool chooseDestination = atRoot && !companies.isEmpty();
    const QString shared = QString::fromLatin1(kSharedCompanyId);
    QList<std::pair<QString, QString>> destinations;
    if (chooseDestination) {
        // A focused company narrows the choice to itself and the shared library; without one, the
        // companies are listed in the order the provider gives them. Two companies and no focus
        // make three chips.
        if (focused)
            destinations.append({focused->companyId, focused->name()});
        else
            for (const CompanyBranding& company : companies)
                destinations.append({company.companyId, company.name()});
        destinations.append({shared, L10n::t(u"Shared with everyone"_s)});
    }
    // Held in shared storage, because the chip and row handlers run after this function has
    // returned and must see the same choice.
    auto selected = std::make_shared<QString>(focused ? focused->companyId : shared);

    auto* content = new QWidget;
    content->setObjectName(u"addSheet"_s);
    QVBoxLayout* column = sheetColumn(content, L10n::t(u"Add to library"_s));
    KitModalSheet* sheet = KitModalSheet::open(this, content);
    const QPointer<DocumentCenterScreen> self(this);

    KitText* info = nullptr;
    QList<QPushButton*> chips;
    // Derives the look of the chips and the info text from *selected alone. The captures are
    // copies, since the chip handlers call it after this function has returned.
    const auto restyle = [selected, destinations, shared](const QList<QPushButton*>& buttons, KitText* line) {
        const KitPalette& palette = KitPalette::current();
        for (QPushButton* chip : buttons) {
            const bool on = chip->property("companyId").toString() == *selected;
            // A click toggles a checkable button, so a second click on the chosen chip would
            // uncheck it; setting the state from *selected puts that right.
            chip->setChecked(on);
            chip->setProperty("selected", on);
            chip->setStyleSheet(
                on ? u"QPushButton { background: %1; color: %2; border: 1px solid %1; border-radius: 16px; "
                     "padding: 6px 14px; }"_s.arg(palette.primary.name(), palette.onPrimary.name())
                   : u"QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                     "border-radius: 16px; padding: 6px 14px; }"_s.arg(palette.title.name(),
                                                                       palette.outline.name()));
            const bool isShared = chip->property("companyId").toString() == shared;
            const QColor tone = on ? palette.onPrimary : palette.muted;
            chip->setIcon(AppIcon::icon(isShared ? AppIcon::group : AppIcon::business, tone));
        }
        // Without destinations there are no chips and no info line, and the call at the end does
        // nothing.
        if (!line)
            return;
        if (*selected == shared) {
            line->setText(L10n::t(u"New folders are shared with every company."_s));
            return;
        }
        QString label = L10n::t(u"Shared with everyone"_s);
        for (const auto& [id, name] : destinations) {
            if (id == *selected)
                label = name;
        }
        line->setText(L10n::f(u"New folders are saved to {0}."_s, {label}));
    };
    if (chooseDestination) {
        auto* saveTo = new KitText(
            L10n::t(u"Save to"_s), TextStyle::labelSemibold, [] { return KitPalette::current().muted; },
            content);
        column->addWidget(sheetLine(saveTo, content, 4, 6));
        auto* chipRow = new QWidget(content);
        chipRow->setObjectName(u"destinationChips"_s);
        auto* chipLine = new QHBoxLayout(chipRow);
        chipLine->setContentsMargins(Space::xxl, 0, Space::xxl, Space::md);
        chipLine->setSpacing(Space::md);
        for (const auto& [id, name] : destinations) {
            auto* chip = new QPushButton(name, chipRow);
            chip->setObjectName(u"destinationChip"_s);
            chip->setCheckable(true);
            chip->setMinimumHeight(0);
            chip->setFixedHeight(Size::chip);
            // Ties the chip to its destination; restyle() and the click handler read the id back
            // from here.
            chip->setProperty("companyId", id);
            chips.append(chip);
            chipLine->addWidget(chip);
        }
        chipLine->addStretch(1);
        column->addWidget(chipRow);
    }
    // Uploading needs a folder, so the row is missing at the root.
    if (!atRoot) {
        TapCard* upload =
            sheetRow(u"uploadRow"_s, AppIcon::addCircle, KitPalette::current().primary,
                     L10n::t(u"Upload files"_s), L10n::t(u"PDF, Word, Excel, PowerPoint"_s), content);
        connect(upload, &QAbstractButton::clicked, sheet, [sheet, self] {
            sheet->dismiss();
            if (self)
                spawn(self->_upload());
        });
        column->addWidget(upload);
    }
    TapCard* folder = sheetRow(
        u"newFolderRow"_s, AppIcon::folder, QColor::fromRgb(KitPalette::kAmber), L10n::t(u"New folder"_s),
        atRoot ? L10n::t(u"Documents are uploaded inside folders"_s) : L10n::t(u"Inside this folder"_s),
        content);
    // The destination is read at the moment of the click, after the chips may have been changed.
    // Inside a folder the company stays unset rather than falling back to the shared id.
    connect(folder, &QAbstractButton::clicked, sheet, [sheet, self, selected, chooseDestination] {
        const std::optional<QString> company =
            chooseDestination ? std::optional<QString>(*selected) : std::optional<QString>();
        sheet->dismiss();
        if (self)
            spawn(self->_newFolderWithDestination(company));
    });
    column->addWidget(folder);
    if (chooseDestination) {
        auto* infoRow = new QWidget(content);
        auto* infoLine = new QHBoxLayout(infoRow);
        infoLine->setContentsMargins(Space::xxl, Space::md, Space::xxl, 0);
        infoLine->setSpacing(Space::md);
        infoLine->addWidget(
            new AppIconView(AppIcon::info, IconSize::small, [] { return KitPalette::current().muted; }), 0,
            Qt::AlignTop);
        info = new KitText(
            QString(), TextStyle::label, [] { return KitPalette::current().muted; }, infoRow);
        info->setObjectName(u"destinationInfo"_s);
        infoLine->addWidget(info, 1);
        column->addWidget(infoRow);
    }
    // Connected after the info line exists, because each handler copies the chip list and the
    // `info` pointer as they are now; earlier, it would keep a null pointer and an incomplete
    // list.
    for (QPushButton* chip : chips) {
        connect(chip, &QPushButton::clicked, content, [selected, chip, chips, info, restyle] {
            *selected = chip->property("companyId").toString();
            restyle(chips, info);
        });
    }
    restyle(chips, info);
    return sheet;
}

// companyId is set when a destination was offered at the root and unset otherwise. A cancelled
// prompt or a blank name ends without a request.
QCoro::Task<> DocumentCenterScreen::_newFolderWithDestination(std::optional<QString> companyId)
{
    const QPointer<DocumentCenterScreen> self(this);
    const QString title = L10n::t(u"New folder"_s);
    PromptTextOptions options;
    const std::optional<QString> entered = co_await promptText(this, title, options);
    if (!entered || !self)
        co_return;
    const QString name = entered->trimmed();
    if (name.isEmpty())
        co_return;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString parent = _folderId;
    const std::function<QCoro::Task<>()> change = [repository, parent, name, companyId] {
        return createFolder(repository, parent, name, companyId);
    };
    const QString success = L10n::t(u"Folder created"_s);
    co_await _run(change, success);
}

namespace {
// The picked file is sent from disk: it must be there, readable and not empty.
bool isReadableFile(const PickedFile& picked)
{
    // Opened to prove that it can be read; the QFile closes it again on return. A file of 0 bytes
    // is refused.
    QFile file(picked.path);
    return !picked.path.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() > 0;
}
} // namespace

// Gives back a file that could be opened, or nothing after a cancel, a picker error or an
// unreadable file. The messages are shown here, so callers simply stop.
QCoro::Task<std::optional<PickedFile>> DocumentCenterScreen::_pickFile()
{
    const QPointer<DocumentCenterScreen> self(this);
    const std::shared_ptr<DocFilePicker> picker = _scope.read(docFilePickerProvider);
    const QStringList extensions = docUploadExtensions();
    std::optional<PickedFile> picked;
    try {
        picked = co_await picker->pickDocument(this, extensions);
    } catch (...) {
        if (self)
            showMessage(L10n::f(u"File picker error: {0}"_s, {userErrorMessage(std::current_exception())}));
        co_return std::nullopt;
    }
    if (!picked)
        co_return std::nullopt;
    if (!isReadableFile(*picked)) {
        if (self)
            showMessage(L10n::t(u"Could not read the file."_s));
        co_return std::nullopt;
    }
    co_return picked;
}

// Does not use _run(), because the transfer has its own dialog with progress and cancel instead of
// the busy layer. After the file is picked it works on local copies, so the upload goes on to its
// end even if the page is closed.
QCoro::Task<> DocumentCenterScreen::_upload()
{
    const QPointer<DocumentCenterScreen> self(this);
    const std::optional<PickedFile> picked = co_await _pickFile();
    if (!picked || !self)
        co_return;
    // Checked again by name, in case the picker returns a type outside the list it was given.
    const QString ext = docUploadExtension(picked->name);
    if (!docUploadExtensions().contains(ext)) {
        showMessage(L10n::t(u"Only PDF and Office files (Word, Excel, PowerPoint, CSV) can be uploaded."_s));
        co_return;
    }
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const ProviderScope::Weak scope = _scope.weak();
    const QString folderId = _folderId;
    const QString name = picked->name;
    const QString path = picked->path;
    // The dialog's parent is the window, not this page, so it can outlive the page; the QPointer
    // covers the case that the window itself goes.
    QPointer<DocProgressDialog> dialog = new DocProgressDialog(L10n::t(u"Uploading…"_s), this);
    const DocTransfer transfer = transferShownIn(dialog);
    dialog->open();
    std::optional<QString> failure;
    try {
        const QList<DocFile> files = co_await repository->upload(folderId, name, path, transfer);
        // Invalidated as soon as the upload is done, so the new file can show up while the
        // conversion is still going on.
        scope.invalidate(docContentsProvider(folderId));
        // The upload has already succeeded here, so a failed conversion is swallowed by the inner
        // catch and does not turn the result into an error.
        if (ext != "pdf"_L1 && !files.isEmpty()) {
            if (dialog) {
                // The bytes are on the server, so there is no transfer left to cancel.
                dialog->setCancellable(false);
                dialog->setPhase(L10n::t(u"Converting to PDF…"_s));
            }
            // The server makes the PDF on the first preview; only the wait matters, not the bytes.
            try {
                const QString firstId = files.first().id;
                co_await repository->preview(firstId);
            } catch (...) {
            }
        }
    } catch (...) {
        if (isCancelledTransfer(std::current_exception())) {
            failure = L10n::t(u"Upload cancelled"_s);
            // The server may have kept an upload whose last bytes had already gone.
            scope.invalidate(docContentsProvider(folderId));
        } else {
            failure = userErrorMessage(std::current_exception());
        }
    }
    // Closed once, whether or not the page is still shown: the dialog would otherwise stay over the
    // window with nothing left to close it.
    if (dialog) {
        // done() is needed, since the dialog's reject() is overridden to do nothing.
        dialog->done(QDialog::Accepted);
        dialog->deleteLater();
    }
    // Goes through the root messenger and uses locals, so it also appears after the page has
    // closed.
    showMessage(failure.value_or(L10n::f(u"Uploaded {0}"_s, {name})));
}

// Sends the picked name and path to the server under the id of the existing file. It runs through
// _run(), so the busy layer shows instead of the progress dialog.
QCoro::Task<> DocumentCenterScreen::_newVersion(DocFile file)
{
    const QPointer<DocumentCenterScreen> self(this);
    const std::optional<PickedFile> picked = co_await _pickFile();
    if (!picked || !self)
        co_return;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString id = file.id;
    const QString name = picked->name;
    const QString path = picked->path;
    const std::function<QCoro::Task<>()> change = [repository, id, name, path] {
        return repository->replaceVersion(id, name, path);
    };
    const QString success = L10n::t(u"New version uploaded"_s);
    co_await _run(change, success);
}

} // namespace quorvel
