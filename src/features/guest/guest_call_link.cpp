#include "features/guest/guest_call_link.h"

#include "core/util/meeting_link.h"

#include <QUrlQuery>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString firstValue(const QUrlQuery& query, std::initializer_list<QString> keys)
{
    for (const QString& key : keys) {
        const QStringList values = query.allQueryItemValues(key, QUrl::FullyDecoded);
        for (const QString& value : values) {
            if (!value.trimmed().isEmpty())
                return value.trimmed();
        }
    }
    return {};
}

// The link's scheme, host and port when the port is not the scheme's own.
QString originOf(const QUrl& link)
{
    QUrl origin;
    origin.setScheme(link.scheme());
    origin.setHost(link.host());
    const int port = link.port();
    const bool defaultPort =
        (link.scheme() == u"https"_s && port == 443) || (link.scheme() == u"http"_s && port == 80);
    if (port >= 0 && !defaultPort)
        origin.setPort(port);
    return origin.toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<GuestCallLink> parseGuestCallLink(const QUrl& link)
{
    const QUrlQuery query(link);
    GuestCallLink found{
        .code = firstValue(query, {u"c"_s, u"code"_s}),
        .server = firstValue(query, {u"s"_s, u"server"_s, u"api"_s}),
        .title = firstValue(query, {u"t"_s, u"title"_s}),
        .host = firstValue(query, {u"h"_s, u"host"_s, u"by"_s}),
    };
    const QString host = link.host().toLower();
    const QStringList segments = linkPathSegments(link);

    if (host == u"join"_s || host == u"call"_s) {
        if (found.code.isEmpty())
            return std::nullopt;
        return found;
    }
    if (host == u"j"_s && !segments.isEmpty()) {
        if (found.code.isEmpty())
            found.code = segments.first().trimmed();
        if (found.code.isEmpty())
            return std::nullopt;
        return found;
    }
    if (segments.size() >= 2 && segments.first().toLower() == u"j"_s) {
        if (found.code.isEmpty())
            found.code = segments.at(1).trimmed();
        if (found.code.isEmpty())
            return std::nullopt;
        if (found.server.isEmpty())
            found.server = originOf(link);
        return found;
    }
    return std::nullopt;
}

} // namespace quorvel
