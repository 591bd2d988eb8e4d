/*
 * Sends a guest's join request and later polls, and reads both answers as a GuestTicket through
 * the shared _ticket coroutine. The constructor creates the HTTP client only for an address that
 * guestServerAddress accepts; otherwise _http stays null and both operations give none without a
 * request.
 */
#include "features/guest/guest_call_repository.h"

#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/ordered_json.h"
#include "core/util/path_seg.h"
#include "features/guest/guest_server_address.h"

using namespace Qt::StringLiterals;

namespace quorvel {

GuestCallRepository::GuestCallRepository(const QString& baseAddress, std::chrono::milliseconds receiveTimeout)
{
    const std::optional<QString> address = guestServerAddress(baseAddress);
    if (!address)
        return;
    HttpClientOptions options;
    options.baseUrl = QUrl(*address);
    options.connectTimeout = kConnectTimeout;
    options.receiveTimeout = receiveTimeout;
    // Only 2xx counts as a valid status, the same range that _ticket names as its success.
    options.validateStatus = [](int status) { return status >= 200 && status <= 299; };
    _http = HttpClient::create(std::move(options));
}

QCoro::Task<std::optional<GuestTicket>> GuestCallRepository::_ticket(QByteArray method, QString path,
                                                                     std::optional<QByteArray> body)
{
    // The null client of a refused address ends here, before anything uses it.
    if (!_http)
        co_return std::nullopt;
    const ServerCall<std::optional<GuestTicket>> call{
        .method = std::move(method),
        .path = std::move(path),
        .jsonText = std::move(body),
        .success = Success::any2xx(AnswerBody::object),
        .otherwise = std::make_optional(std::optional<GuestTicket>()),
        .read =
            [](const HttpResponse& r) {
                return std::make_optional(GuestTicket::fromJson(r.data.toObject()));
            },
    };
    co_return co_await orFallback(_http->call(call), std::optional<GuestTicket>());
}

QCoro::Task<std::optional<GuestTicket>> GuestCallRepository::join(QString code, QString name)
{
    const QByteArray body =
        orderedJsonObject(JsonFields{{u"code"_s, code.trimmed()}, {u"name"_s, name.trimmed()}});
    co_return co_await _ticket("POST", u"/api/guest/join"_s, body);
}

QCoro::Task<std::optional<GuestTicket>> GuestCallRepository::poll(QString ticketId)
{
    // The id goes through path::seg because it becomes one segment of the path.
    co_return co_await _ticket("GET", u"/api/guest/ticket/"_s + path::seg(ticketId), std::nullopt);
}

} // namespace quorvel
