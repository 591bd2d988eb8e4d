#pragma once

#include "features/meetings/review_comment.h"
#include "features/meetings/review_task.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the agenda-review inbox and task page show, decided without widgets.
namespace quorvel::agenda_review {

// The tabs' keys, the first being the one the inbox opens on.
inline constexpr const char* kReviewerScope = "reviewer";
inline constexpr const char* kOrganiserScope = "organiser";

// The status words the status filter offers after "All statuses", in menu order.
QStringList statusFilterWords();

// The card's second row: the non-empty ones of the stage and the chain joined by " · "; empty when the
// task names neither (the row is then left out).
QString placeLine(const ReviewTask& task);

// The pill after the version pill on a card.
enum class CardPill { none, actionNeeded, decision };
CardPill cardPill(const ReviewTask& task);

// The text of the empty view: the error sentence after a failed load, else the scope's own.
QString emptyText(const QString& scope, bool failed);

// One tile of the comment thread.
struct ThreadTile {
    ReviewComment comment;
    bool isReply = false;
};
// The top-level comments in the server's order, then, parent by parent in that order, the replies to
// each. A comment whose parent is not a top-level comment (a reply to a reply) is left out.
QList<ThreadTile> commentThread(const QList<ReviewComment>& comments);

// The colour family of a timeline dot, from the entry's action by case-sensitive substrings.
enum class DotTone { green, red, amber, blue };
DotTone dotTone(const QString& action);

// "2025-03-07 09:05" in local time.
QString formatTime(const QDateTime& time);
// The grey line under a timeline entry: the actor and the time, where known, joined by " · ".
QString timelineLine(const QString& actorName, const QDateTime& occurredOn);

} // namespace quorvel::agenda_review
