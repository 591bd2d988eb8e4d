#include "features/guest/guest_server_address.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

std::optional<QString> guestServerAddress(const QString& typed)
{
    QString address = typed.trimmed();
    if (!address.startsWith(u"http://"_s) && !address.startsWith(u"https://"_s)) {
        // An address of another kind ("ftp://…") is not made into a web address.
        if (address.contains(u"://"_s))
            return std::nullopt;
        address.prepend(u"https://"_s);
    }
    while (address.endsWith(u'/'))
        address.chop(1);
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s) || url.host().isEmpty() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    return address;
}

} // namespace quorvel
