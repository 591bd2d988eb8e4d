/*
 * Describes each signing request as a ServerCall and runs it through the shared HTTP client. The
 * reads wrap the call in orFallback, so they end in a value even on errors, while start awaits the
 * call directly and lets its exceptions out. Both envelope reads differ only in their path and
 * share _envelope.
 */
#include "features/qsign/qsign_repository.h"

#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/path_seg.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The result holds a value whenever fromJson returns; an empty optional comes only from the
// fallbacks of the calls below.
template <class T> std::optional<T> optionalOf(const HttpResponse& r)
{
    return T::fromJson(r.data.toObject());
}

} // namespace

QsignRepository::QsignRepository(std::shared_ptr<HttpClient> http, FailureReport reportSilently)
    : _http(std::move(http))
    , _reportSilently(std::move(reportSilently))
{
}

// The fallback is given twice because it serves two cases: `otherwise` covers an answer that is
// not accepted, and the argument of orFallback covers an error. Both must be the same value.
QCoro::Task<bool> QsignRepository::enabled()
{
    const ServerCall<bool> call{
        .path = u"/api/qsign/enabled"_s,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = false,
        .read = [](const HttpResponse& r) { return qsign_read::b(r.data.toObject(), "enabled", "Enabled"); },
    };
    co_return co_await orFallback(_http->call(call), false, _reportSilently);
}

QCoro::Task<std::optional<QsignIdentity>> QsignRepository::myIdentity()
{
    const ServerCall<std::optional<QsignIdentity>> call{
        .path = u"/api/qsign/my-identity"_s,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::optional<QsignIdentity>(),
        .read = &optionalOf<QsignIdentity>,
    };
    co_return co_await orFallback(_http->call(call), std::optional<QsignIdentity>(), _reportSilently);
}

QCoro::Task<std::optional<QsignStatus>> QsignRepository::latest(QString meetingId)
{
    // The variable does not hide the namespace in path::seg, because a name before :: is looked up
    // only among namespaces and types.
    const QString path = u"/api/qsign/meeting/"_s + path::seg(meetingId) + u"/latest"_s;
    co_return co_await _envelope(path);
}

QCoro::Task<std::optional<QsignStatus>> QsignRepository::status(QString envelopeId)
{
    const QString path = u"/api/qsign/status/"_s + path::seg(envelopeId);
    co_return co_await _envelope(path);
}

// The path is taken by value, so the coroutine holds its own copy while it is suspended.
QCoro::Task<std::optional<QsignStatus>> QsignRepository::_envelope(QString path)
{
    const ServerCall<std::optional<QsignStatus>> call{
        .path = path,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::optional<QsignStatus>(),
        .read = &optionalOf<QsignStatus>,
    };
    co_return co_await orFallback(_http->call(call), std::optional<QsignStatus>(), _reportSilently);
}

// There is no `otherwise` and no orFallback here, so a caller must be ready to catch. Only status
// 200 is a success; a 202 is refused too.
QCoro::Task<QsignStartResult> QsignRepository::start(QString meetingId, QString mediaId, QString title)
{
    const ServerCall<QsignStartResult> call{
        .method = "POST",
        .path = u"/api/qsign/meeting/"_s + path::seg(meetingId) + u"/start"_s,
        .body = QJsonObject{{u"mediaId"_s, mediaId}, {u"title"_s, title}},
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Could not start signing"_s),
        .read = objectOf(&QsignStartResult::fromJson),
    };
    co_return co_await _http->call(call);
}

} // namespace quorvel
