#pragma once

#include "core/network/signalr/hub_connection.h"

#include <QColor>
#include <QCoroTask>
#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;

// Another participant's pointer: where it is on the page (fractions of the page area, 0..1) and when
// it last moved (milliseconds of the local clock).
struct RemoteLaser {
    QString name;
    QColor color;
    double x = 0;
    double y = 0;
    qint64 lastSeen = 0;
};

// The pointer colour of hexadecimal text: "RRGGBB" opaque or "AARRGGBB", one leading "#" allowed;
// anything else is the default laser red.
QColor laserColorFromHex(const QString& text);

// The client of the laser-pointer hub for one open live workspace: it joins the meeting's pointer
// channel, sends the user's own pointer (throttled) and keeps everyone else's pointer until it has not
// moved for a while. `changed` tells the cockpit and the pointer layer to repaint; after `dispose`
// nothing is emitted any more.
class LaserService : public QObject {
    Q_OBJECT
public:
    using TokenReader = std::function<QCoro::Task<std::optional<QString>>()>;

    static constexpr const char* kHubPath = "/hubs/laser-pointer";
    static constexpr QRgb kDefaultColor = 0xFFE53935;
    static constexpr std::chrono::milliseconds kWebSocketServerTimeout{8000};
    static constexpr std::chrono::milliseconds kServerTimeout{30000};
    static constexpr std::chrono::milliseconds kRequestTimeout{2000};
    static constexpr std::chrono::milliseconds kMoveInterval{50};
    static constexpr std::chrono::milliseconds kSweepInterval{400};
    static constexpr std::chrono::milliseconds kExpiry{2500};
    static constexpr std::chrono::milliseconds kRetryPause{120};
    static constexpr int kStartAttempts = 4;
    // One diagnostics line per this many moves, each way.
    static constexpr int kDiagSample = 20;

    LaserService(QString apiBase, TokenReader readToken, Clock* clock = nullptr, QObject* parent = nullptr);
    ~LaserService() override;

    // The base without trailing "/" and without a last "/api", then the hub path.
    QString hubUrl() const;
    HubConnection* connection() const { return _connection; }

    // Connects (WebSockets, else long polling) and joins; never throws. `joined` tells the outcome.
    QCoro::Task<> connect(QString meetingId);
    // The user's own pointer; `visible` false hides it. Visible moves closer than kMoveInterval to the
    // last send are dropped.
    void move(bool visible, double x, double y);
    // The managing user's switch for the participants' pointing: applied at once, then sent.
    QCoro::Task<> setParticipantLaser(bool allow);
    // Leaves the channel and stops; never throws.
    QCoro::Task<> disconnect();
    // Stops the sweep and every notification for good.
    void dispose();

    bool joined() const { return _joined; }
    bool disposed() const { return _disposed; }
    QString ownUserId() const { return _ownUserId; }
    QColor ownColor() const { return _ownColor; }
    bool canManage() const { return _canManage; }
    bool allowParticipants() const { return _allowParticipants; }
    QString lastError() const { return _lastError; }
    // Everyone else's pointer by user id, in the order they appeared.
    const QList<std::pair<QString, RemoteLaser>>& remote() const { return _remote; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _startHub(bool webSockets);
    QCoro::Task<> _join();
    void _onMoved(const QJsonArray& arguments);
    void _onGone(const QJsonArray& arguments);
    void _onPolicy(const QJsonArray& arguments);
    void _sweep();
    void _notify();
    qint64 _now() const;
    qsizetype _indexOf(const QString& userId) const;
    // Whether a message of `userId` is the user's own echo.
    bool _isOwn(const QString& userId) const
    {
        return _joined && !_ownUserId.isEmpty() && userId == _ownUserId;
    }

    QString _base;
    TokenReader _readToken;
    Clock* _clock;
    QPointer<HubConnection> _connection;
    QString _meetingId;
    QPointer<ClockTimer> _sweepTimer;
    qint64 _lastSend = 0;
    int _movesSent = 0;
    int _movesReceived = 0;
    bool _disposed = false;
    QString _ownUserId;
    QColor _ownColor = QColor::fromRgba(kDefaultColor);
    bool _canManage = false;
    bool _allowParticipants = true;
    bool _joined = false;
    QString _lastError;
    QList<std::pair<QString, RemoteLaser>> _remote;
};

} // namespace quorvel
