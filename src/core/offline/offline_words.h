#pragma once

#include <QString>

namespace quorvel {

// The kinds of queued change; stored by name.
enum class OfflineChangeType {
    annotationAdd,
    annotationUpdate,
    annotationDelete,
    noteAdd,
    noteUpdate,
    noteDelete,
    commentAdd,
};

// Where a queued change stands; stored by name.
enum class QueuedStatus { pending, completed, failed, conflict };

// Where a vote cast offline stands; stored by name.
enum class OfflineVoteStatus { pending, synced, failedPermanent };

// Stored words and back. A word read back is matched exactly; an unknown one reads as the first value.
QString toWord(OfflineChangeType type);
QString toWord(QueuedStatus status);
QString toWord(OfflineVoteStatus status);
OfflineChangeType changeTypeFromWord(const QString& word);
QueuedStatus queuedStatusFromWord(const QString& word);
OfflineVoteStatus voteStatusFromWord(const QString& word);

} // namespace quorvel
