#pragma once

#include "core/network/signalr/deferred.h"
#include "core/network/signalr/hub_connection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;

// Keeps one connection to a hub beside the organisation's API up for as long as it is wanted: the hub
// client's own reconnection first (0, 2, 5, 10, 20 s), then a timer of its own with growing waits (3, 5,
// 10, 20, 30 s, then every minute). A start is given 15 seconds; a start that fails with a "null check"
// error (a server that is still warming up) is tried up to three times, 120 ms apart.
//
// Diagnostics lines, under the tag given: "hub.connected" (address), "hub.reconnected", "hub.closed"
// (error), "hub.connect.FAIL" (error) and "reconnect.in" ("<n>s (attempt <k>)").
class HubKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kStartTimeout{15};
    static constexpr std::chrono::milliseconds kNullCheckPause{120};
    static constexpr int kStartTries = 3;
    // The own reconnection waits; the last one repeats.
    static constexpr std::array<std::chrono::seconds, 6> kReconnectWaits{
        std::chrono::seconds(3),  std::chrono::seconds(5),  std::chrono::seconds(10),
        std::chrono::seconds(20), std::chrono::seconds(30), std::chrono::seconds(60)};

    // Reads the stored access token; none when there is none (an empty token is sent then).
    using TokenReader = std::function<QCoro::Task<std::optional<QString>>()>;
    // Registers the owner's notice handlers on each connection made.
    using Setup = std::function<void(HubConnection& hub)>;

    struct Options {
        // The API's address; the hub's is worked out from it for every attempt (hubUrl).
        QUrl baseUrl;
        // Such as "/hubs/call".
        QString hubPath;
        QString diagTag;
        TokenReader tokenReader;
        Setup setup;
        // The system clock when null; must outlive the keeper.
        Clock* clock = nullptr;
    };

    explicit HubKeeper(Options options, QObject* parent = nullptr);
    ~HubKeeper() override;

    // The hub beside the API: trailing slashes and a final "/api" (any letter case) removed, then the
    // hub's path appended.
    static QUrl hubUrl(const QUrl& baseUrl, const QString& hubPath);

    // Ends when the current attempt to connect ends (at once when connected, disposed, or reconnecting
    // on its own); never fails. Calls made while a start runs share it.
    QCoro::Task<> ensureConnected();
    // Stops the connection and the own timer; nothing reconnects until the next ensureConnected.
    void disconnect();
    // Stops everything for good.
    void dispose();

    bool isDisposed() const { return _disposed; }
    bool isConnected() const;
    // Null while not started, after a failed start, after disconnect and after disposal.
    HubConnection* connection() const { return _hub; }
    // The step of the own reconnection waits last used; 0 after every connection.
    int reconnectAttempt() const { return _reconnectAttempt; }

Q_SIGNALS:
    // The connection came up, went down, began or ended reconnecting, or was stopped.
    void changed();

private:
    QCoro::Task<> _runStart();
    QCoro::Task<> _start(quint64 round);
    HubConnection* _makeHub();
    QCoro::Task<> _disposeHub();
    void _detachHub();
    void _scheduleReconnect();
    void _finishWaiters();
    QUrl _hubUrl() const { return hubUrl(_options.baseUrl, _options.hubPath); }

    Options _options;
    Clock& _clock;
    QPointer<HubConnection> _hub;
    bool _disposed = false;
    bool _connecting = false;
    // Grows with every disconnect, so that a start it interrupted schedules nothing.
    quint64 _round = 0;
    QList<Deferred<void>> _waiters;
    ClockTimer* _reconnectTimer;
    int _reconnectAttempt = 0;
};

} // namespace quorvel
