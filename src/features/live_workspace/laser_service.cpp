/*
 * Shares laser pointers between the participants of a meeting over a SignalR hub. connect() starts
 * the connection, joins the meeting and starts a timer; move() sends the own pointer, while hub
 * notices update the list of remote pointers, from which the timer removes the silent ones. State
 * changes are announced through _notify(), which goes quiet after dispose(). The coroutines can
 * outlive the service, so those that touch members after a co_await hold a QPointer to it and
 * check that first.
 */
#include "features/live_workspace/laser_service.h"

#include "core/diag/diag.h"
#include "core/network/signalr/hub_connection.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/live_workspace/live_hub_token.h"

#include <QJsonObject>
#include <QUrl>

#include <exception>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Turns a caught exception into text for the log and _lastError. The first "Exception: " is cut
// out wherever it stands, 11 characters, and the text before it stays: "Hub Exception: closed"
// becomes "Hub closed".
QString laserErrorText(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = u"unknown error"_s;
    }
    const qsizetype at = text.indexOf(u"Exception: "_s);
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

QJsonObject laserPayload(const QJsonArray& arguments)
{
    return arguments.isEmpty() ? QJsonObject() : arguments.first().toObject();
}

bool laserArgumentIsMap(const QJsonArray& arguments)
{
    return !arguments.isEmpty() && arguments.first().isObject();
}

QString laserFlag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

// Reads RRGGBB as opaque and AARRGGBB with its own alpha, with or without "#": "#FF0000" is solid
// red, "#80FF0000" the same red half transparent. Other lengths, such as "FFF", and text that is
// not hexadecimal give the default colour.
QColor laserColorFromHex(const QString& text)
{
    QString hex = text.trimmed();
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (ok && hex.size() == 6)
        return QColor::fromRgba(0xFF000000u | value);
    if (ok && hex.size() == 8)
        return QColor::fromRgba(value);
    return QColor::fromRgba(LaserService::kDefaultColor);
}

// A null `clock` selects the system clock. Nothing is connected until connect() is called.
LaserService::LaserService(QString apiBase, TokenReader readToken, Clock* clock, QObject* parent)
    : QObject(parent)
    , _base(std::move(apiBase))
    , _readToken(std::move(readToken))
    , _clock(clock ? clock : &Clock::system())
{
}

LaserService::~LaserService()
{
    dispose();
}

QString LaserService::hubUrl() const
{
    QString base = _base;
    // The slashes go first, since a base ending in "/api/" would not match "/api" below.
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.endsWith(u"/api"_s, Qt::CaseInsensitive))
        base.chop(4);
    return base + QString::fromLatin1(kHubPath);
}

qint64 LaserService::_now() const
{
    return _clock->now().toMSecsSinceEpoch();
}

void LaserService::_notify()
{
    if (!_disposed)
        Q_EMIT changed();
}

// Tries WebSockets first and long polling second. Failures do not reach the caller: they end in
// _lastError with _joined false, and changed() tells listeners.
QCoro::Task<> LaserService::connect(QString meetingId)
{
    QPointer<LaserService> self(this);
    _meetingId = meetingId;
    diag(u"laser"_s, u"connect.start"_s, u"meeting="_s + meetingId + u" url="_s + hubUrl());
    try {
        // A failed start has already stopped and forgotten its connection.
        bool overWebSockets = true;
        // The outcome is kept in a flag because C++ does not allow co_await inside a catch block,
        // so the second try has to start after it.
        try {
            co_await _startHub(true);
        } catch (...) {
            overWebSockets = false;
        }
        if (!self)
            co_return;
        if (!overWebSockets)
            co_await _startHub(false);
        if (!self)
            co_return;
        if (_disposed) {
            // Disposed while connecting: what came up is stopped again.
            if (QPointer<HubConnection> late = _connection) {
                // Cleared before the wait, so that nothing else picks up a connection that is
                // being stopped.
                _connection = nullptr;
                co_await late->stop();
                if (late)
                    late->deleteLater();
            }
            co_return;
        }
        co_await _join();
        if (!self || _disposed)
            co_return;
        // _join() does not throw when the hub refuses; it leaves its reason in _lastError. Whether
        // a user id is known decides if joining worked.
        _joined = !_ownUserId.isEmpty();
        diag(u"laser"_s, _joined ? u"connect.ok+joined"_s : u"connect.ok-but-JOIN-FAILED"_s,
             u"userId="_s + _ownUserId + u" canManage="_s + laserFlag(_canManage) + u" allow="_s +
                 laserFlag(_allowParticipants) + u" err="_s + _lastError);
        // A second connect() keeps the timer that is already running.
        if (!_sweepTimer) {
            _sweepTimer = _clock->createTimer(this);
            QObject::connect(_sweepTimer, &ClockTimer::timeout, this, &LaserService::_sweep);
            _sweepTimer->start(kSweepInterval);
        }
        _notify();
    } catch (...) {
        if (!self)
            co_return;
        _joined = false;
        _lastError = laserErrorText(std::current_exception());
        diag(u"laser"_s, u"connect.FAIL"_s, _lastError);
        _notify();
    }
}

