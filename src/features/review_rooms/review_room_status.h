#pragma once

#include "features/review_rooms/review_room_task.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

// The review-room status rules the screens share: the status vocabulary, labels, what completes a room
// of each purpose, document keys and page ranges in the room's pack, the list filter, the cover-sheet
// choices and the decision note. All pure.
namespace quorvel::review_room {

inline constexpr const char* kForReview = "ForReview";
inline constexpr const char* kForApproval = "ForApproval";
inline constexpr const char* kForSignOff = "ForSignOff";

// Document key -> status, one entry per document in the task's order.
using StatusMap = QList<QPair<QString, QString>>;

// What a picker or decision button shows (an English literal, shown unchanged) and the status it sends.
struct StatusOption {
    QString label;
    QString value;
    bool operator==(const StatusOption&) const = default;
};

QString normalizeStatus(const QString& status);
QString statusLabel(const QString& status);
QString docStatusLabel(const QString& status);
// "Approved", "SignedOff" or "DoneReview".
QString completedStatusFor(const QString& purpose);
bool isDocCompletedForPurpose(const QString& purpose, const QString& status);
QString deriveOverallStatus(const QString& purpose, const QList<ReviewRoomDocument>& documents,
                            const StatusMap& statuses);
QString reviewRoomDocumentKey(const ReviewRoomDocument& document);
int documentStartPage(const ReviewRoomDocument& document);
int documentEndPage(const ReviewRoomDocument& document);
bool isDocumentSigned(const ReviewRoomDocument& document, const QSet<int>& signedPages);
bool allDocumentsSigned(const QList<ReviewRoomDocument>& documents, const QSet<int>& signedPages);
int signedDocumentCount(const QList<ReviewRoomDocument>& documents, const QSet<int>& signedPages);
// The document covering the page, else the first; none for no documents.
std::optional<ReviewRoomDocument> documentForPage(const QList<ReviewRoomDocument>& documents, int page);
// filter: "all", "pending", "inprogress" or "completed".
bool matchesStatusFilter(const QString& status, const QString& filter);
QList<StatusOption> decisionOptions(const QString& purpose);
QList<StatusOption> coverDocOptions(const QString& purpose);
QList<StatusOption> coverReviewerOptions(const QString& purpose);
bool statusMapsEqual(const StatusMap& a, const StatusMap& b);
// The value under `key`, or none.
std::optional<QString> statusOf(const StatusMap& map, const QString& key);
// Sets `key` in its place, or adds it at the end.
void setStatus(StatusMap& map, const QString& key, const QString& status);
// The note's JSON text: "documentStatuses", "overallStatus", "closedOn", in that order.
QString buildDecisionNote(const QString& closedOn, const StatusMap& documentStatuses,
                          const QString& overallStatus);
// A UTC ISO-8601 time with milliseconds and "Z", as the note's "closedOn" holds it.
QString closedOnText(const QDateTime& moment);
StatusMap parseDecisionDocumentStatuses(const QString& note);

} // namespace quorvel::review_room
