/*
 * Turns a link into the code, server, title and host of a guest call, or into nothing.
 * parseGuestCallLink first reads the query into a GuestCallLink, then the scheme picks appLink or
 * webLink, which receive that value as a copy and fill its gaps from the path. Values in the query
 * therefore win over those in the path or origin. Both helpers return a link only once they have
 * found a code.
 */
#include "features/guest/guest_call_link.h"

#include "core/util/meeting_link.h"
#include "features/guest/guest_server_address.h"

#include <QUrlQuery>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kAppScheme = u"quorvel"_s;

// A form-encoded query part: percent-decoded, "+" a space.
QString formDecoded(QString encoded)
{
    // The plus signs must go before percent-decoding, or an encoded plus would become a space too:
    // "a+b%2Bc" gives "a b+c".
    encoded.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

// The query's values by key, decoded.
QList<QPair<QString, QString>> queryValues(const QUrl& link)
{
    QList<QPair<QString, QString>> out;
    // Taken fully encoded so that formDecoded does the only decoding; a value decoded twice could
    // change its meaning.
    const QUrlQuery query(link.query(QUrl::FullyEncoded));
    for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded))
        out.append({formDecoded(key), formDecoded(value)});
    return out;
}

// The first value of the keys, in the keys' order, that is not blank; trimmed.
QString firstValue(const QList<QPair<QString, QString>>& query, std::initializer_list<QString> keys)
{
    // The order of the keys outranks the order in the query: for the keys c and code, "code=1&c=2"
    // gives "2", and "c=&code=1" gives "1" because a blank value is passed over.
    for (const QString& key : keys) {
        for (const auto& [name, value] : query) {
            if (name == key && !value.trimmed().isEmpty())
                return value.trimmed();
        }
    }
    return {};
}

// The link's scheme, host and port when the port is not the scheme's own; only for web links.
QString originOf(const QUrl& link)
{
    if ((link.scheme() != u"http"_s && link.scheme() != u"https"_s) || link.host().isEmpty())
        return {};
    // Built from nothing but scheme, host and port, so user info, path, query and fragment do not
    // get into the server address.
    QUrl origin;
    origin.setScheme(link.scheme());
    origin.setHost(link.host());
    const int port = link.port();
    const bool defaultPort =
        (link.scheme() == u"https"_s && port == 443) || (link.scheme() == u"http"_s && port == 80);
    // QUrl gives -1 when the link names no port. Port 8443 is kept, while 443 on https is dropped,
    // so both spellings of one origin compare equal.
    if (port >= 0 && !defaultPort)
        origin.setPort(port);
    return origin.toString(QUrl::FullyEncoded);
}

// A server a link names counts only when it is a plain web server.
QString usableServer(const QString& server)
{
    if (server.isEmpty() || !guestServerAddress(server))
        return {};
    return server;
}

std::optional<GuestCallLink> appLink(const QUrl& link, GuestCallLink found)
{
    const QString host = link.host().toLower();
    const QStringList segments = linkPathSegments(link);
    // These hosts take the code from the query alone; path segments are ignored.
    if (host == u"join"_s || host == u"call"_s) {
        if (found.code.isEmpty())
            return std::nullopt;
        return found;
    }
    if (host == u"j"_s && !segments.isEmpty()) {
        if (found.code.isEmpty())
            found.code = segments.first();
        if (found.code.trimmed().isEmpty())
            return std::nullopt;
        return found;
    }
    return std::nullopt;
}

std::optional<GuestCallLink> webLink(const QUrl& link, GuestCallLink found)
{
    const QStringList segments = linkPathSegments(link);
    // Stops one short of the end, since a last segment "j" has no code after it. The marker may
    // sit below a prefix, and its case does not matter: "/app/J/abc" gives "abc".
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        if (segments.at(i).compare(u"j"_s, Qt::CaseInsensitive) != 0)
            continue;
        if (found.code.isEmpty())
            found.code = segments.at(i + 1).trimmed();
        // The first "j" that has a successor decides; a blank code there ends the search instead
        // of trying a later "j".
        if (found.code.isEmpty())
            return std::nullopt;
        if (found.server.isEmpty())
            found.server = originOf(link);
        return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<GuestCallLink> parseGuestCallLink(const QUrl& link)
{
    const QList<QPair<QString, QString>> query = queryValues(link);
    // Every field may still be empty here, including the code, which the two helpers check.
    const GuestCallLink found{
        .code = firstValue(query, {u"c"_s, u"code"_s}),
        .server = usableServer(firstValue(query, {u"s"_s, u"server"_s, u"api"_s})),
        .title = firstValue(query, {u"t"_s, u"title"_s}),
        .host = firstValue(query, {u"h"_s, u"host"_s, u"by"_s}),
    };
    const QString scheme = link.scheme().toLower();
    if (scheme == kAppScheme)
        return appLink(link, found);
    if (scheme == u"http"_s || scheme == u"https"_s)
        return webLink(link, found);
    return std::nullopt;
}

} // namespace quorvel
