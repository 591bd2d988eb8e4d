#pragma once

#include "core/network/signalr/deferred.h"
#include "core/network/signalr/hub_transport.h"

#include <QList>
#include <chrono>

namespace quorvel {

class Clock;
class HubHttp;

// Records over plain HTTP: a GET held by the server until it has records (the poll), a POST per batch
// of records to send, a DELETE to end. The server takes one POST at a time, so records sent while a
// POST is in flight wait and go together in the next one.
class LongPollingTransport final : public HubTransport {
    Q_OBJECT
public:
    // How long one poll may stay open before it is dropped and sent again.
    static constexpr std::chrono::milliseconds kPollTimeout{100'000};

    // `requestTimeout` bounds the first poll, every POST and the DELETE.
    LongPollingTransport(Clock& clock, std::chrono::milliseconds requestTimeout, QObject* parent = nullptr);
    ~LongPollingTransport() override;

    QString name() const override { return QStringLiteral("LongPolling"); }
    bool inherentKeepAlive() const override { return true; }

    QCoro::Task<> open(QUrl url, QString accessToken) override;
    QCoro::Task<> send(QByteArray records) override;
    QCoro::Task<> stop() override;

private:
    QUrl _pollUrl() const;
    QCoro::Task<> _pollLoop();
    QCoro::Task<> _flush();
    void _end(const QString& error);

    Clock& _clock;
    std::chrono::milliseconds _requestTimeout;
    HubHttp* _polls;
    HubHttp* _sends;
    QUrl _url;
    QString _accessToken;
    bool _running = false;
    bool _opened = false;
    bool _sending = false;
    QByteArray _outgoing;
    QList<Deferred<void>> _outgoingWaiters;
};

} // namespace quorvel
