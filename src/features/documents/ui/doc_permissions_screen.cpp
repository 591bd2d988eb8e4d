/*
 * Shows the explicit grants of one file or folder and lets the user add, change and revoke them.
 * The page is drawn from its state: _load fills the grants and the user directory, or records an
 * error, and _show rebuilds the content from whatever is set. The three actions gather their input
 * first and then hand a repository call to _run, which locks the page, reports the outcome and
 * reloads the list after a success. The coroutines can outlast the page, so they copy what they
 * need before a wait and test a QPointer to the page before touching members again.
 */
#include "features/documents/ui/doc_permissions_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/busy_layer.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/documents/documents_providers.h"
#include "features/documents/ui/doc_page_parts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace doc_parts;

namespace {

// Raw level values, as compared with a grant's permissionLevel and sent to the repository. They
// must stay untranslated; the wording shown to the user comes from _levelLabel, _levelSubtitle and
// _levelHint.
const QString kView = u"View"_s;
const QString kEdit = u"Edit"_s;
const QString kDelete = u"Delete"_s;

// One tappable row of a sheet: an icon, a title, an optional subtitle and an optional trailing check.
QAbstractButton* sheetRow(AppIcon::Glyph glyph, const QString& title, const QString& subtitle, bool checked,
                          QWidget* parent)
{
    // Stays null for an unchecked row, and tapRow then leaves out the trailing part.
    QWidget* check = nullptr;
    if (checked) {
        check =
            new AppIconView(AppIcon::check, IconSize::action, [] { return KitPalette::current().primary; });
        check->setObjectName(u"checkMark"_s);
    }
    return tapRow(mutedGlyph(glyph, 22), title, subtitle, check, parent);
}

// A sheet with a bold heading and rows; gives the index of the tapped row, nothing when dismissed.
QCoro::Task<std::optional<int>> pickInSheet(QWidget* context, QString heading, QString objectName,
                                            std::function<QList<QAbstractButton*>(QWidget*)> rows)
{
    // The rows callback builds its buttons under the list widget and returns them in display
    // order. A button's position in that list is the result of the sheet, so callers must build
    // rows in the same order as the data they look the index up in.
    auto* content = new QWidget;
    content->setObjectName(objectName);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::md, 0, Space::xl);
    column->setSpacing(0);
    auto* title = new KitText(heading, TextStyle::subtitleBold, [] { return KitPalette::current().title; });
    title->setHeading(true);
    title->setContentsMargins(Space::xl, Space::md, Space::xl, Space::md);
    column->addWidget(title);
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    // Shared between the click handlers and this coroutine, so the choice does not depend on the
    // sheet still existing when it is read. It stays empty unless a row is tapped.
    auto chosen = std::make_shared<std::optional<int>>();
    const QList<QAbstractButton*> buttons = rows(list);
    KitModalSheet* sheet = nullptr;
    auto* scroll = new KitScrollArea;
    for (int i = 0; i < buttons.size(); ++i)
        listColumn->addWidget(buttons[i]);
    listColumn->addStretch(1);
    scroll->setContent(list);
    column->addWidget(scroll, 1);
    // The sheet has to exist before the rows are connected, as the handlers capture it and use it
    // as their context object.
    sheet = KitModalSheet::open(context, content);
    for (int i = 0; i < buttons.size(); ++i) {
        // The index is captured by value: a tap on the third row stores 2. It is stored before
        // dismiss() so that it is in place when the closed signal resumes the coroutine.
        QObject::connect(buttons[i], &QAbstractButton::clicked, sheet, [sheet, chosen, i] {
            *chosen = i;
            sheet->dismiss();
        });
    }
    co_await signalOrGone(sheet, &KitModalSheet::closed);
    co_return *chosen;
}

} // namespace

