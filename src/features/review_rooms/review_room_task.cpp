/*
 * Turns the server's loosely shaped review-room JSON into task and document values, accepting
 * several names for the same field and filling gaps with defaults. A whole answer enters through
 * listFrom, which finds the list and has json::objects run the task reader over it; that reader
 * passes the nested list on to the document reader in the same way. Texts come from the first
 * usable key, integers from JSON numbers alone and flags from a JSON true alone. The one error
 * this code raises itself is UnreadableAnswer, for a wrapper object whose list key holds something
 * other than a list.
 */
#include "features/review_rooms/review_room_task.h"

#include "core/errors/unreadable_answer.h"
#include "core/util/json_read.h"

#include <QJsonArray>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The text of the first key whose value is not null and whose text is not empty.
QString pick(const QJsonObject& j, json::Keys keys)
{
    for (const char* key : keys) {
        const QJsonValue v = j.value(QLatin1StringView(key));
        if (v.isNull() || v.isUndefined())
            continue;
        const QString text = json::text(v);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

int truncated(double d)
{
    // Converting a double outside the range of int is undefined behaviour, so the special cases go
    // first: 3.9 gives 3, -3.9 gives -3, 1e12 gives the largest int, and NaN or an infinity gives
    // 0.
    if (!std::isfinite(d))
        return 0;
    const double t = std::trunc(d);
    if (t > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (t < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// The first key whose value is a JSON number, truncated; numeric text is not a number here.
std::optional<int> firstNumber(const QJsonObject& j, json::Keys keys)
{
    for (const char* key : keys) {
        const QJsonValue v = j.value(QLatin1StringView(key));
        // A key holding text such as "3" is passed over, and a later key may still supply the
        // number.
        if (v.isDouble())
            return truncated(v.toDouble());
    }
    return std::nullopt;
}

} // namespace

QString ReviewRoomDocument::displayTitle() const
{
    return title.isEmpty() ? fileName : title;
}

ReviewRoomDocument ReviewRoomDocument::fromJson(const QJsonObject& j)
{
    // "name" is a fallback for both title and file name, so a document that has no more specific
    // key gets the same text in both.
    return {
        .id = pick(j, {"reviewRoomDocumentId", "id"}),
        .documentArchiveId = pick(j, {"documentArchiveId", "archiveId", "attachmentId", "documentId"}),
        .title = pick(j, {"title", "documentTitle", "name", "label"}),
        .fileName = pick(j, {"fileName", "originalFileName", "name"}),
        .reviewStatus = pick(j, {"reviewStatus", "decisionStatus"}),
        .startPage = firstNumber(j, {"startPageNumber", "startPage", "pageNo", "startPageNo"}).value_or(1),
        .pageCount = firstNumber(j, {"pageCount", "pages"}).value_or(1),
        .reviewedCopyAvailable = j.value("reviewedCopyAvailable"_L1) == QJsonValue(true) ||
                                 j.value("hasReviewedCopy"_L1) == QJsonValue(true) ||
                                 !pick(j, {"reviewedCopyUrl", "reviewedCopyDownloadUrl"}).isEmpty(),
    };
}

ReviewRoomTask ReviewRoomTask::fromJson(const QJsonObject& j)
{
    QList<ReviewRoomDocument> documents;
    // An empty "documents" array still ends the search; "docs" is used only when "documents" is
    // absent or not an array.
    for (const char* key : {"documents", "docs"}) {
        const QJsonValue v = j.value(QLatin1StringView(key));
        if (v.isArray()) {
            documents = json::objects(v, &ReviewRoomDocument::fromJson);
            break;
        }
    }
    const QJsonValue workspaces = j.value("workspaces"_L1);
    // Counted before the list is moved into the result; it stands in for documentsCount when the
    // server sends no number.
    const qsizetype documentCount = documents.size();
    return {
        .roomId = json::text(j, {"roomId"}),
        .roomTitle = json::text(j, {"roomTitle"}),
        .purpose = json::text(j, {"purpose"}),
        .reviewerId = json::text(j, {"reviewerId"}),
        .decisionNote = json::text(j, {"decisionNote"}),
        .dueDate = json::localDate(j, {"dueDate"}),
        .isOverdue = j.value("isOverdue"_L1) == QJsonValue(true),
        .reviewerStatus = json::text(j, {"reviewerStatus"}),
        .completionPercent = firstNumber(j, {"completionPercent"}).value_or(0),
        .documentsCount = firstNumber(j, {"documentsCount"}).value_or(static_cast<int>(documentCount)),
        .documents = std::move(documents),
        .workspaces = workspaces.isArray() ? json::textList(workspaces) : QStringList(),
    };
}

QList<ReviewRoomTask> ReviewRoomTask::listFrom(const QJsonValue& answer)
{
    QJsonValue list = answer;
    if (answer.isObject()) {
        const QJsonObject o = answer.toObject();
        list = QJsonValue();
        for (const char* key : {"items", "tasks", "data"}) {
            const QJsonValue v = o.value(QLatin1StringView(key));
            if (v.isNull() || v.isUndefined())
                continue;
            // A null "items" lets the search go on to "tasks", but an "items" that is an object
            // throws even if "tasks" holds a proper list.
            if (!v.isArray())
                throw UnreadableAnswer("review-room tasks are not a list");
            list = v;
            break;
        }
    }
    if (!list.isArray())
        return {};
    return json::objects(list, &ReviewRoomTask::fromJson);
}

} // namespace quorvel
