/*
 * Lists a file's versions and restores an earlier one. _load() fills _versions or _error, and
 * _show() rebuilds the content from them, at the start and again after a restore. _restore() asks
 * first, then holds the page busy while the server works and the list is reloaded. The busy layer
 * lies over the content outside the layout, so it has to be raised after the content is replaced.
 * The coroutines check a QPointer to the page after each wait before they touch members.
 */
#include "features/documents/ui/doc_versions_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/busy_layer.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/page_navigator.h"
#include "features/documents/doc_status.h"
#include "features/documents/documents_providers.h"
#include "features/documents/ui/doc_page_parts.h"
#include "features/documents/ui/doc_preview_screen.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace doc_parts;

DocVersionsScreen::DocVersionsScreen(ProviderScope& scope, QString fileId, QString name, QString ext,
                                     QString folderId, QWidget* parent)
    : PageScaffold(L10n::f(u"Versions · {0}"_s, {name}), new QWidget, {}, parent)
    , _scope(scope)
    , _fileId(std::move(fileId))
    , _name(std::move(name))
    , _ext(std::move(ext))
    , _folderId(std::move(folderId))
    , _repository(scope.read(docCenterRepositoryProvider))
{
    setObjectName(u"docVersionsScreen"_s);
    _bodyLayout = new QVBoxLayout(body());
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Must exist before _show(), which raises it.
    _layer = new BusyLayer(body());
    _show();
    spawn(_load(false));
}

// Leaves out the parts that do not apply: an earlier version without a valid upload date shows
// just its status label.
QString DocVersionsScreen::_title(const DocVersion& version)
{
    QStringList parts;
    if (version.isCurrent)
        parts.append(L10n::t(u"Current"_s));
    parts.append(docStatusLabel(version.status));
    if (version.uploadedOn.isValid())
        parts.append(englishDate(version.uploadedOn, u"d MMM yyyy"_s));
    return ComposedText::join(parts, u" · "_s);
}

QString DocVersionsScreen::_subtitle(const DocVersion& version)
{
    QStringList parts;
    // Empty parts are skipped before joining, so a version without notes shows the uploader with
    // no trailing dash.
    for (const QString& part : {version.uploader, version.versionNotes}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u" — "_s);
}

