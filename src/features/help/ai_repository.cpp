/*
 * Sends help questions and availability checks to the server over a shared HTTP client and turns
 * the replies into plain structs. Both requests accept any status as far as the call is concerned
 * and let their read callback decide, so a refused request usually comes back as a value with a
 * message. The providers at the end build the repository from the watched HTTP client and expose
 * its status to screens.
 */
#include "features/help/ai_repository.h"

#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/json_read.h"
#include "session/dio_provider.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quorvel {

QJsonObject help_assistant::ChatMessage::toJson() const
{
    return {{u"role"_s, role}, {u"content"_s, content}};
}

AiAskResponse AiAskResponse::fromJson(const QJsonObject& j)
{
    return {.success = json::flag(j, {"success"}),
            .answer = json::text(j, {"answer"}),
            .message = json::text(j, {"message"})};
}

AiStatus AiStatus::fromJson(const QJsonObject& j)
{
    return {.modelAvailable = json::flag(j, {"modelAvailable"}),
            .statusMessage = json::text(j, {"statusMessage"})};
}

AiRepository::AiRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<AiAskResponse> AiRepository::ask(QString question, QList<help_assistant::ChatMessage> history)
{
    // The history is sent in the order given, with the new question in its own field; a caller
    // that already appended the question to the history would send it twice.
    QJsonArray past;
    for (const help_assistant::ChatMessage& m : history)
        past.append(m.toJson());
    const ServerCall<AiAskResponse> call{
        .method = "POST",
        .path = u"/HelpAssistant/Ask"_s,
        .body = QJsonObject{{u"question"_s, question}, {u"history"_s, past}},
        .receiveTimeout = kAskReceiveTimeout,
        .success = Success::anyStatus(),
        .read =
            [](const HttpResponse& r) {
                // The status is not checked, so an error reply with a JSON object still delivers
                // the server's own success flag and message.
                if (r.data.isObject())
                    return AiAskResponse::fromJson(r.data.toObject());
                // Success keeps its default of false here; a 404 with an HTML body, for instance,
                // reads as "No response (404).".
                return AiAskResponse{.message = u"No response ("_s + QString::number(r.status) + u")."_s};
            },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<AiStatus> AiRepository::status()
{
    const ServerCall<AiStatus> call{
        .path = u"/HelpAssistant/Status"_s,
        .success = Success::anyStatus(),
        .read =
            [](const HttpResponse& r) {
                // Stricter than ask: an object sent with any status other than 200 is ignored, and
                // modelAvailable stays false.
                if (r.status == 200 && r.data.isObject())
                    return AiStatus::fromJson(r.data.toObject());
                return AiStatus{.statusMessage = u"Unavailable"_s};
            },
    };
    co_return co_await _http->call(call);
}

const Provider<std::shared_ptr<AiRepository>> aiRepositoryProvider([](Ref& ref) {
    return std::make_shared<AiRepository>(ref.watch(dioProvider));
});

const FutureProvider<AiStatus> aiStatusProvider(autoDispose, [](Ref& ref) -> QCoro::Task<AiStatus> {
    // The local shared pointer keeps the repository alive while the request is awaited, even if
    // the provider lets go of it.
    const std::shared_ptr<AiRepository> repository = ref.watch(aiRepositoryProvider);
    co_return co_await repository->status();
});

} // namespace quorvel
