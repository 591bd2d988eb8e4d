#include "core/util/path_seg.h"

#include <QUrl>

namespace quorvel::path {

QString seg(const QString& id)
{
    QByteArray encoded = QUrl::toPercentEncoding(id);
    // "." and ".." are unreserved but name the current and parent folder as a whole segment.
    if (encoded == "." || encoded == "..")
        encoded.replace('.', "%2E");
    return QString::fromLatin1(encoded);
}

} // namespace quorvel::path
