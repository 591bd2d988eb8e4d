/*
 * Converts saved organisations to and from JSON and compares them by address. Comparisons
 * normalise both sides first, so differences in outer spaces, a missing scheme or trailing slashes
 * do not matter. The names for display fall back to the raw address when no host can be read from
 * it.
 */
#include "domain/organization.h"

#include "core/util/json_read.h"
#include "core/util/ordered_json.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The stored dates are local wall-clock times without a zone designator.
QString storedDate(const QDateTime& at)
{
    // Converted first because the format carries no offset: a UTC value would otherwise be stored
    // with its UTC clock reading.
    return at.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

} // namespace

QString normalizeOrgUrl(const QString& text)
{
    QString result = text.trimmed();
    if (result.isEmpty())
        return result;
    if (!result.contains(u"://"_s))
        result.prepend(u"https://"_s);
    while (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString addressHost(const QString& address)
{
    // An address without a scheme, such as "example.org", parses as a path and gives an empty
    // host.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

const Organization* currentOrganization(const QList<Organization>& saved, const QString& apiBaseUrl)
{
    const QString current = normalizeOrgUrl(apiBaseUrl);
    for (const Organization& organization : saved) {
        // The result points into `saved`, so it holds only while that list lives and is not
        // changed.
        if (normalizeOrgUrl(organization.apiUrl) == current)
            return &organization;
    }
    return nullptr;
}

QString Organization::displayName() const
{
    if (!customerName.isEmpty())
        return customerName;
    const QString urlHost = addressHost(url);
    return urlHost.isEmpty() ? url : urlHost;
}

QString Organization::host() const
{
    const QString apiHost = addressHost(apiUrl);
    return apiHost.isEmpty() ? apiUrl : apiHost;
}

bool Organization::sameAddresses(const Organization& other) const
{
    return normalizeOrgUrl(url) == normalizeOrgUrl(other.url) &&
           normalizeOrgUrl(apiUrl) == normalizeOrgUrl(other.apiUrl);
}

Organization Organization::fromJson(const QJsonObject& j)
{
    return {
        .url = json::text(j, {"url"}),
        .apiUrl = json::text(j, {"apiUrl"}),
        .customerName = json::text(j, {"customerName"}),
        .addedAt = json::localDate(j, {"addedAt"}),
        .lastUsedAt = json::localDate(j, {"lastUsedAt"}),
    };
}

QByteArray Organization::toJson() const
{
    JsonFields fields{
        {u"url"_s, url},
        {u"apiUrl"_s, apiUrl},
        {u"customerName"_s, customerName},
    };
    if (addedAt.isValid())
        fields.append({u"addedAt"_s, storedDate(addedAt)});
    if (lastUsedAt.isValid())
        fields.append({u"lastUsedAt"_s, storedDate(lastUsedAt)});
    return orderedJsonObject(fields);
}

} // namespace quorvel
