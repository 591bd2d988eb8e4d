#include "features/reviewpack/signature_placeholder_repository.h"

#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/util/json_read.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SignaturePlaceholderRepository::SignaturePlaceholderRepository(std::shared_ptr<HttpClient> http)
    : _http(std::move(http))
{
}

QString SignaturePlaceholderRepository::_base(const QString& meetingId)
{
    return u"/api/meetings/"_s + path::seg(meetingId) + u"/signature-placeholders"_s;
}

QJsonArray SignaturePlaceholderRepository::_unwrapList(const QJsonValue& body)
{
    if (body.isArray())
        return body.toArray();
    const QJsonObject o = body.toObject();
    for (const char* key : {"data", "items"}) {
        const QJsonValue v = o.value(QLatin1StringView(key));
        if (v.isArray())
            return v.toArray();
    }
    return {};
}

QCoro::Task<QList<SignaturePlaceholder>> SignaturePlaceholderRepository::list(QString meetingId,
                                                                              QString mediaId)
{
    co_return co_await orFallback(_fetch(meetingId, mediaId), QList<SignaturePlaceholder>());
}

QCoro::Task<QList<SignaturePlaceholder>> SignaturePlaceholderRepository::_fetch(QString meetingId,
                                                                                QString mediaId)
{
    QueryParameters query;
    if (!mediaId.isEmpty())
        query.append({u"mediaId"_s, mediaId});
    const ServerCall<> call{.path = _base(meetingId), .query = query};
    // Read whatever the status: an error body carries no list and gives none.
    const HttpResponse r = co_await _http->send(_http->requestOf(call));
    co_return json::objects(QJsonValue(_unwrapList(r.data)), &SignaturePlaceholder::fromJson);
}

} // namespace quorvel
