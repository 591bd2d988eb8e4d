#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// The one rule by which typed and stored organisation addresses are compared: trimmed, "https://" in
// front when no scheme is given, every trailing "/" removed. Letter case is kept.
QString normalizeOrgUrl(const QString& text);

// One saved organisation: the address the user typed (normalised), the API base address the shared
// HTTP client uses for it, its name, and when it was added and last used (local time).
struct Organization {
    QString url;
    QString apiUrl;
    QString customerName;
    QDateTime addedAt;
    QDateTime lastUsedAt;

    // The name when known, else the host of `url`, else `url` itself.
    QString displayName() const;
    // The host of `apiUrl`, else `apiUrl` itself.
    QString host() const;

    // Whether both addresses name the same organisation as `other`'s, after normalisation.
    bool sameAddresses(const Organization& other) const;

    // Lenient: missing texts read empty, missing or unreadable dates read as absent.
    static Organization fromJson(const QJsonObject& j);
    // The stored form, keys in the order "url", "apiUrl", "customerName", "addedAt", "lastUsedAt"; the
    // dates only when set.
    QByteArray toJson() const;

    bool operator==(const Organization&) const = default;
};

// The first saved organisation whose API base, normalised, is the current server address normalised.
const Organization* currentOrganization(const QList<Organization>& saved, const QString& apiBaseUrl);

// The host of `address` when it parses as an address with a host; empty otherwise.
QString addressHost(const QString& address);

} // namespace quorvel
