#pragma once

#include "core/network/signalr/hub_keeper.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

namespace quorvel {

class Clock;

// One notice of the chat hub: its name without "direct." ("message", "typing", "read", "reaction",
// "edit", "delete") and a copy of its object.
struct ChatEvent {
    QString kind;
    QJsonObject payload;

    // The payload's "threadId" as text; empty when absent or null.
    QString threadId() const;
};

// The client's one connection to the chat hub. It turns the hub's "direct.*" notices into `events`,
// sends the composer's typing notice, and keeps itself connected: the hub client's own reconnection
// first (0, 2, 5, 10, 20 s), then a timer of its own with growing waits (3, 5, 10, 20, 30 s, then every
// minute). Chat data travels over REST; the hub only carries notices, so nothing missed while
// disconnected is replayed. After `dispose` nothing connects or arms again.
class ChatRealtime : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHubPath = "/hubs/chat";
    static constexpr std::chrono::seconds kStartTimeout = HubKeeper::kStartTimeout;
    static constexpr std::chrono::milliseconds kNullCheckPause = HubKeeper::kNullCheckPause;

    using TokenReader = HubKeeper::TokenReader;

    // Starts nothing. `clock` (the system clock when null) must outlive it.
    ChatRealtime(QUrl baseUrl, TokenReader tokenReader, Clock* clock = nullptr, QObject* parent = nullptr);
    ~ChatRealtime() override;

    // The hub beside the API: trailing slashes and a final "/api" (any letter case) removed, then
    // "/hubs/chat" appended.
    static QUrl hubUrl(const QUrl& baseUrl);

    // Ends when the current attempt to connect ends (at once when connected, disposed, or reconnecting
    // on its own); never fails. Calls made while a start runs share it.
    QCoro::Task<> ensureConnected();
    // Sends "Typing" only while connected; nothing is queued and every error is ignored.
    QCoro::Task<> sendTyping(QString threadId);
    // Stops everything for good; `eventsClosed` tells the listeners.
    void dispose();

    bool isDisposed() const { return _keeper->isDisposed(); }
    bool isConnected() const { return _keeper->isConnected(); }
    // Null while not started, after a failed start and after disposal.
    HubConnection* connection() const { return _keeper->connection(); }

Q_SIGNALS:
    // Delivered to the listeners connected at the time; nothing is kept for later ones.
    void events(const quorvel::ChatEvent& event);
    void eventsClosed();

private:
    void _emit(const QString& kind, const QJsonArray& arguments);

    HubKeeper* _keeper;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::ChatEvent)
