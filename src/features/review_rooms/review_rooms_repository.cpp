/*
 * Describes each review-room request as a ServerCall value and hands it to the shared HTTP client,
 * which does the sending. The helpers above the class hold what several requests have in common:
 * writes post ordered JSON, while file and pack downloads ask for raw bytes. A call states its own
 * success test, failure text and way of reading the answer, so the methods only fill in addresses
 * and fields and wait. The repository keeps no state but the client, so its methods can be called
 * in any order.
 */
#include "features/review_rooms/review_rooms_repository.h"

#include "core/errors/server_failure.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/ordered_json.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// 200 or 204; otherwise the server's "message", else "Failed to <action> (<status>).".
ServerCall<> write(QString path, QByteArray body, const QString& action)
{
    return {
        .method = "POST",
        .path = std::move(path),
        .jsonText = std::move(body),
        .success = Success::ok200or204(),
        .failure = FailureText::serverMessageOr(u"Failed to "_s + action),
    };
}

// Both single-file downloads use this and differ in address and failure text only. The success
// test asks for status 200 and, unlike that of the pack, does not demand a body with content.
ServerCall<QByteArray> documentFile(QString path, const QString& roomId, const QString& documentId,
                                    QString failure)
{
    return {
        .path = std::move(path),
        .query = {{u"reviewRoomId"_s, roomId}, {u"reviewRoomDocumentId"_s, documentId}},
        .answer = ResponseType::bytes,
        .success = Success::exactly200(),
        .failure = FailureText::fixed(std::move(failure)),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
}

// The pack's bytes, else "Review pack is not available (<status>).". Servers that do not know the
// current address (404) serve the pack at the older one.
ServerCall<QByteArray> packCall(const QString& roomId)
{
    // With nonEmptyBytes a 200 answer without content counts as a failure too, so a viewer gets
    // the failure text and not an empty PDF.
    return {
        .path = u"/ReviewRooms/Pack"_s,
        .olderPath = u"/ReviewRooms/ReviewPackPdf"_s,
        .query = {{u"reviewRoomId"_s, roomId}},
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(u"Review pack is not available"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
}

} // namespace

ReviewRoomsRepository::ReviewRoomsRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<QList<ReviewRoomTask>> ReviewRoomsRepository::myTasks()
{
    // The call is a local of the coroutine, so it stays alive in the frame until the answer has
    // been read.
    const ServerCall<QList<ReviewRoomTask>> call{
        .path = u"/ReviewRooms/MyTasks/List"_s,
        .success = Success::exactly200(),
        .failure = FailureText::fixed(u"Failed to load review rooms"_s),
        .read = [](const HttpResponse& r) { return ReviewRoomTask::listFrom(r.data); },
    };
    co_return co_await _http->call(call);
}

// The texts are taken by value because a coroutine keeps its parameters in its frame; references
// could dangle once the caller's own strings are gone.
QCoro::Task<> ReviewRoomsRepository::submit(QString roomId, QString reviewerId, QString status,
                                            QString decisionNote, bool markReviewed)
{
    // The list is filled in the order the members are to be written, so the optional reviewer id
    // has to be added here, between the room and the status.
    JsonFields fields{{u"reviewRoomId"_s, roomId}};
    if (!reviewerId.isEmpty())
        fields.append({u"reviewerId"_s, reviewerId});
    fields.append({u"status"_s, status});
    // Sent even when the note is empty; only the reviewer id is left out for being empty.
    fields.append({u"decisionNote"_s, decisionNote});
    fields.append({u"markReviewed"_s, markReviewed});
    const ServerCall<> call =
        write(u"/ReviewRooms/MyTasks/Submit"_s, orderedJsonObject(fields), u"submit your decision"_s);
    co_await _http->call(call);
}

QCoro::Task<> ReviewRoomsRepository::setOverallStatus(QString roomId, QString reviewerId, QString status)
{
    const JsonFields fields{
        {u"reviewRoomId"_s, roomId}, {u"reviewerId"_s, reviewerId}, {u"status"_s, status}};
    const ServerCall<> call =
        write(u"/ReviewRooms/MyTasks/SetOverallStatus"_s, orderedJsonObject(fields), u"update the status"_s);
    co_await _http->call(call);
}

QCoro::Task<QByteArray> ReviewRoomsRepository::downloadReviewedCopy(QString roomId, QString documentId)
{
    const ServerCall<QByteArray> call = documentFile(u"/ReviewRooms/Document/DownloadReviewedCopy"_s, roomId,
                                                     documentId, u"Reviewed copy is not available"_s);
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> ReviewRoomsRepository::downloadOriginal(QString roomId, QString documentId)
{
    const ServerCall<QByteArray> call = documentFile(u"/ReviewRooms/Document/DownloadOriginal"_s, roomId,
                                                     documentId, u"Failed to download document"_s);
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> ReviewRoomsRepository::pack(QString roomId)
{
    // One call value covers both addresses, so the fallback to the older one needs no second step
    // here.
    const ServerCall<QByteArray> call = packCall(roomId);
    co_return co_await _http->call(call);
}

} // namespace quorvel
