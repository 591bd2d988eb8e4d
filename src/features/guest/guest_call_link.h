#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quorvel {

// What a guest-call link carries: the call's code, the server that runs it, and the call's title and
// host for the join page. The code is never blank; the server, title and host may be empty.
struct GuestCallLink {
    QString code;
    QString server;
    QString title;
    QString host;

    bool operator==(const GuestCallLink&) const = default;
};

// The guest-call link in `link`, or none. Accepted forms: the app's own links with host "join" or
// "call" and a code key, or host "j" with the code as first path segment (or a code key); web links
// (http, https) with a path segment "j" followed by the code, whose server defaults to the link's own
// origin. Query keys: c/code, s/server/api, t/title, h/host/by; the first non-blank value of each
// wins. Links come from outside: other schemes give none, and a server that is not a plain web server
// (guestServerAddress) counts as not given.
std::optional<GuestCallLink> parseGuestCallLink(const QUrl& link);

} // namespace quorvel
