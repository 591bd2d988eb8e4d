/*
 * Decides where an edited action belongs, prepares the sheet's starting values and writes the
 * result back. newActionEdit or existingActionEdit picks the store and records the ids; the caller
 * then passes that same edit, with the finished draft, to storeActionEdit. The write follows the
 * recorded store and ids without looking them up again, so they must not change in between.
 */
#include "features/actions/action_editor.h"

#include "domain/action_status.h"

#include <algorithm>

namespace quorvel {

namespace {

// The reminder and progress notes keep the draft's defaults, as nothing is taken from the action
// for them.
ActionItemDraft draftOf(const ActionItem& action)
{
    ActionItemDraft d;
    d.text = action.title;
    d.assignedToName = action.ownerName;
    d.assignedToEmail = action.ownerEmail;
    d.dueDate = action.dueDate;
    d.status = action.status;
    return d;
}

// The meeting's item takes precedence; only its text and due date fall back to the action. An
// empty assignee stays empty, so an unassigned item does not pick up the action's owner.
ActionItemDraft draftOf(const ActionItem& action, const MeetingActionItem& item)
{
    ActionItemDraft d;
    d.text = item.text.isEmpty() ? action.title : item.text;
    d.assignedToName = item.assignedToName;
    d.assignedToEmail = item.assignedToEmail;
    d.dueDate = item.dueDate.isValid() ? item.dueDate : action.dueDate;
    d.reminderDaysBefore = item.reminderDaysBefore;
    d.status = item.status;
    d.progressNotes = item.progressNotes;
    return d;
}

MeetingActionFields fieldsOf(const ActionItemDraft& d)
{
    return {.text = d.text,
            .assignedToName = d.assignedToName,
            .assignedToEmail = d.assignedToEmail,
            .dueDate = d.dueDate,
            .reminderDaysBefore = d.reminderDaysBefore,
            .status = d.status,
            .progressNotes = d.progressNotes,
            .sourceDocumentArchiveId = {},
            .sourcePageNo = std::nullopt};
}

} // namespace

ActionEdit newActionEdit(const QString& meetingId, const QString& meetingTitle)
{
    return {.store = ActionEdit::Store::create,
            .meetingId = meetingId,
            .meetingTitle = meetingTitle,
            .action = {},
            .start = {}};
}

// The action is taken by value so that the coroutine owns it across the wait; the repository is a
// reference and must outlive the task.
QCoro::Task<ActionEdit> existingActionEdit(ActionsRepository& repository, ActionItem action)
{
    // Complete before anything is awaited, so each early return below hands back a usable edit of
    // the action itself.
    ActionEdit edit{.store = ActionEdit::Store::conversationAction,
                    .meetingId = action.meetingId,
                    .meetingTitle = action.meetingTitle,
                    .action = action,
                    .start = draftOf(action)};
    if (!hasGuid(action.meetingId))
        co_return edit;
    QList<MeetingActionItem> items;
    try {
        items = co_await repository.listMeetingActions(action.meetingId);
    } catch (...) {
        // Without the meeting's items the action itself is edited; nothing to tell the user.
        co_return edit;
    }
    const auto item = std::find_if(items.cbegin(), items.cend(),
                                   [&](const MeetingActionItem& i) { return i.id == action.id; });
    if (item != items.cend()) {
        edit.store = ActionEdit::Store::meetingItem;
        edit.start = draftOf(action, *item);
    }
    co_return edit;
}

// All three arguments are references, so the caller keeps them alive until the task ends. A
// failure in the repository call reaches the caller as an exception.
QCoro::Task<> storeActionEdit(ActionsRepository& repository, const ActionEdit& edit,
                              const ActionItemDraft& result)
{
    switch (edit.store) {
    case ActionEdit::Store::create:
        co_await repository.createAction(edit.meetingId, fieldsOf(result));
        co_return;
    case ActionEdit::Store::meetingItem:
        co_await repository.updateMeetingAction(edit.meetingId, edit.action.id, fieldsOf(result));
        co_return;
    case ActionEdit::Store::conversationAction:
        // The draft has no description, priority or risk level, so these are passed on from the
        // original action.
        co_await repository.updateAction(edit.action.id, result.text, edit.action.description,
                                         result.assignedToName, result.assignedToEmail, result.dueDate,
                                         edit.action.priority, edit.action.riskLevel, result.status);
        co_return;
    }
}

} // namespace quorvel
