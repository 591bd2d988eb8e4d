/*
 * Shows the loaded action items as cards grouped by meeting, and lets the user filter them, change
 * a status or open the editor. Values from actionsProvider arrive in _show and are kept in _value;
 * the tabs, search and priority chip change _filter, and both paths end in _render, which rebuilds
 * the list from those two. Edits go to the repository in coroutines that then invalidate
 * actionsProvider, so the list changes through the provider and not by hand. Those coroutines can
 * outlive the screen, so they hold what they need in locals or check a QPointer before touching it
 * again.
 */
#include "features/actions/ui/actions_screen.h"

#include "core/errors/user_error_message.h"
#include "core/guide/guide_button.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/text_style.h"
#include "domain/action_status.h"
#include "features/actions/action_editor.h"
#include "features/actions/actions_providers.h"
#include "features/actions/actions_routes.h"
#include "features/actions/meeting_choice.h"
#include "features/actions/ui/action_card.h"
#include "features/actions/ui/action_item_sheet.h"
#include "features/actions/ui/meeting_picker.h"
#include "router/screen_registry.h"
#include "session/session_clock_provider.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kHeaderIconBox = 32;

QList<GuideStep> guideSteps()
{
    return {
        GuideStep{
            .title = L10n::t(u"Action items"_s),
            .body = L10n::t(u"Tasks captured from meetings, each with an owner and due date. Tap one to view "
                            "or update it."_s),
            .targetKey = std::nullopt,
            .icon = AppIcon::checklist},
        GuideStep{
            .title = L10n::t(u"Filter & complete"_s),
            .body = L10n::t(u"Use the Open / Done / All tabs, search and the priority filter to focus — and "
                            "mark items complete as you go."_s),
            .targetKey = std::nullopt,
            .icon = AppIcon::tune},
    };
}

// Has a singular form for exactly 1, so 0 gives "0 items" and 3 gives "3 items".
QString countText(qsizetype count)
{
    return count == 1 ? L10n::t(u"1 item"_s) : L10n::f(u"{0} items"_s, {count});
}

void showBottomMessage(const QString& text)
{
    rootScaffoldMessengerKey.showMessage(text);
}

} // namespace

ActionsScreen::ActionsScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"actionsScreen"_s);
    _tabs = new AppSegmentedTabs(
        {{u"open"_s, L10n::t(u"Open"_s)}, {u"done"_s, L10n::t(u"Done"_s)}, {u"all"_s, L10n::t(u"All"_s)}},
        _filter.tab, [this](const QString& tab) { selectTab(tab); });
    _search =
        new AppSearchField(L10n::t(u"Search actions"_s), [this](const QString& text) { setSearch(text); });
    // Reload goes through the provider, so a refreshed list comes back by way of _show like the
    // first one.
    _frame = new ListScreenFrame({.tabRows = {_tabs},
                                  .searchRow = _search,
                                  .reload = [this] { _scope.invalidate(actionsProvider); },
                                  .refreshOnF5 = false});

    auto* page = new PageScaffold(L10n::t(u"Actions"_s), _frame, {new GuideButton(&guideSteps)});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    // The button is a direct child of the screen and sits in no layout, so that it can float over
    // the list. _placeNewActionButton has to position it by hand.
    _newAction = KitButton::filled(L10n::t(u"New action"_s), this, AppIcon::add);
    _newAction->setObjectName(u"newActionButton"_s);
    connect(_newAction, &QAbstractButton::clicked, this, [this] {
        // A coroutine's arguments are built first: g++ 12 may destroy a converted temporary twice.
        const std::optional<ActionItem> none;
        spawn(_openEditor(none));
    });
    _newAction->raise();

    // Watching comes last: _show renders through _frame and moves _newAction, so both must exist
    // if a value is delivered straight away.
    scope.watch(this, actionsProvider, &ActionsScreen::_show);
}

void ActionsScreen::selectTab(const QString& tab)
{
    _filter.tab = tab;
    _tabs->setSelected(tab);
    _render();
}

