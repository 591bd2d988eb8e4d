#pragma once

#include "core/desktop/app_lifecycle_provider.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;
class PresenceRepository;

// The user's presence and the cache of other users' presence. While the user is signed in it tells the
// server what the user is doing (a heartbeat at construction, every 30 seconds and at each change of
// the application's lifecycle) and asks again for the statuses of every user it has been asked to
// watch. It lives as long as the application; listeners hear `changed` when the manual status or any
// cached status changes.
class PresenceController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kHeartbeatInterval{30};
    static constexpr std::chrono::milliseconds kQueryDelay{250};

    struct Services {
        // The repository to use now (the organisation may change while the controller lives).
        std::function<std::shared_ptr<PresenceRepository>()> repository;
        // True while the user is signed in; asked before every heartbeat and query.
        std::function<bool()> isActive;
        // A live meeting is open.
        std::function<bool()> liveMeetingActive;
        // How many call screens and live workspaces are open.
        std::function<int()> busyScreens;
    };

    // `clock` (the system clock when null) must outlive the controller.
    explicit PresenceController(Services services, Clock* clock = nullptr, QObject* parent = nullptr);
    ~PresenceController() override;

    // "auto", "away" or "dnd".
    QString manual() const { return _manual; }
    // Keeps "away" and "dnd" and makes anything else "auto"; tells the server and beats at once.
    QCoro::Task<> setManual(QString status);
    // Asks for the statuses of these users: ids not yet known go out together after a short quiet.
    void watch(const QStringList& userIds);
    // The last status the server gave for the user, or "offline".
    QString statusFor(const QString& userId) const;

    // What the heartbeat says the user is doing now.
    QString activity() const;
    bool isForeground() const { return _foreground; }
    bool isQueryPending() const;

    // The session ended: the next user starts with the automatic status and learns others' statuses
    // afresh.
    void forgetSession();

Q_SIGNALS:
    void changed();

private:
    void _onLifecycle(AppLifecycleState state);
    void _tick();
    QCoro::Task<> _beat();
    void _refreshWatched();
    void _scheduleQuery();
    QCoro::Task<> _runQuery();
    std::shared_ptr<PresenceRepository> _repo() const;

    Services _services;
    ClockTimer* _heartbeat;
    ClockTimer* _queryTimer;
    bool _foreground = true;
    QString _manual = QStringLiteral("auto");
    QHash<QString, QString> _statuses;
    QSet<QString> _pending;
    bool _beating = false;
    int _beatsOwed = 0;
};

} // namespace quorvel
