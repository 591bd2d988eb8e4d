#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

// Whether the organisation's server could be reached about its AI service, and what it said.
struct AiServiceInfo {
    bool serviceUp = false;
    bool reached = false;
    std::optional<int> status;

    bool operator==(const AiServiceInfo&) const = default;
};

inline constexpr std::chrono::seconds kAiServiceInfoTimeout{8};

// Asks the server at `server` about its AI service, on a plain client of its own (none of the shared
// client's steps), with the sign-in token when there is one. Every status is an answer; the service is
// up when the answer is an object whose "serviceUp" is true. Never fails: no connection, a time-out or a
// failed token read give "not reached".
QCoro::Task<AiServiceInfo> fetchAiServiceInfo(QString server,
                                              std::function<QCoro::Task<QString>()> readToken);

} // namespace quorvel
