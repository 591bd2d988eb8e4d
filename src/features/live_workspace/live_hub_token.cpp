/*
 * Adapts a reader of optional tokens to one yielding plain text, treating a missing reader like a
 * missing token.
 */
#include "features/live_workspace/live_hub_token.h"

namespace quorvel {

std::function<QCoro::Task<QString>()> liveHubAccessToken(LiveHubTokenReader readToken)
{
    // The reader lives in the closure, not the coroutine frame, so the returned function must
    // outlive each task it starts.
    return [readToken = std::move(readToken)]() -> QCoro::Task<QString> {
        if (!readToken)
            co_return QString();
        const std::optional<QString> token = co_await readToken();
        co_return token.value_or(QString());
    };
}

} // namespace quorvel
