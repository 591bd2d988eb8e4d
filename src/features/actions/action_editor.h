#pragma once

#include "domain/action_item.h"
#include "features/actions/action_item_draft.h"
#include "features/actions/actions_repository.h"

#include <QCoroTask>

#include <optional>

namespace quorvel {

// Where an edited action is stored, and the values the sheet starts from.
struct ActionEdit {
    enum class Store {
        create,            // a new item of `meetingId`
        meetingItem,       // the item `action.id` of `meetingId`
        conversationAction // the conversation action itself
    };

    Store store = Store::create;
    QString meetingId;
    QString meetingTitle;
    ActionItem action; // an existing action; empty for a new one
    ActionItemDraft start;

    bool isNew() const { return store == Store::create; }
};

// A new action for the chosen meeting, starting from the defaults.
ActionEdit newActionEdit(const QString& meetingId, const QString& meetingTitle);

// An existing action. When its meeting has a usable id, the meeting's item of the same id is read
// and, when found, edited in its place; a missing item or a failed read edits the action itself.
QCoro::Task<ActionEdit> existingActionEdit(ActionsRepository& repository, ActionItem action);

// Stores what the sheet gave back where `edit` says.
QCoro::Task<> storeActionEdit(ActionsRepository& repository, const ActionEdit& edit,
                              const ActionItemDraft& result);

} // namespace quorvel
