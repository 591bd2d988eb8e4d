#pragma once

#include <QString>
#include <optional>

namespace quorvel {

// The server a guest joins against, from what was typed or what a link names: trimmed, "https://" put
// in front unless it starts with "http://" or "https://", trailing "/" removed. None unless the result
// is an http or https address with a host and no user name or password: the address comes from
// outside, and a guest's name and code must not go anywhere else.
std::optional<QString> guestServerAddress(const QString& typed);

} // namespace quorvel