// afterChange is true for the reload that follows a restore. If that fails while a list is held,
// the list stays and _show() is not run; a failed first load or retry turns into the error view.
QCoro::Task<> DocVersionsScreen::_load(bool afterChange)
{
    const QPointer<DocVersionsScreen> self(this);
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString id = _fileId;
    std::optional<QList<DocVersion>> versions;
    QString failure;
    try {
        versions = co_await repository->versions(id);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (versions) {
        _versions = std::move(versions);
        // _show() tests _error first, so an old error would hide the new list.
        _error.reset();
    } else if (afterChange && _versions) {
        // The change itself went through: the list stays, the failed reload is only reported.
        rootScaffoldMessengerKey.showMessage(failure);
        co_return;
    } else {
        _error = failure;
    }
    _show();
}

void DocVersionsScreen::_show()
{
    // Deferred, because the retry handler below may run from a widget inside this content.
    if (_content)
        _content->deleteLater();
    QWidget* next = nullptr;
    if (_error) {
        next = errorWithRetry(*_error, this, [this] {
            _error.reset();
            // Clearing both makes _show() fall through to the spinner until the new load answers.
            _versions.reset();
            _show();
            spawn(_load(false));
        });
    } else if (!_versions) {
        next = centredSpinner();
    } else if (_versions->isEmpty()) {
        next = centredText(L10n::t(u"No version history."_s), u"versionsEmpty"_s);
    } else {
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (qsizetype i = 0; i < _versions->size(); ++i) {
            if (i > 0)
                column->addWidget(divider());
            column->addWidget(_row(_versions->at(i), list));
        }
        column->addStretch(1);
        auto* scroll = new KitScrollArea;
        scroll->setObjectName(u"versionsList"_s);
        scroll->setContent(list);
        next = scroll;
    }
    _content = next;
    _bodyLayout->addWidget(next);
    _layer->raise();
}

QWidget* DocVersionsScreen::_row(const DocVersion& version, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(u"versionRow"_s);
    row->setProperty("versionId", version.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::xl, Space::mdPlus, Space::md, Space::mdPlus);
    line->setSpacing(Space::lg);
    const QColor tone = version.isCurrent ? QColor::fromRgb(KitPalette::kGreen) : KitPalette::current().muted;
    QWidget* badge = circleBadge(L10n::f(u"V{0}"_s, {version.versionNumber}), tone, row);
    badge->setProperty("current", version.isCurrent);
    line->addWidget(badge, 0, Qt::AlignVCenter);
    line->addWidget(rowTexts(_title(version), _subtitle(version)), 1);

    QToolButton* more = menuButton(L10n::t(u"More"_s), row);
    more->setObjectName(u"versionMenu"_s);
    QAction* preview = more->menu()->addAction(L10n::t(u"Preview"_s));
    preview->setObjectName(u"previewVersion"_s);
    // The version is captured by value: the parameter refers to an element of _versions, which a
    // reload replaces.
    connect(preview, &QAction::triggered, this, [this, version] { _preview(version); });
    if (!version.isCurrent) {
        QAction* restore = more->menu()->addAction(L10n::t(u"Restore"_s));
        restore->setObjectName(u"restoreVersion"_s);
        connect(restore, &QAction::triggered, this, [this, version] { spawn(_restore(version)); });
    }
    line->addWidget(more, 0, Qt::AlignVCenter);
    return row;
}

void DocVersionsScreen::_preview(const DocVersion& version)
{
    if (_busy)
        return;
    // The version's own id is previewed; the title and the saved name stay the file's.
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(new DocPreviewScreen(_scope, version.id, _name, _ext));
}

// Besides covering the page, the layer takes the keyboard focus, so that keys no longer go to the
// control that was focused beneath it.
void DocVersionsScreen::_setBusy(bool busy)
{
    _busy = busy;
    _layer->setVisible(busy);
    if (busy) {
        _layer->raise();
        _layer->setFocus();
    }
}

// Takes the version by value, since the coroutine goes on after the menu handler that started it
// has returned. Closing the page during the request does not undo the restore: the folder's
// listing is invalidated all the same, and just the message and the reload of this page are left
// out.
QCoro::Task<> DocVersionsScreen::_restore(DocVersion version)
{
    if (_busy)
        co_return;
    const QPointer<DocVersionsScreen> self(this);
    const QList<ChoiceDialog::Button> buttons{
        {L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
        {L10n::t(u"Restore"_s), true, ChoiceDialog::Look::filled, u"confirmRestore"_s}};
    auto* dialog = new ChoiceDialog(
        L10n::t(u"Restore this version?"_s),
        L10n::f(u"Version {0} becomes the current document. The present version is archived."_s,
                {version.versionNumber}),
        buttons, this);
    dialog->setObjectName(u"restoreDialog"_s);
    const bool confirmed = co_await askChoice(this, dialog);
    if (!confirmed || !self)
        co_return;

    ProviderScope* scope = &_scope;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString folderId = _folderId;
    _setBusy(true);
    std::optional<QString> failure;
    try {
        co_await repository->restoreVersion(version.id);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    if (!failure) {
        // The library's listing of the folder shows the restored version.
        scope->invalidate(docContentsProvider(folderId));
        if (self) {
            rootScaffoldMessengerKey.showMessage(L10n::t(u"Version restored"_s));
            // _busy stays set during the reload, so the menus of the outdated list cannot start
            // another restore or preview.
            co_await _load(true);
        }
    } else if (self) {
        rootScaffoldMessengerKey.showMessage(*failure);
    }
    // Checked again because the reload was another wait.
    if (self)
        _setBusy(false);
}

} // namespace quorvel