// Starts a connection over one transport, with a new HubConnection for each attempt. Only errors
// that mention "null check" are tried again, after a pause; others are thrown to connect() at
// once. If kStartAttempts were 3, attempts 0 and 1 could be repeated and attempt 2 would throw.
QCoro::Task<> LaserService::_startHub(bool webSockets)
{
    QPointer<LaserService> self(this);
    for (int attempt = 0;; ++attempt) {
        HubConnectionOptions options;
        options.url = QUrl(hubUrl());
        options.transports = {webSockets ? HubTransportKind::WebSockets : HubTransportKind::LongPolling};
        options.accessTokenFactory = liveHubAccessToken(_readToken);
        options.requestTimeout = kRequestTimeout;
        options.reconnectDelays = kHubReconnectDelays;
        // WebSockets get their own server timeout for the start; once started, both transports
        // change to kServerTimeout.
        if (webSockets)
            options.serverTimeout = kWebSocketServerTimeout;
        options.diagTag = u"laser"_s;
        options.clock = _clock;
        auto* connection = new HubConnection(options, this);
        connection->on(u"laserMoved"_s, [this](const QJsonArray& a) { _onMoved(a); });
        connection->on(u"laserGone"_s, [this](const QJsonArray& a) { _onGone(a); });
        connection->on(u"laserPolicyChanged"_s, [this](const QJsonArray& a) { _onPolicy(a); });
        // After a reconnect SignalR uses a new connection id and group membership is not carried
        // over, so the meeting is joined again.
        QObject::connect(connection, &HubConnection::reconnected, this, [this](const QString&) {
            if (!_disposed)
                spawn(_join());
        });
        _connection = connection;
        std::exception_ptr failure;
        try {
            co_await connection->start();
        } catch (...) {
            // Kept for later, as stopping the failed connection needs a co_await, which a catch
            // block may not contain.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure) {
            connection->setServerTimeout(kServerTimeout);
            co_return;
        }
        _connection = nullptr;
        QPointer<HubConnection> failed = connection;
        co_await failed->stop();
        if (failed)
            failed->deleteLater();
        if (!self)
            co_return;
        const bool retry =
            laserErrorText(failure).toLower().contains(u"null check"_s) && attempt + 1 < kStartAttempts;
        if (!retry)
            std::rethrow_exception(failure);
        co_await _clock->sleep(kRetryPause);
        if (!self)
            co_return;
    }
}

QCoro::Task<> LaserService::_join()
{
    QPointer<LaserService> self(this);
    QPointer<HubConnection> connection = _connection;
    if (!connection)
        co_return;
    try {
        const QJsonArray arguments{_meetingId};
        const QJsonValue answer = co_await connection->invoke(u"JoinLaser"_s, arguments);
        if (!self || !answer.isObject())
            co_return;
        const QJsonObject o = answer.toObject();
        // Going through QVariant accepts an id sent as a number as well as one sent as text: 42
        // becomes "42".
        _ownUserId = o.value(u"userId"_s).toVariant().toString();
        _ownColor = laserColorFromHex(o.value(u"color"_s).toString());
        // The defaults differ: managing needs an explicit true, while participants are allowed
        // unless the hub says false, so a missing field means no managing but pointers allowed.
        _canManage = o.value(u"canManage"_s) == QJsonValue(true);
        _allowParticipants = o.value(u"allowParticipants"_s) != QJsonValue(false);
        _notify();
    } catch (...) {
        if (self)
            _lastError = u"join: "_s + laserErrorText(std::current_exception());
    }
}

// Visible moves closer together than kMoveInterval are dropped; at 50 ms, moves at 0, 30 and 60
// would send the first and the last. Hiding skips this limit, because a dropped hide would leave
// the pointer standing on the other screens. It still counts as a send, so a move right after it
// may be dropped.
void LaserService::move(bool visible, double x, double y)
{
    const qint64 now = _now();
    if (visible && now - _lastSend < kMoveInterval.count())
        return;
    _lastSend = now;
    ++_movesSent;
    // Logs a sample of the moves, plus each hide: with kDiagSample at 100, numbers 1, 101, 201 and
    // so on.
    if (_movesSent % kDiagSample == 1 || !visible)
        diag(u"laser"_s, u"send"_s,
             u"x=%1 y=%2 vis=%3 connected=%4"_s.arg(x, 0, 'f', 2)
                 .arg(y, 0, 'f', 2)
                 .arg(laserFlag(visible), laserFlag(_joined)));
    QPointer<HubConnection> connection = _connection;
    if (!connection)
        return;
    // Sent without waiting for the hub.
    spawn([](QPointer<HubConnection> c, QJsonArray arguments) -> QCoro::Task<> {
        // The connection and arguments come in as parameters and not as captures: a coroutine
        // copies its parameters into its frame, while captures would vanish with the temporary
        // lambda at the first suspension.
        try {
            if (c)
                co_await c->send(u"MoveLaser"_s, arguments);
        } catch (...) {
            diag(u"laser"_s, u"send.error"_s, laserErrorText(std::current_exception()));
        }
    }(connection, QJsonArray{_meetingId, x, y, visible}));
}

