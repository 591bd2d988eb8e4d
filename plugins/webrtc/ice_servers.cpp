#include "ice_servers.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// "host:port" out of "stun:host:port?transport=udp" after the scheme.
QString hostPort(QString rest)
{
    const qsizetype query = rest.indexOf(u'?');
    if (query >= 0)
        rest.truncate(query);
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    return rest;
}

QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

GstIceServers gstIceServers(const QList<RtcIceServer>& servers)
{
    GstIceServers result;
    for (const RtcIceServer& server : servers) {
        const QString url = server.urls.trimmed();
        const qsizetype colon = url.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString scheme = url.left(colon).toLower();
        const QString address = hostPort(url.mid(colon + 1));
        if (address.isEmpty())
            continue;
        if (scheme == "stun"_L1 || scheme == "stuns"_L1) {
            if (result.stunServer.isEmpty())
                result.stunServer = u"stun://"_s + address;
        } else if (scheme == "turn"_L1 || scheme == "turns"_L1) {
            result.turnServers << scheme + u"://"_s + encoded(server.username) + u':' +
                                      encoded(server.credential) + u'@' + address;
        }
    }
    return result;
}

} // namespace quorvel