// The layout, the add button and the busy layer are created before the first _show, which uses all
// three without checking them. That call puts up the spinner, and the load then runs in the
// background.
DocPermissionsScreen::DocPermissionsScreen(ProviderScope& scope, QString scopeKind, QString scopeId,
                                           QString itemName, QWidget* parent)
    : PageScaffold(L10n::f(u"Access · {0}"_s, {itemName}), new QWidget, {}, parent)
    , _scope(scope)
    , _kind(std::move(scopeKind))
    , _id(std::move(scopeId))
    , _repository(scope.read(docCenterRepositoryProvider))
{
    setObjectName(u"docPermissionsScreen"_s);
    _bodyLayout = new QVBoxLayout(body());
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    _bodyLayout->setSpacing(0);
    _addButton = KitButton::filled(L10n::t(u"Add person"_s), body(), AppIcon::person);
    _addButton->setObjectName(u"addPerson"_s);
    connect(_addButton, &QPushButton::clicked, this, [this] { spawn(_grant()); });
    _bodyLayout->addStretch(1);
    _bodyLayout->addWidget(_addButton, 0, Qt::AlignRight | Qt::AlignBottom);
    _bodyLayout->setContentsMargins(0, 0, Space::xl, Space::xl);
    _layer = new BusyLayer(body());
    _show();
    spawn(_load(false));
}

// The order matters beyond display: _pickLevel turns the tapped row's index back into a level
// through this list, so index 1 gives "Edit".
const QStringList& DocPermissionsScreen::levels()
{
    static const QStringList all{kView, kEdit, kDelete};
    return all;
}

// The comparison is case-sensitive, so a stored "edit" does not match kEdit and is described as
// "Can view".
QString DocPermissionsScreen::_levelSubtitle(const QString& level)
{
    if (level == kEdit)
        return L10n::t(u"Can edit"_s);
    if (level == kDelete)
        return L10n::t(u"Can delete"_s);
    return L10n::t(u"Can view"_s);
}

QString DocPermissionsScreen::_levelLabel(const QString& level)
{
    if (level == kEdit)
        return L10n::t(u"Edit"_s);
    if (level == kDelete)
        return L10n::t(u"Delete"_s);
    return L10n::t(u"View only"_s);
}

QString DocPermissionsScreen::_levelHint(const QString& level)
{
    if (level == kEdit)
        return L10n::t(u"View, plus rename, new versions and status"_s);
    if (level == kDelete)
        return L10n::t(u"Edit, plus delete the file"_s);
    return L10n::t(u"Open, read and download only"_s);
}

AppIcon::Glyph DocPermissionsScreen::_levelIcon(const QString& level)
{
    if (level == kEdit)
        return AppIcon::edit;
    if (level == kDelete)
        return AppIcon::deleteOutline;
    return AppIcon::visibility;
}

// While the directory is empty or lacks the user, rows show the raw id. This is what keeps the
// list usable after the directory request has failed.
QString DocPermissionsScreen::_name(const QString& principalId) const
{
    for (const ActiveUser& user : _directory) {
        if (user.id == principalId)
            return user.label();
    }
    return principalId;
}