// The text is stored trimmed and in lower case, so "  Budget " becomes "budget" and a search of
// blanks counts as no search, which also decides the empty-state text in _list.
void ActionsScreen::setSearch(const QString& text)
{
    _filter.search = text.trimmed().toLower();
    _render();
}

void ActionsScreen::choosePriority(const QString& priority)
{
    _filter.priority = priority;
    _render();
}

// Null while the loaded actions have no priorities, so callers must check it.
AppFilterChip* ActionsScreen::priorityChip() const
{
    return _frame->filterChip();
}

AsyncValueWidget* ActionsScreen::body() const
{
    return _frame->body();
}

// Gives the headings recorded by the last build of the list, in display order, each with its
// count: a meeting "Budget" with one shown action gives "Budget: 1 item".
QStringList ActionsScreen::listedGroups() const
{
    return _groups;
}

QStringList ActionsScreen::listedIds() const
{
    return _ids;
}

void ActionsScreen::_show(const AsyncValue<ActionListResult>& value)
{
    _value = value;
    _render();
}

// The order matters. _showPriorities may clear a priority that no longer exists, and _list filters
// by it. _groups and _ids are emptied before setValue because _list appends to them; without that,
// entries from the previous build would stay. With no loaded value the priority chip is left as it
// was.
void ActionsScreen::_render()
{
    if (const ActionListResult* loaded = _value.valueOrNull())
        _showPriorities(loaded->items);
    _groups.clear();
    _ids.clear();
    _frame->body()->setValue(_value, [this](const ActionListResult& result) { return _list(result); });
    _placeNewActionButton();
}

// The choices come from all loaded actions, not the filtered ones, so a tab or search does not
// shrink them.
void ActionsScreen::_showPriorities(const QList<ActionItem>& actions)
{
    const QStringList priorities = actionPriorities(actions);
    // If High was selected and a reload brings only Low, the selection falls back to all
    // priorities; otherwise the list would stay filtered by a value the chip no longer offers.
    if (!_filter.priority.isEmpty() && !priorities.contains(_filter.priority))
        _filter.priority.clear();
    // With unchanged choices the chip is kept and just updated. Picking a priority takes this
    // path, since it does not change the loaded actions, so the chip is not replaced from within
    // its own callback.
    if (AppFilterChip* chip = priorityChip(); chip && priorities == _priorities) {
        chip->setValue(_filter.priority);
        return;
    }
    _priorities = priorities;
    AppFilterChip* chip = nullptr;
    if (!priorities.isEmpty()) {
        chip = new AppFilterChip(AppIcon::flag, L10n::t(u"All priorities"_s), _filter.priority, priorities,
                                 [this](const QString& value) { choosePriority(value); });
        chip->setObjectName(u"priorityChip"_s);
    }
    _frame->setFilterChip(chip);
}

// Builds a new page on each call and records the shown groups and ids in _groups and _ids as it
// goes, so _render must have cleared them first.
QWidget* ActionsScreen::_list(const ActionListResult& result)
{
    const QList<ActionItem> shown = filterActions(result.items, _filter);
    // The bottom margin of 88 lets the last card scroll up from under the floating button, which
    // is at least 48 high.
    auto* page = new CenteredColumn(kMaxContentWidth, QMargins(Space::xl, Space::md, Space::xl, 88));
    QVBoxLayout* column = page->column();
    if (shown.isEmpty()) {
        column->addSpacing(kEmptyGap);
        auto* empty = new EmptyState(AppIcon::checklist, _filter.search.isEmpty()
                                                             ? L10n::t(u"No action items here."_s)
                                                             : L10n::t(u"No actions match your search."_s));
        empty->setObjectName(u"actionsEmpty"_s);
        column->addWidget(empty);
    }
    // Read once so that all cards are measured against the same moment, in local time.
    const QDateTime now = _scope.read(sessionClockProvider)->now().toLocalTime();
    for (const ActionGroup& group : groupActions(shown)) {
        column->addWidget(_groupHeader(group));
        _groups.append((group.isMeeting ? group.title : u"Other actions"_s) + u": "_s +
                       countText(group.items.size()));
        for (const ActionItem& action : group.items) {
            // The handlers hold their own copy of the action, because they run long after the
            // result passed to _list may be gone.
            ActionCard::Handlers handlers{.open =
                                              [this, action] {
                                                  const std::optional<ActionItem> existing(action);
                                                  spawn(_openEditor(existing));
                                              },
                                          .statusMenu = {}};
            // Without edit rights the status handler stays empty. The card can still be opened,
            // and _openEditor then shows it read-only.
            if (action.canEdit)
                handlers.statusMenu = [this, action](ActionStatusButton* button) {
                    _statusMenu(action, button);
                };
            column->addWidget(new ActionCard(action, now, std::move(handlers)));
            _ids.append(action.id);
        }
    }
    column->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setContent(page);
    return scroll;
}

