#pragma once

#include "core/notifications/local_notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

namespace quorvel {

// Desktop notifications through the desktop's notification service on the session bus
// (org.freedesktop.Notifications). The service is asked once what it can do; a notification shown
// again under the same id replaces the one on screen; a click on a notification, or on one of the
// incoming call's buttons, reaches the tap handler with that notification's payload.
//
// Without a notification service the tray's balloon message stands in (a click on it delivers the
// payload of the last one); without either, `show` throws.
class DesktopNotifications : public QObject, public LocalNotifications {
    Q_OBJECT
public:
    static constexpr int kIncomingCallId = 900001;
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kDesktopEntry = "quorvel";

    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The bus name of the service (the standard one unless a test says otherwise).
        QString service = QString::fromLatin1(kService);
        // Shows a balloon message in the tray; false when there is no tray to show it.
        std::function<bool(const QString& title, const QString& body)> trayMessage;
    };

    explicit DesktopNotifications(Options options, QObject* parent = nullptr);
    ~DesktopNotifications() override;

    // Asks the service once for its capabilities; throws when there is no service to ask, and then
    // the next call asks again.
    QCoro::Task<> init();
    bool initialised() const { return _initialised; }

    QCoro::Task<> show(int id, QString title, QString body, QString payload) override;
    // Sets the service up; true when notifications can be shown, by the service or by the tray.
    QCoro::Task<bool> requestPermission() override;
    // A click cannot start a closed application here: there is never a launch payload.
    QCoro::Task<std::optional<QJsonObject>> launchPayload() override;
    QCoro::Task<> cancelIncomingCall() override;

    // The tray's balloon message was clicked.
    void trayMessageClicked();

private Q_SLOTS:
    void _onActionInvoked(uint serviceId, const QString& action);
    void _onClosed(uint serviceId, uint reason);

private:
    bool _showInTray(const QString& title, const QString& body, const QString& payload);

    Options _options;
    bool _initialised = false;
    bool _bodyMarkup = false;
    // Our ids to the service's, so that an id shown again replaces its notification.
    QHash<int, uint> _serviceIds;
    QHash<uint, QString> _payloads;
    QString _lastTrayPayload;
};

} // namespace quorvel
