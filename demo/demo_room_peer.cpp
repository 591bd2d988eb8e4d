/*
 * Talks to a child process over its standard streams in newline-ended JSON: takeEvents collects
 * what it reports, chatText picks the chat lines out of that, and send writes commands until stop
 * closes the input.
 */
#include "demo_room_peer.h"

#include <QJsonDocument>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace quorvel::demo_room_peer {

QList<QJsonObject> takeEvents(QProcess& peer, QByteArray& pending)
{
    pending += peer.readAllStandardOutput();
    QList<QJsonObject> events;
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        // A line that holds no JSON object still adds an event, an empty one, for which chatText
        // returns nothing.
        events.append(QJsonDocument::fromJson(pending.left(end)).object());
        pending.remove(0, end + 1);
    }
    return events;
}

QString chatText(const QJsonObject& event)
{
    if (event.value(u"event"_s).toString() != u"data"_s ||
        event.value(u"topic"_s).toString() != u"quorvel-call-chat"_s)
        return {};
    const QJsonObject chat = QJsonDocument::fromJson(event.value(u"payload"_s).toString().toUtf8()).object();
    return chat.value(u"t"_s).toString() == u"chat"_s ? chat.value(u"text"_s).toString().trimmed()
                                                      : QString();
}

void stop(QProcess& peer, QObject* listener)
{
    // Cut off first, so that the listener hears nothing of the exit brought about below.
    peer.disconnect(listener);
    peer.closeWriteChannel();
    if (!peer.waitForFinished(3000))
        peer.kill();
    peer.waitForFinished(1000);
}

void send(QProcess& peer, const QString& topic, const QByteArray& payload)
{
    const QJsonObject command{{u"cmd"_s, u"send"_s},
                              {u"topic"_s, topic},
                              {u"payload"_s, QString::fromUtf8(payload)},
                              {u"reliable"_s, true}};
    // Compact JSON has no line breaks of its own, so the added newline ends exactly one command.
    peer.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace quorvel::demo_room_peer
