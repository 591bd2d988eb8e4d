#pragma once

#include <QColor>
#include <QString>

namespace quorvel {

// Where a meeting stands, derived from the server's status word or its flags.
enum class MeetingLifecycleStatus { draft, inReview, published, live, completed, cancelled, deleted };

// The status for a server status word; unknown words and the empty text are drafts.
MeetingLifecycleStatus meetingStatusFromString(const QString& word);
// The display text, in the interface language.
QString meetingStatusLabel(MeetingLifecycleStatus status);
// The opaque colour of the status pill or label.
QColor meetingStatusColor(MeetingLifecycleStatus status);

} // namespace quorvel
