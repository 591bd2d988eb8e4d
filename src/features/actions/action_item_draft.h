#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// What the action item sheet starts from and hands back; a default one is a new action.
struct ActionItemDraft {
    QString text;
    QString assignedToName;
    QString assignedToEmail;
    QDateTime dueDate; // null when none
    std::optional<int> reminderDaysBefore;
    QString status = QStringLiteral("Open");
    QDateTime asOf; // the day the progress note refers to; null when none
    QString progressNotes;
    // Everyone in the meeting may see the action; otherwise only its author.
    bool sharedWithAll = false;

    bool operator==(const ActionItemDraft&) const = default;
};

} // namespace quorvel