QCoro::Task<> LaserService::setParticipantLaser(bool allow)
{
    // Set and announced before the hub answers, so the interface follows the click at once. No
    // member is touched after the wait, so no guard on the service is needed.
    _allowParticipants = allow;
    _notify();
    QPointer<HubConnection> connection = _connection;
    if (!connection)
        co_return;
    try {
        const QJsonArray arguments{_meetingId, allow};
        co_await connection->invoke(u"SetParticipantLaser"_s, arguments);
    } catch (...) {
        // The local value stays; the hub's next policy notice replaces it.
    }
}

qsizetype LaserService::_indexOf(const QString& userId) const
{
    for (qsizetype i = 0; i < _remote.size(); ++i) {
        if (_remote[i].first == userId)
            return i;
    }
    return -1;
}

void LaserService::_onMoved(const QJsonArray& arguments)
{
    if (_disposed || !laserArgumentIsMap(arguments))
        return;
    const QJsonObject o = laserPayload(arguments);
    const QString userId = o.value(u"userId"_s).toVariant().toString();
    ++_movesReceived;
    if (_movesReceived % kDiagSample == 1)
        diag(u"laser"_s, u"recv"_s,
             u"from="_s + userId + u" name="_s + o.value(u"name"_s).toVariant().toString() + u" sameUser="_s +
                 laserFlag(userId == _ownUserId));
    // The own pointer is drawn from the own position, never from the hub's echo of it.
    if (userId.isEmpty() || _isOwn(userId))
        return;
    const qsizetype at = _indexOf(userId);
    // Only an explicit false hides the pointer; a notice without the field counts as a move.
    if (o.value(u"visible"_s) == QJsonValue(false)) {
        if (at < 0)
            return;
        _remote.removeAt(at);
        _notify();
        return;
    }
    const double x = o.value(u"x"_s).toDouble(0);
    const double y = o.value(u"y"_s).toDouble(0);
    const QString name = o.value(u"name"_s).toVariant().toString();
    // The colour is read when a pointer first appears and kept while its entry lasts. Later
    // notices update the position and time, and the name only if they carry one.
    if (at < 0) {
        _remote.append(
            {userId, RemoteLaser{name, laserColorFromHex(o.value(u"color"_s).toString()), x, y, _now()}});
    } else {
        RemoteLaser& laser = _remote[at].second;
        laser.x = x;
        laser.y = y;
        laser.lastSeen = _now();
        if (!name.isEmpty())
            laser.name = name;
    }
    _notify();
}

void LaserService::_onGone(const QJsonArray& arguments)
{
    if (_disposed || !laserArgumentIsMap(arguments))
        return;
    const QString userId = laserPayload(arguments).value(u"userId"_s).toVariant().toString();
    if (_isOwn(userId))
        return;
    // The pointer may already be gone through a hide or the sweep, and then listeners are not told
    // again.
    const qsizetype at = _indexOf(userId);
    if (at < 0)
        return;
    _remote.removeAt(at);
    _notify();
}

void LaserService::_onPolicy(const QJsonArray& arguments)
{
    if (_disposed || !laserArgumentIsMap(arguments))
        return;
    _allowParticipants = laserPayload(arguments).value(u"allow"_s) != QJsonValue(false);
    _notify();
}

// Removes pointers whose last move is older than kExpiry, for users who vanished without a notice.
// With an expiry of 3000 ms, one last seen at 1000 stays at 4000 and goes at 4001 or later.
void LaserService::_sweep()
{
    const qint64 now = _now();
    const qsizetype before = _remote.size();
    _remote.removeIf([now](const std::pair<QString, RemoteLaser>& p) {
        return now - p.second.lastSeen > kExpiry.count();
    });
    if (_remote.size() != before)
        _notify();
}

// Stops the sweep, tells the hub and then closes the connection. An error from LeaveLaser is
// swallowed so that stop() still runs.
QCoro::Task<> LaserService::disconnect()
{
    QPointer<LaserService> self(this);
    if (_sweepTimer) {
        _sweepTimer->stop();
        _sweepTimer->deleteLater();
        _sweepTimer = nullptr;
    }
    QPointer<HubConnection> connection = _connection;
    if (connection) {
        try {
            const QJsonArray arguments{_meetingId};
            co_await connection->invoke(u"LeaveLaser"_s, arguments);
        } catch (...) {
        }
        if (connection)
            co_await connection->stop();
    }
    if (self)
        _joined = false;
}

// Silences the service for good and may be called repeatedly; the destructor calls it too. It does
// not wait for the hub: LeaveLaser is sent by disconnect(), and a connect() still under way sees
// _disposed and stops what it started.
void LaserService::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    if (_sweepTimer) {
        _sweepTimer->stop();
        _sweepTimer->deleteLater();
        _sweepTimer = nullptr;
    }
}

} // namespace quorvel
