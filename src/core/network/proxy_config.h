/*
 * Holds proxy settings as plain values and tells whether they can be used.
 */
#pragma once

#include <QString>

namespace quorvel {

// The user's HTTP proxy settings.
struct ProxyConfig {
    bool enabled = false;
    QString host;
    int port = 0;
    QString user;
    QString password;

    // A host of only spaces or a port of 0 counts as inactive.
    bool isActive() const { return enabled && !host.trimmed().isEmpty() && port > 0; }
    bool hasAuth() const { return !user.trimmed().isEmpty(); }
    bool operator==(const ProxyConfig&) const = default;
};

} // namespace quorvel
