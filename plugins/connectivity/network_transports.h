#pragma once

#include <QNetworkInformation>
#include <QStringList>

namespace quorvel {

// The transports for a reachability and medium: "none" when disconnected; otherwise the medium's word,
// "other" when the backend does not name it.
QStringList transportsOf(QNetworkInformation::Reachability reachability,
                         QNetworkInformation::TransportMedium medium);

} // namespace quorvel
