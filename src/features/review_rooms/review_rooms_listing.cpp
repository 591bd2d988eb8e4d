/*
 * Counts and selects review-room tasks for a list view, building a new list so that the caller's
 * keeps its order. Purpose and status are tested first, then the search text against the
 * lower-cased room title, and what remains is sorted.
 */
#include "features/review_rooms/review_rooms_listing.h"

#include "features/review_rooms/review_room_status.h"

#include <algorithm>

namespace quorvel {

int countFor(const QList<ReviewRoomTask>& tasks, const QString& purpose)
{
    return static_cast<int>(std::count_if(tasks.begin(), tasks.end(),
                                          [&](const ReviewRoomTask& t) { return t.purpose == purpose; }));
}

QList<ReviewRoomTask> visibleTasks(const QList<ReviewRoomTask>& tasks, const ReviewRoomsView& view)
{
    QList<ReviewRoomTask> shown;
    for (const ReviewRoomTask& t : tasks) {
        if (t.purpose != view.purpose ||
            !review_room::matchesStatusFilter(t.reviewerStatus, view.statusFilter))
            continue;
        if (!view.search.isEmpty() && !t.roomTitle.toLower().contains(view.search))
            continue;
        shown.append(t);
    }
    // Tasks that are equal in every respect compared here keep their incoming order. An overdue
    // task without a date still comes before a dated one that is not overdue.
    std::stable_sort(shown.begin(), shown.end(), [](const ReviewRoomTask& a, const ReviewRoomTask& b) {
        if (a.isOverdue != b.isOverdue)
            return a.isOverdue;
        const bool aDated = a.dueDate.isValid();
        const bool bDated = b.dueDate.isValid();
        if (aDated != bDated)
            return aDated;
        if (aDated && a.dueDate != b.dueDate)
            return a.dueDate < b.dueDate;
        return a.roomTitle.toLower() < b.roomTitle.toLower();
    });
    return shown;
}

} // namespace quorvel
