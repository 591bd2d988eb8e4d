#pragma once

#include "features/review_rooms/review_room_task.h"

#include <QList>
#include <QString>

namespace quorvel {

// What the review-rooms list shows: a purpose tab, a status filter and a search text.
struct ReviewRoomsView {
    QString purpose = QStringLiteral("ForReview");
    // "all", "pending", "inprogress" or "completed".
    QString statusFilter = QStringLiteral("all");
    // Trimmed and in lower case.
    QString search;
};

// Tasks of exactly this purpose (case counts), whatever the filter and search.
int countFor(const QList<ReviewRoomTask>& tasks, const QString& purpose);
// The tasks the view shows, overdue first, then by due date (undated last), then by title ignoring case.
QList<ReviewRoomTask> visibleTasks(const QList<ReviewRoomTask>& tasks, const ReviewRoomsView& view);

} // namespace quorvel
