#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The id every empty reference of the server takes.
inline constexpr QLatin1StringView kZeroGuid{"00000000-0000-0000-0000-000000000000"};

// Whether `id` names something: not empty and not the all-zero GUID, as the text stands (no trimming).
bool hasGuid(const QString& id);

// The statuses the client sets on a conversation action, in the order its menu offers them.
QStringList conversationStatusChoices();
// The statuses of a meeting action item, in the order the sheet offers them.
QStringList meetingActionStatusChoices();

// What lists, pills and menus show for a status. Shown as it stands: not looked up in the text tables.
QString actionStatusLabel(const QString& status);

// One of "Open", "InProgress" and "Completed" for any status, as meeting action items know them.
QString normalizeMeetingActionStatus(const QString& status);

// Completed or cancelled, in any letter case.
bool isDoneActionStatus(const QString& status);

} // namespace quorvel
