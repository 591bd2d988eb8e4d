#pragma once

#include "core/network/signalr/hub_connection.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

namespace quorvel {

class Clock;

// The application-wide client of the meeting-notification hub for one organisation and one session.
// It counts the server's "SettingsChanged" notices and hands device commands to its handler; every
// notice tells its listeners through `changed`. Once stopped it never connects again: a new
// organisation or session gets a new service.
class MeetingRealtimeService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHubPath = "/hubs/meeting-notifications";
    static constexpr const char* kDiagTag = "meetingRealtime";

    using DeviceCommandHandler = std::function<void(const QString& action, const QString& fingerprint)>;

    struct Options {
        // The organisation's API base address; the hub lives beside it.
        QUrl apiBaseUrl;
        // The session's bearer token, read on every connection attempt.
        std::function<QCoro::Task<QString>()> accessToken;
        DeviceCommandHandler onDeviceCommand;
        // Reconnection waits run on it; the system clock when null. Must outlive the service.
        Clock* clock = nullptr;
    };

    explicit MeetingRealtimeService(Options options, QObject* parent = nullptr);
    ~MeetingRealtimeService() override;

    // The API base without a trailing "/api", plus the hub's path.
    static QUrl hubUrl(const QUrl& apiBaseUrl);

    // Grows by one with every "SettingsChanged" notice.
    int settingsChangeCount() const { return _settingsChangeCount; }
    const QUrl& url() const { return _url; }
    bool isStopped() const { return _stopped; }
    // Null once stopped.
    HubConnection* connection() const { return _connection; }

    // Connects in the background; a failure only becomes a diagnostics line.
    void start();
    // Closes the connection for good, also from inside one of its notices.
    void stop();

Q_SIGNALS:
    void changed();

private:
    void _onSettingsChanged();
    void _onDeviceCommand(const QJsonArray& arguments);
    QCoro::Task<QString> _token();
    static QCoro::Task<> _connect(QPointer<HubConnection> connection);
    static QCoro::Task<> _close(QPointer<HubConnection> connection);

    Options _options;
    QUrl _url;
    QPointer<HubConnection> _connection;
    int _settingsChangeCount = 0;
    bool _stopped = false;
};

} // namespace quorvel
