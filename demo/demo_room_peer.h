#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class QObject;
class QProcess;

namespace quorvel::demo_room_peer {

// What the demo's people in a media room (LiveKit SDK peers under Node, rtc_node_peer.js) print and are
// told, one JSON object a line.

// The whole lines the peer printed since the last call; a line not yet finished waits in `pending`.
QList<QJsonObject> takeEvents(QProcess& peer, QByteArray& pending);
// The text of a chat line the peer received (a "data" event on the call's chat topic), trimmed; empty for
// any other event.
QString chatText(const QJsonObject& event);
// Lets the peer leave the room as the demo ends, and ends it when it does not go within a few seconds;
// it tells nobody any more.
void stop(QProcess& peer, QObject* listener);
// Tells the peer to send `payload` to everyone in the room on `topic`, reliably.
void send(QProcess& peer, const QString& topic, const QByteArray& payload);

} // namespace quorvel::demo_room_peer