// Reads the grants first and then, if needed, the user directory. A failed grants request ends the
// load, while a failed directory request still shows the list. Set afterChange when the list on
// screen should survive a failed reload.
QCoro::Task<> DocPermissionsScreen::_load(bool afterChange)
{
    const QPointer<DocPermissionsScreen> self(this);
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString kind = _kind;
    const QString id = _id;
    // The optional separates a failed request from a successful one that returned no grants; the
    // latter is a valid state with its own text.
    std::optional<QList<DocAcl>> grants;
    QString failure;
    try {
        grants = co_await repository->permissions(kind, id);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // The page may have been closed during the wait, and from here on members are used.
    if (!self)
        co_return;
    if (!grants) {
        if (afterChange && _grants) {
            // The change went through; the list stays and the failed reload is only reported.
            rootScaffoldMessengerKey.showMessage(failure);
        } else {
            _loadError = failure;
            _show();
        }
        co_return;
    }
    QList<ActiveUser> directory = _directory;
    std::optional<QString> directoryError;
    // A directory that has been read is kept, so the reload after a change normally costs one
    // request. An empty one is asked for again on each load.
    if (directory.isEmpty()) {
        try {
            directory = co_await repository->activeUsers();
        } catch (...) {
            directoryError = userErrorMessage(std::current_exception());
        }
    }
    if (!self)
        co_return;
    // State is replaced after both requests have finished, so the list appears once, with names
    // already resolved. When the directory was already known, directoryError is empty and an older
    // error is cleared.
    _grants = std::move(grants);
    _directory = std::move(directory);
    _directoryError = directoryError;
    _loadError.reset();
    _show();
}

// Replaces the whole content. A load error comes first, then the spinner while there are no
// grants, then the list, so callers choose the view by setting or resetting those members
// beforehand.
void DocPermissionsScreen::_show()
{
    // Deletion is deferred because this can run from a click on the Retry button, which sits
    // inside the old content; deleting it at once would destroy the button while its signal is
    // still being delivered.
    if (_content)
        _content->deleteLater();
    QWidget* next = nullptr;
    if (_loadError) {
        // Both members are reset so that the spinner shows again: with _loadError still set, the
        // error would simply be rebuilt.
        next = errorWithRetry(*_loadError, this, [this] {
            _loadError.reset();
            _grants.reset();
            _show();
            spawn(_load(false));
        });
    } else if (!_grants) {
        next = centredSpinner();
    } else {
        next = new QWidget;
        auto* column = new QVBoxLayout(next);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The directory error is a notice above the list, not a replacement for it, since the
        // grants themselves were read.
        if (_directoryError) {
            auto* banner = new QWidget(next);
            banner->setObjectName(u"usersBanner"_s);
            banner->setAutoFillBackground(true);
            QPalette tint = banner->palette();
            tint.setColor(QPalette::Window, KitPalette::tint(QColor::fromRgb(KitPalette::kAmber), 0.15));
            banner->setPalette(tint);
            auto* line = new QHBoxLayout(banner);
            line->setContentsMargins(Space::xl, Space::mdPlus, Space::xl, Space::mdPlus);
            line->setSpacing(Space::mdPlus);
            line->addWidget(
                new AppIconView(AppIcon::info, IconSize::action, KitPalette::currentMuted, banner), 0,
                Qt::AlignTop);
            auto* text = new KitText(
                L10n::f(u"Couldn’t load the user directory: {0}"_s, {*_directoryError}), TextStyle::label,
                [] { return KitPalette::current().title; }, banner);
            text->setObjectName(u"usersBannerText"_s);
            line->addWidget(text, 1);
            column->addWidget(banner);
        }
        // An empty list here means the grants were loaded and there are none; a list not yet
        // loaded was handled by the spinner branch.
        if (_grants->isEmpty()) {
            column->addWidget(centredText(L10n::t(u"No explicit grants. Access follows the parent folder."_s),
                                          u"grantsEmpty"_s),
                              1);
        } else {
            auto* list = new QWidget;
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            for (qsizetype i = 0; i < _grants->size(); ++i) {
                // Dividers go between rows only: three grants get two.
                if (i > 0)
                    rows->addWidget(divider());
                rows->addWidget(_row(_grants->at(i), list));
            }
            // Takes up the spare height so that a few rows stay together at the top.
            rows->addStretch(1);
            auto* scroll = new KitScrollArea;
            scroll->setObjectName(u"grantsList"_s);
            scroll->setContent(list);
            column->addWidget(scroll, 1);
        }
    }
    _content = next;
    _bodyLayout->insertWidget(0, next, 1);
    // The button is offered once the grants are known, because _grant uses them to leave out
    // people who already have access.
    _addButton->setVisible(_grants.has_value() && !_loadError);
    // A reload inside _run comes through here while the page is still busy, so the new content
    // must start out locked as well.
    _addButton->setEnabled(!_busy);
    // Newly inserted content is stacked above its older siblings and would otherwise cover the
    // busy layer.
    _layer->raise();
}

// Builds one line of the list: level icon, name with level, and the menu for changing or revoking.
// The menu actions start the coroutines with their own copy of the grant.
QWidget* DocPermissionsScreen::_row(const DocAcl& grant, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(u"grantRow"_s);
    row->setProperty("grantId", grant.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::xl, Space::mdPlus, Space::md, Space::mdPlus);
    line->setSpacing(Space::lgPlus);
    auto* icon =
        new AppIconView(_levelIcon(grant.permissionLevel), IconSize::large, KitPalette::currentMuted, row);
    icon->setObjectName(u"levelIcon"_s);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    line->addWidget(rowTexts(_name(grant.principalId), _levelSubtitle(grant.permissionLevel)), 1);

    QToolButton* more = menuButton(L10n::t(u"Change access"_s), row);
    more->setObjectName(u"changeAccess"_s);
    more->setEnabled(!_busy);
    for (const QString& level : levels()) {
        // An exact comparison, so a grant whose level is not in levels() gets the viewing icon but
        // no checked entry. Choosing View for it is then a real change and is sent.
        const bool present = level == grant.permissionLevel;
        QAction* entry = more->menu()->addAction(
            AppIcon::icon(present ? AppIcon::check : _levelIcon(level), KitPalette::currentMuted),
            _levelLabel(level));
        entry->setObjectName(u"level"_s + level);
        entry->setProperty("present", present);
        // The grant is captured by value, as the reference points into _grants, which is replaced
        // on the next successful load.
        connect(entry, &QAction::triggered, this,
                [this, grant, level] { spawn(_changeLevel(grant, level)); });
    }
    more->menu()->addSeparator();
    QAction* revoke = more->menu()->addAction(
        AppIcon::icon(AppIcon::deleteOutline, [] { return QColor::fromRgb(KitPalette::kRed); }),
        L10n::t(u"Revoke"_s));
    revoke->setObjectName(u"revokeGrant"_s);
    connect(revoke, &QAction::triggered, this, [this, grant] { spawn(_revoke(grant)); });
    line->addWidget(more, 0, Qt::AlignVCenter);
    return row;
}

// Locks or unlocks the page around a change. The flag is set as well as the widgets because rows
// built during the change read it in _row, and the actions test it before they start.
void DocPermissionsScreen::_setBusy(bool busy)
{
    _busy = busy;
    _layer->setVisible(busy);
    if (busy) {
        _layer->raise();
        // Takes the keyboard focus away from the controls under the layer, which covering them
        // alone would not do.
        _layer->setFocus();
    }
    _addButton->setEnabled(!busy);
    // Looks the buttons up by object name instead of keeping a list, since _show replaces the
    // rows. The name must match the one set in _row. After a reload this is what enables the new
    // rows.
    for (QToolButton* menu : findChildren<QToolButton*>(u"changeAccess"_s))
        menu->setEnabled(!busy);
}

// Common path of all three changes. The change is taken by value on purpose: it is a lambda that
// is itself a coroutine, and its captures live in the lambda object, not in the coroutine it
// starts. The copy in this frame keeps them alive until the request is done.
QCoro::Task<> DocPermissionsScreen::_run(std::function<QCoro::Task<>()> change, QString successText)
{
    const QPointer<DocPermissionsScreen> self(this);
    _setBusy(true);
    std::optional<QString> failure;
    try {
        co_await change();
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // If the page was closed meanwhile, neither the success nor the failure is reported, although
    // the request itself has run to its end.
    if (!self)
        co_return;
    // A failed change leaves the list as it was and skips the reload, but still falls through to
    // the unlocking at the end.
    if (failure) {
        rootScaffoldMessengerKey.showMessage(*failure);
    } else {
        rootScaffoldMessengerKey.showMessage(successText);
        // The list is read again before the page takes taps again.
        co_await _load(true);
    }
    // Tested again because the reload was another wait during which the page could go away.
    if (self)
        _setBusy(false);
}

// The arguments are taken by value because the coroutine keeps using them after its caller has
// returned. A level is changed by granting again to the same principal with the new level; the
// grant's own id is not used.
QCoro::Task<> DocPermissionsScreen::_changeLevel(DocAcl grant, QString level)
{
    // Choosing the level that is already set ends here without a request or a message.
    if (_busy || level == grant.permissionLevel)
        co_return;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString kind = _kind;
    const QString id = _id;
    const std::function<QCoro::Task<>()> change = [repository, kind, id, grant, level]() -> QCoro::Task<> {
        co_await repository->grantPermission(kind, id, grant.principalId, level);
    };
    const QString done = L10n::t(u"Access updated"_s);
    co_await _run(change, done);
}

// Asks for confirmation before anything is sent. Unlike a level change, the request names the
// grant by its id, not the principal.
QCoro::Task<> DocPermissionsScreen::_revoke(DocAcl grant)
{
    if (_busy)
        co_return;
    const QPointer<DocPermissionsScreen> self(this);
    const QList<ChoiceDialog::Button> buttons{
        {L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
        {L10n::t(u"Revoke"_s), true, ChoiceDialog::Look::destructive, u"confirmRevoke"_s}};
    auto* dialog = new ChoiceDialog(
        L10n::t(u"Revoke access?"_s),
        L10n::f(u"{0} will lose access to this item."_s, {_name(grant.principalId)}), buttons, this);
    dialog->setObjectName(u"revokeDialog"_s);
    const bool confirmed = co_await askChoice(this, dialog);
    // A refusal and a page closed behind the dialog both end here with nothing changed.
    if (!confirmed || !self)
        co_return;
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString grantId = grant.id;
    const std::function<QCoro::Task<>()> change = [repository, grantId]() -> QCoro::Task<> {
        co_await repository->revokePermission(grantId);
    };
    const QString done = L10n::t(u"Access revoked"_s);
    co_await _run(change, done);
}

// Runs in steps: make sure there is a directory, leave out people who already have a grant, pick a
// person, pick a level, then send. Stopping at any step leaves the grants untouched.
QCoro::Task<> DocPermissionsScreen::_grant()
{
    if (_busy)
        co_return;
    const QPointer<DocPermissionsScreen> self(this);
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    // Reached when the directory failed to load earlier or came back empty. Here a failure ends
    // the action, as there would be nobody to choose from.
    if (_directory.isEmpty()) {
        std::optional<QList<ActiveUser>> directory;
        QString failure;
        try {
            directory = co_await repository->activeUsers();
        } catch (...) {
            failure = userErrorMessage(std::current_exception());
        }
        if (!self)
            co_return;
        if (!directory) {
            rootScaffoldMessengerKey.showMessage(
                L10n::f(u"Couldn’t load the user directory: {0}"_s, {failure}));
            co_return;
        }
        _directory = std::move(*directory);
        _directoryError.reset();
        // Redraws the page so that the banner disappears and raw ids in the rows turn into names.
        _show();
    }
    QSet<QString> granted;
    for (const DocAcl& grant : _grants.value_or(QList<DocAcl>()))
        granted.insert(grant.principalId);
    QList<ActiveUser> candidates;
    // With users A, B and C in the directory and a grant for B, the sheet offers A and C. Entries
    // without an id are dropped, since the id is what the grant is made out to.
    for (const ActiveUser& user : _directory) {
        if (!user.id.isEmpty() && !granted.contains(user.id))
            candidates.append(user);
    }
    if (candidates.isEmpty()) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"No more users to grant."_s));
        co_return;
    }
    const std::optional<ActiveUser> user = co_await _pickUser(candidates);
    if (!user || !self)
        co_return;
    // The second sheet opens after the first has given a person; dismissing either one ends the
    // action silently.
    const std::optional<QString> level = co_await _pickLevel();
    if (!level || !self)
        co_return;
    const QString kind = _kind;
    const QString id = _id;
    const QString userId = user->id;
    const QString chosen = *level;
    const std::function<QCoro::Task<>()> change = [repository, kind, id, userId, chosen]() -> QCoro::Task<> {
        co_await repository->grantPermission(kind, id, userId, chosen);
    };
    const QString done = L10n::t(u"Access granted"_s);
    co_await _run(change, done);
}

