/*
 * Describes each announcements request as a ServerCall, with its path, accepted answer, failure
 * text and reader, and lets the HTTP client run it. The methods are coroutines: their arguments
 * are taken by value and the call is a local, so all of it outlives the wait for the answer.
 */
#include "features/announcements/announcements_repository.h"

#include "core/network/http/http_client.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

AnnouncementsRepository::AnnouncementsRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<AnnouncementsResponse> AnnouncementsRepository::list(QString status)
{
    const ServerCall<AnnouncementsResponse> call{
        .path = u"/api/desktop/announcements"_s,
        .query = {{u"status"_s, status}},
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load announcements"_s),
        .read = objectOf(&AnnouncementsResponse::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> AnnouncementsRepository::downloadAttachment(QString id, qint64 index)
{
    // The id goes through path::seg as it becomes a part of the path. The index is printed as a
    // plain decimal, so 2 ends the path with "/attachments/2".
    const ServerCall<QByteArray> call{
        .path =
            u"/api/desktop/announcements/"_s + path::seg(id) + u"/attachments/"_s + QString::number(index),
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(u"Failed to download attachment"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

} // namespace quorvel
