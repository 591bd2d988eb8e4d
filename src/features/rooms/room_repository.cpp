/*
 * Turns the two room requests into ServerCall descriptions, each naming what counts as success,
 * how a failure is worded and how the JSON is read. Pairing runs on a temporary client, the
 * schedule on the one passed to the constructor.
 */
#include "features/rooms/room_repository.h"

#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"

using namespace Qt::StringLiterals;

namespace quorvel {

RoomRepository::RoomRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<RoomPairResult> RoomRepository::pair(QString serverAddress, QString code)
{
    HttpClientOptions options;
    options.baseUrl = QUrl(serverAddress.trimmed());
    options.connectTimeout = kPairConnectTimeout;
    options.receiveTimeout = kPairReceiveTimeout;
    options.headers = {{"Accept", "application/json"}};
    // Lets statuses 1 to 499 through as answers, so the body of a 404 can still supply the refusal
    // text; a 500 does not pass.
    options.validateStatus = [](int status) { return status > 0 && status < 500; };
    const std::shared_ptr<HttpClient> http = HttpClient::create(std::move(options));
    const ServerCall<RoomPairResult> call{
        .method = "POST",
        .path = u"/api/room-devices/pair"_s,
        .body = QJsonObject{{u"code"_s, code.trimmed()}},
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::serverMessageOr(QString::fromLatin1(kInvalidCode),
                                                MessageRule{.keys = {MessageKey::message, MessageKey::error},
                                                            .pick = MessageRule::Pick::firstUsableText},
                                                StatusWording::none),
        .read =
            [](const HttpResponse& r) {
                RoomPairResult result = RoomPairResult::fromJson(r.data.toObject());
                // A 200 whose object lacks a token would otherwise count as a pairing.
                if (result.accessToken.isEmpty())
                    throw ServerRefusal(QString::fromLatin1(kNoToken));
                return result;
            },
    };
    // Awaiting here keeps the local client and call alive in the coroutine until the answer is in.
    co_return co_await http->call(call);
}

QCoro::Task<RoomSchedule> RoomRepository::schedule()
{
    const ServerCall<RoomSchedule> call{
        .path = u"/api/room/schedule"_s,
        .success = Success::any2xx(AnswerBody::object),
        .failure = FailureText::fixed(QString::fromLatin1(kScheduleFailed), StatusWording::none),
        .read = [](const HttpResponse& r) { return RoomSchedule::fromJson(r.data.toObject()); },
    };
    // _http is a member, so whoever awaits this task keeps the repository alive meanwhile.
    co_return co_await _http->call(call);
}

} // namespace quorvel
