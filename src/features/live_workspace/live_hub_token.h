#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// How the live workspace's hub clients read the access token: nothing when there is none.
using LiveHubTokenReader = std::function<QCoro::Task<std::optional<QString>>()>;

// The hub connection's token factory over `readToken`: the token, or "" (no token) when there is none.
std::function<QCoro::Task<QString>()> liveHubAccessToken(LiveHubTokenReader readToken);

} // namespace quorvel
