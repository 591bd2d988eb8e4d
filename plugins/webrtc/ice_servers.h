#pragma once

#include "core/platform/web_rtc.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// webrtcbin takes one STUN server as "stun://host:port" and TURN servers as
// "turn(s)://user:password@host:port", user and password percent-encoded.
struct GstIceServers {
    QString stunServer;
    QStringList turnServers;
};
GstIceServers gstIceServers(const QList<RtcIceServer>& servers);

} // namespace quorvel