// The rows follow the order of candidates, so the picked index leads straight back to the user.
// After the wait this reads its own copy of the list and no member of the page, which leaves the
// check for a closed page to the caller.
QCoro::Task<std::optional<ActiveUser>> DocPermissionsScreen::_pickUser(QList<ActiveUser> candidates)
{
    const std::function<QList<QAbstractButton*>(QWidget*)> rows = [candidates](QWidget* list) {
        QList<QAbstractButton*> out;
        for (const ActiveUser& user : candidates) {
            QAbstractButton* row = sheetRow(AppIcon::person, user.label(), user.email, false, list);
            row->setObjectName(u"userRow"_s);
            row->setProperty("userId", user.id);
            out.append(row);
        }
        return out;
    };
    const QString heading = L10n::t(u"Grant access to"_s);
    const QString name = u"userSheet"_s;
    const std::optional<int> picked = co_await pickInSheet(this, heading, name, rows);
    if (!picked)
        co_return std::nullopt;
    co_return candidates.at(*picked);
}

// The check mark on View is just a hint in the sheet: dismissing it returns nothing and does not
// select View.
QCoro::Task<std::optional<QString>> DocPermissionsScreen::_pickLevel()
{
    const std::function<QList<QAbstractButton*>(QWidget*)> rows = [](QWidget* list) {
        QList<QAbstractButton*> out;
        for (const QString& level : levels()) {
            QAbstractButton* row =
                sheetRow(_levelIcon(level), _levelLabel(level), _levelHint(level), level == kView, list);
            row->setObjectName(u"levelRow"_s);
            row->setProperty("level", level);
            out.append(row);
        }
        return out;
    };
    const QString heading = L10n::t(u"Access level"_s);
    const QString name = u"levelSheet"_s;
    const std::optional<int> picked = co_await pickInSheet(this, heading, name, rows);
    if (!picked)
        co_return std::nullopt;
    co_return levels().at(*picked);
}

} // namespace quorvel
