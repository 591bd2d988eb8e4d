#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quorvel {

// The local addresses a media room's connections gather candidates on: those configured, and the loopback
// address when the room is on this machine, where a media server offers only loopback candidates.
inline QStringList roomLocalAddresses(const QString& roomUrl, QStringList configured)
{
    const QString host = QUrl(roomUrl).host();
    const bool loopback = host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
                          QHostAddress(host).isLoopback();
    if (loopback && !configured.contains(QStringLiteral("127.0.0.1")))
        configured.append(QStringLiteral("127.0.0.1"));
    return configured;
}

} // namespace quorvel
