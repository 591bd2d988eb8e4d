#pragma once

#include "core/network/signalr/hub_connection.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>

namespace quorvel {

class Clock;
class ClockTimer;

// The application-wide client of the meeting-notification hub for one organisation and one session.
// It turns the server's notices into two counters that screens and services follow: `meetingTick`
// (meeting notices) and `settingsTick` ("SettingsChanged"); a reconnection raises both, because notices
// may have been missed meanwhile. It keeps the user in the channels of the meetings open on screen and
// hands device commands to its handler. Listeners are told through `changed` after every counter change.
//
// A lost connection is reconnected after 0, 2, 5, 10 and 20 seconds; a first connection that fails, and
// a connection that could not be brought back, are tried again until the service stops (every minute
// once the short waits are used up): remote wipe, sign-out and settings notices must keep arriving for
// the whole session. Once stopped it never connects again: a new organisation or session gets a new
// service.
class MeetingRealtimeService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHubPath = "/hubs/meeting-notifications";
    static constexpr const char* kDiagTag = "meetingRealtime";
    // Between connection attempts once the reconnection delays are used up.
    static constexpr std::chrono::seconds kRetryInterval{60};
    // The server's notices about meetings; each raises meetingTick.
    static const QStringList& meetingNotices();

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

    // Grows by one with every meeting notice and every reconnection.
    int meetingTick() const { return _meetingTick; }
    // Grows by one with every "SettingsChanged" notice and every reconnection.
    int settingsTick() const { return _settingsTick; }
    const QUrl& url() const { return _url; }
    bool isStopped() const { return _stopped; }
    bool isConnected() const { return _connected; }
    // The meetings whose channels the user should be in, in the order they were joined.
    const QStringList& joinedMeetings() const { return _joined; }
    // Null once stopped.
    HubConnection* connection() const { return _connection; }

    // Connects in the background; a failure only becomes a diagnostics line and a later attempt.
    void start();
    // Closes the connection for good and forgets the joined meetings, also from inside one of its
    // notices. Listeners are not told.
    void stop();

    // Enters the meeting's channel now when connected, else at the next connection. Empty ids are
    // ignored; refusals of the server are ignored.
    QCoro::Task<> joinMeeting(QString meetingId);
    // Leaves the meeting's channel: forgets it, and tells the server when connected.
    QCoro::Task<> leaveMeeting(QString meetingId);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _connect();
    QCoro::Task<> _enterChannels();
    QCoro::Task<> _resume();
    void _onMeetingNotice(const QString& name);
    void _onSettingsChanged();
    void _onDeviceCommand(const QJsonArray& arguments);
    void _onReconnected();
    void _onClosed();
    void _scheduleRetry();
    // Both counters up by one and the listeners told once: what may have been missed is loaded again.
    void _raiseBothTicks();
    QCoro::Task<QString> _token();
    static QCoro::Task<> _invokeQuietly(QPointer<HubConnection> connection, QString method,
                                        QString meetingId);
    static QCoro::Task<> _close(QPointer<HubConnection> connection);

    Options _options;
    QUrl _url;
    QPointer<HubConnection> _connection;
    ClockTimer* _retryTimer;
    QStringList _joined;
    int _meetingTick = 0;
    int _settingsTick = 0;
    // Failed attempts since the last connection; picks the next wait.
    int _failedAttempts = 0;
    bool _connected = false;
    bool _everConnected = false;
    bool _starting = false;
    bool _stopped = false;
};

} // namespace quorvel
