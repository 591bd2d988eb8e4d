#pragma once

#include "features/review_rooms/review_room_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace quorvel {

class HttpClient;

// The client of the organisation's review rooms. Each operation is one ServerCall (the pack may make a
// second one); an answer that is not a success throws ServerRefusal with the text a screen shows.
// Failures of the shared client itself (no connection, time-outs, statuses of 500 and more, access
// denied) pass through. Nothing is retried or queued offline.
class ReviewRoomsRepository {
public:
    explicit ReviewRoomsRepository(std::shared_ptr<HttpClient> http);

    QCoro::Task<QList<ReviewRoomTask>> myTasks();
    // The body keeps its members in order; "reviewerId" only when not empty.
    QCoro::Task<> submit(QString roomId, QString reviewerId, QString status, QString decisionNote,
                         bool markReviewed);
    // Sends the reviewer id even when it is empty.
    QCoro::Task<> setOverallStatus(QString roomId, QString reviewerId, QString status);
    QCoro::Task<QByteArray> downloadReviewedCopy(QString roomId, QString documentId);
    QCoro::Task<QByteArray> downloadOriginal(QString roomId, QString documentId);
    // The room's review pack: one PDF holding every document; an older address is tried on 404.
    QCoro::Task<QByteArray> pack(QString roomId);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
