#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

class ProviderScope;

// Creating a meeting on the spot and entering it, or having one scheduled. `context` is the calling
// page: its navigator (the root one when there is one) and the bottom messages serve the outcome.

// The home shell's Quick meeting button: asks with the quick-meeting dialog, then creates the meeting
// and enters it.
QCoro::Task<> startQuickMeeting(QWidget* context, ProviderScope& scope);
// From the voice assistant without a start time: 30 minutes from this minute, then entered. The title
// goes as given.
QCoro::Task<> createQuickMeetingHandsFree(QWidget* context, ProviderScope& scope, QString title);
// From the voice assistant with a start time: an hour from `start`, confirmed in a bottom message and
// not entered.
QCoro::Task<> createScheduledMeeting(QWidget* context, ProviderScope& scope, QString title, QDateTime start);
// The path both quick entries share: a modal spinner while the meeting is created and given its
// whiteboard, then the live workspace or the failure's message.
QCoro::Task<> createAndEnterQuickMeeting(QWidget* context, ProviderScope& scope, QString title,
                                         QDateTime from, QDateTime to, std::optional<QString> workspaceId);

} // namespace quorvel
