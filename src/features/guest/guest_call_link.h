#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quorvel {

// What a guest-call link carries: the call's code, the server that runs it, and the call's title and
// host for the join page. Every field is trimmed; the server may be empty.
struct GuestCallLink {
    QString code;
    QString server;
    QString title;
    QString host;

    bool operator==(const GuestCallLink&) const = default;
};

// The guest-call link in `link`, or none. Accepted forms: host "join" or "call" with a code key; host
// "j" with the code as first path segment (or a code key); a first path segment "j" followed by the
// code, whose server defaults to the link's own origin. Query keys: c/code, s/server/api, t/title,
// h/host/by; the first non-blank value of each wins.
std::optional<GuestCallLink> parseGuestCallLink(const QUrl& link);

} // namespace quorvel