QWidget* ActionsScreen::_groupHeader(const ActionGroup& group)
{
    auto* header = new QWidget;
    header->setObjectName(group.isMeeting ? u"actionGroup_"_s + group.key : u"actionGroupOther"_s);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, Space::lg, 0, Space::md);
    row->setSpacing(Space::mdPlus);
    auto primary = [] { return KitPalette::current().primary; };
    if (group.isMeeting) {
        auto* box = new QWidget;
        box->setFixedSize(kHeaderIconBox, kHeaderIconBox);
        box->setObjectName(u"actionGroupIcon"_s);
        // The selector names the box, so the background does not spread to the icon inside it.
        // HexArgb keeps the alpha of the tint, which the default colour name would drop.
        box->setStyleSheet(u"#actionGroupIcon { background: %1; border-radius: 8px; }"_s.arg(
            KitPalette::tint(KitPalette::current().primary, 0.12).name(QColor::HexArgb)));
        auto* boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(Space::sm, Space::sm, Space::sm, Space::sm);
        boxRow->addWidget(new AppIconView(AppIcon::eventNote, IconSize::medium, primary));
        row->addWidget(box);
    } else {
        row->addWidget(new AppIconView(AppIcon::checklist, IconSize::action, primary));
    }
    auto* title = new KitText(group.isMeeting ? group.title : L10n::t(u"Other actions"_s),
                              TextStyle::bodyLargeBold, [] { return KitPalette::current().title; });
    title->setMaxLines(1);
    row->addWidget(title, 1);
    row->addWidget(new AppPill(countText(group.items.size()), KitPalette::current().primary));
    return header;
}

// Searches the cards now built, so an action hidden by the filter is not found. Returns null in
// that case, when no list is shown, or when the card has no status button.
QMenu* ActionsScreen::openStatusMenu(const QString& actionId)
{
    QWidget* list = _frame->body()->current();
    for (ActionCard* card : list ? list->findChildren<ActionCard*>() : QList<ActionCard*>()) {
        if (card->action().id == actionId) {
            if (auto* button = qobject_cast<ActionStatusButton*>(card->statusWidget()))
                return _statusMenu(card->action(), button);
        }
    }
    return nullptr;
}

QMenu* ActionsScreen::_statusMenu(const ActionItem& action, ActionStatusButton* button)
{
    // The menu deletes itself on close, and as a child of the button it also goes when a rebuild
    // deletes the card. Callers must not keep the returned pointer.
    auto* menu = new QMenu(button);
    menu->setObjectName(u"actionStatusMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& status : conversationStatusChoices()) {
        QAction* entry = menu->addAction(actionStatusLabel(status));
        entry->setData(status);
        connect(entry, &QAction::triggered, this,
                [this, action, status] { spawn(_changeStatus(action, status)); });
    }
    // popup returns at once, unlike exec, so the menu can be handed back while it is open.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    return menu;
}

// The arguments are taken by value so that they live in the coroutine while it waits.
QCoro::Task<> ActionsScreen::_changeStatus(ActionItem action, QString status)
{
    // Scope and repository are fetched before the wait, and nothing after it goes through the
    // screen, so the update finishes and reports even if the screen has closed. The scope itself
    // must still exist by then.
    ProviderScope* scope = &_scope;
    const std::shared_ptr<ActionsRepository> repository = scope->read(actionsRepositoryProvider);
    try {
        co_await repository->updateStatus(action.id, status);
    } catch (...) {
        showBottomMessage(L10n::f(u"Update failed: {0}"_s, {userErrorMessage(std::current_exception())}));
        co_return;
    }
    scope->invalidate(actionsProvider);
    showBottomMessage(L10n::f(u"Status set to {0}"_s, {actionStatusLabel(status)}));
}

