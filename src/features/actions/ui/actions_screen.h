#pragma once

#include "core/state/async_value.h"
#include "domain/action_item.h"
#include "domain/meeting_invitation.h"
#include "features/actions/actions_listing.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QMenu;
class QPushButton;

namespace quorvel {

class ActionStatusButton;
class AppFilterChip;
class AppSearchField;
class AppSegmentedTabs;
class AsyncValueWidget;
class ListScreenFrame;
class ProviderScope;

// The page "Actions": the user's action items grouped by meeting, with tabs for open and done items,
// a priority filter and a search. From it the user changes a status, opens an action in the action
// item sheet and files a new action under a chosen meeting.
class ActionsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1320;
    static constexpr int kEmptyGap = 140;

    explicit ActionsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    const ActionFilter& filter() const { return _filter; }
    void selectTab(const QString& tab);
    void setSearch(const QString& text);
    void choosePriority(const QString& priority);

    AsyncValueWidget* body() const;
    AppSegmentedTabs* tabs() const { return _tabs; }
    // The priority chip, or null while no action has a priority.
    AppFilterChip* priorityChip() const;
    AppSearchField* searchField() const { return _search; }
    QPushButton* newActionButton() const { return _newAction; }
    // The group headers' titles and counts ("Board: 2 items"), then the cards' ids, as listed.
    QStringList listedGroups() const;
    QStringList listedIds() const;

    // Opens the status menu of the action's card; its actions carry the statuses as data.
    QMenu* openStatusMenu(const QString& actionId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _show(const AsyncValue<ActionListResult>& value);
    void _render();
    void _showPriorities(const QList<ActionItem>& actions);
    QWidget* _list(const ActionListResult& result);
    QWidget* _groupHeader(const ActionGroup& group);
    QMenu* _statusMenu(const ActionItem& action, ActionStatusButton* button);
    void _placeNewActionButton();
    QCoro::Task<> _changeStatus(ActionItem action, QString status);
    QCoro::Task<> _openEditor(std::optional<ActionItem> existing);
    QCoro::Task<std::optional<MeetingInvitation>> _pickMeeting();

    ProviderScope& _scope;
    ActionFilter _filter;
    AsyncValue<ActionListResult> _value;
    QStringList _priorities;
    AppSegmentedTabs* _tabs;
    AppSearchField* _search;
    ListScreenFrame* _frame;
    QPushButton* _newAction;
    QStringList _groups;
    QStringList _ids;
};

} // namespace quorvel
