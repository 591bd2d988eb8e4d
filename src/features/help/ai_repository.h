#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace quorvel {

class HttpClient;

namespace help_assistant {

// One line of the help assistant's conversation ("user" questions, "assistant" answers and error lines).
struct ChatMessage {
    QString role = {};
    QString content = {};

    QJsonObject toJson() const;
    bool operator==(const ChatMessage&) const = default;
};

} // namespace help_assistant

// The answer to one question.
struct AiAskResponse {
    bool success = false;
    QString answer = {};
    QString message = {};

    static AiAskResponse fromJson(const QJsonObject& j);
};

// Whether the organisation's assistant model can answer.
struct AiStatus {
    bool modelAvailable = false;
    QString statusMessage = {};

    static AiStatus fromJson(const QJsonObject& j);
};

// The organisation server's help assistant: all the answering happens there.
class AiRepository {
public:
    // The model may take its time over an answer.
    static constexpr std::chrono::seconds kAskReceiveTimeout{120};

    explicit AiRepository(std::shared_ptr<HttpClient> http);

    // Any JSON object answer is read, whatever its status; another answer is a failed one naming its
    // status. Throws when the server cannot be reached, is too slow or fails (500 and above).
    QCoro::Task<AiAskResponse> ask(QString question, QList<help_assistant::ChatMessage> history);
    // Unavailable unless the server answers 200 with an object. Throws as `ask` does.
    QCoro::Task<AiStatus> status();

private:
    std::shared_ptr<HttpClient> _http;
};

extern const Provider<std::shared_ptr<AiRepository>> aiRepositoryProvider;
// Fetched again each time a screen starts watching it.
extern const FutureProvider<AiStatus> aiStatusProvider;

} // namespace quorvel