// Gives no meeting both when loading fails, after showing the message, and when the screen has
// gone, so the caller simply stops.
QCoro::Task<std::optional<MeetingInvitation>> ActionsScreen::_pickMeeting()
{
    const QPointer<ActionsScreen> self(this);
    QList<MeetingInvitation> meetings;
    try {
        meetings = actionableMeetings(co_await screenRegistry().ask(this, _scope, ActionMeetingsRoute{}));
    } catch (...) {
        showBottomMessage(userErrorMessage(std::current_exception()));
        co_return std::nullopt;
    }
    // The picker opens over this screen, which may have been deleted while the meetings were
    // loading.
    if (!self)
        co_return std::nullopt;
    co_return co_await MeetingPicker::choose(this, meetings);
}

// Edits the given action, or creates one for a picked meeting when there is none. The loop shows
// the sheet until it is closed without saving or the draft is stored.
QCoro::Task<> ActionsScreen::_openEditor(std::optional<ActionItem> existing)
{
    const QPointer<ActionsScreen> self(this);
    ProviderScope* scope = &_scope;
    const std::shared_ptr<ActionsRepository> repository = scope->read(actionsRepositoryProvider);
    ActionEdit edit;
    if (existing) {
        edit = co_await existingActionEdit(*repository, *existing);
    } else {
        const std::optional<MeetingInvitation> meeting = co_await _pickMeeting();
        if (!meeting)
            co_return;
        edit = newActionEdit(meeting->meetingId, meeting->meetingTitle);
    }
    // A new action is never read-only, since there is no existing one to forbid editing.
    const bool readOnly = existing && !existing->canEdit;
    ActionItemDraft start = edit.start;
    for (;;) {
        // Covers the waits above as well as a repeated round, because the sheet needs the screen
        // as its context.
        if (!self)
            co_return;
        const ActionItemDialogOptions options{.initial = start,
                                              .isEdit = existing.has_value(),
                                              .meetingTitle = edit.meetingTitle,
                                              .readOnly = readOnly,
                                              .showAccess = false,
                                              .showAsOf = false};
        const std::optional<ActionItemDraft> result = co_await showActionItemDialog(this, *scope, options);
        // A read-only sheet ends here whatever it returns, so nothing is stored for it.
        if (!result || readOnly)
            co_return;
        // Stays empty when storing succeeds. An exception fills it, and the text then leads to
        // another round of the loop.
        QString failure;
        try {
            co_await storeActionEdit(*repository, edit, *result);
        } catch (...) {
            failure = userErrorMessage(std::current_exception());
        }
        if (failure.isEmpty()) {
            // The reload happens even if the screen has closed, because the stored change affects
            // the shared provider; the message is shown only while the screen exists.
            scope->invalidate(actionsProvider);
            if (self)
                showBottomMessage(edit.isNew() ? L10n::t(u"Action created"_s) : L10n::t(u"Action updated"_s));
            co_return;
        }
        if (!self)
            co_return;
        // The sheet opens again with what was entered, under the message, so nothing typed is lost.
        showBottomMessage(failure);
        // The next round starts from the failed draft, while edit stays as it was, so a new action
        // is still stored as new.
        start = *result;
    }
}

void ActionsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placeNewActionButton();
}

// Called on resize and after each render. It keeps the button in the bottom corner, right or left
// by layout direction, and raises it above the list. The height is at least 48: a hint of 130 by
// 36 gives 130 by 48.
void ActionsScreen::_placeNewActionButton()
{
    const QSize size = _newAction->sizeHint().expandedTo(QSize(0, 48));
    const int x = layoutDirection() == Qt::RightToLeft ? Space::xxl : width() - size.width() - Space::xxl;
    _newAction->setGeometry(x, height() - size.height() - Space::xxl, size.width(), size.height());
    _newAction->raise();
}

} // namespace quorvel
