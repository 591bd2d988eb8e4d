#include "features/guest/guest_host_repository.h"

#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// One object holds the invitation's fields and the session's side by side.
std::optional<HostSession> hostSessionFrom(const HttpResponse& r)
{
    const QJsonObject j = r.data.toObject();
    HostSession session{
        .invite = CallInvite::fromJson(j),
        .hostToken = json::text(j, {"hostToken"}),
        .url = json::text(j, {"url"}),
        .screenToken = json::text(j, {"screenToken"}),
    };
    if (session.hostToken.isEmpty() || session.url.isEmpty())
        return std::nullopt;
    return session;
}

} // namespace

GuestHostRepository::GuestHostRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<std::optional<HostSession>> GuestHostRepository::resumeByCode(QString code)
{
    if (code.trimmed().isEmpty())
        co_return std::nullopt;
    const ServerCall<std::optional<HostSession>> call{
        .method = "POST",
        .path = u"/api/call-invite/by-code/"_s + path::seg(code) + u"/host"_s,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::make_optional(std::optional<HostSession>()),
        .read = &hostSessionFrom,
    };
    co_return co_await orFallback(_http->call(call), std::optional<HostSession>(),
                                  diagFailure(u"guest"_s, u"resume.FAIL"_s));
}

} // namespace quorvel
