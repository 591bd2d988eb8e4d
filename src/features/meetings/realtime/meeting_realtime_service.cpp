#include "features/meetings/realtime/meeting_realtime_service.h"

#include "core/diag/diag.h"
#include "core/network/signalr/hub_connection.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/json_read.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kTag = QString::fromLatin1(MeetingRealtimeService::kDiagTag);
const QString kJoin = u"JoinMeetingChannel"_s;
const QString kLeave = u"LeaveMeetingChannel"_s;

} // namespace

const QStringList& MeetingRealtimeService::meetingNotices()
{
    static const QStringList notices{u"OnMeetingUpdated"_s,          u"OnMeetingInvitation"_s,
                                     u"OnMeetingStarted"_s,          u"OnMeetingReminder"_s,
                                     u"OnMeetingLifecycleChanged"_s, u"OnNotificationReceived"_s};
    return notices;
}

MeetingRealtimeService::MeetingRealtimeService(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
    , _url(hubUrl(_options.apiBaseUrl))
{
    Clock& clock = _options.clock ? *_options.clock : Clock::system();
    _retryTimer = clock.createTimer(this);
    _retryTimer->setSingleShot(true);
    connect(_retryTimer, &ClockTimer::timeout, this, &MeetingRealtimeService::start);

    HubConnectionOptions hub;
    hub.url = _url;
    hub.accessTokenFactory = [this] { return _token(); };
    hub.reconnectDelays = kHubReconnectDelays;
    hub.diagTag = kTag;
    hub.clock = _options.clock;
    _connection = new HubConnection(hub, this);
    for (const QString& notice : meetingNotices())
        _connection->on(notice, [this, notice](const QJsonArray&) { _onMeetingNotice(notice); });
    _connection->on(u"SettingsChanged"_s, [this](const QJsonArray&) { _onSettingsChanged(); });
    _connection->on(u"DeviceCommand"_s, [this](const QJsonArray& arguments) { _onDeviceCommand(arguments); });
    connect(_connection, &HubConnection::reconnected, this, &MeetingRealtimeService::_onReconnected);
    connect(_connection, &HubConnection::closed, this, &MeetingRealtimeService::_onClosed);
}

MeetingRealtimeService::~MeetingRealtimeService()
{
    stop();
}

QUrl MeetingRealtimeService::hubUrl(const QUrl& apiBaseUrl)
{
    QUrl url = apiBaseUrl;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    if (path.endsWith("/api"_L1, Qt::CaseInsensitive))
        path.chop(4);
    url.setPath(path + QString::fromLatin1(kHubPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QCoro::Task<QString> MeetingRealtimeService::_token()
{
    // A retired service must not carry the current session's token anywhere.
    if (_stopped)
        throw std::runtime_error("The meeting notification client was stopped");
    const QPointer<MeetingRealtimeService> self(this);
    const QString token = co_await _options.accessToken();
    if (!self || self->_stopped)
        throw std::runtime_error("The meeting notification client was stopped");
    co_return QString(token);
}

void MeetingRealtimeService::start()
{
    if (_stopped || _starting || !_connection || _connection->state() != HubConnection::State::Disconnected)
        return;
    _retryTimer->stop();
    spawn(_connect());
}

QCoro::Task<> MeetingRealtimeService::_connect()
{
    const QPointer<MeetingRealtimeService> self(this);
    const QPointer<HubConnection> connection = _connection;
    const bool resumed = _everConnected;
    _starting = true;
    std::optional<QString> failure;
    try {
        co_await connection->start();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _starting = false;
    if (_stopped)
        co_return;
    if (failure) {
        diag(kTag, u"startError"_s, *failure);
        _scheduleRetry();
        co_return;
    }
    _connected = true;
    _everConnected = true;
    _failedAttempts = 0;
    co_await _enterChannels();
    if (!self || _stopped)
        co_return;
    diag(kTag, u"start"_s,
         u"connected=%1 url=%2"_s.arg(_connected ? u"true"_s : u"false"_s, _url.toString()));
    // A connection made again after one was lost may have missed notices, as after a reconnection.
    if (resumed)
        _raiseBothTicks();
}

QCoro::Task<> MeetingRealtimeService::_enterChannels()
{
    const QPointer<MeetingRealtimeService> self(this);
    const QStringList joined = _joined;
    for (const QString& meetingId : joined) {
        if (!self || !_connection)
            co_return;
        co_await _invokeQuietly(_connection, kJoin, meetingId);
    }
}

QCoro::Task<> MeetingRealtimeService::_invokeQuietly(QPointer<HubConnection> connection, QString method,
                                                     QString meetingId)
{
    QJsonArray arguments;
    arguments.append(meetingId);
    try {
        if (connection)
            co_await connection->invoke(method, arguments);
    } catch (...) {
        // The channel only speeds up notices; the counters still follow the user's own notices.
    }
}

QCoro::Task<> MeetingRealtimeService::joinMeeting(QString meetingId)
{
    if (meetingId.isEmpty() || _stopped)
        co_return;
    if (!_joined.contains(meetingId))
        _joined.append(meetingId);
    if (_connected)
        co_await _invokeQuietly(_connection, kJoin, meetingId);
}

QCoro::Task<> MeetingRealtimeService::leaveMeeting(QString meetingId)
{
    if (meetingId.isEmpty())
        co_return;
    _joined.removeAll(meetingId);
    if (_connected)
        co_await _invokeQuietly(_connection, kLeave, meetingId);
}

void MeetingRealtimeService::stop()
{
    _stopped = true;
    _connected = false;
    _joined.clear();
    _retryTimer->stop();
    if (!_connection)
        return;
    QPointer<HubConnection> connection = _connection;
    _connection = nullptr;
    // The connection may be the one whose notice is running: it is stopped, then deleted later.
    connection->setParent(nullptr);
    disconnect(connection, nullptr, this, nullptr);
    spawn(_close(connection));
}

QCoro::Task<> MeetingRealtimeService::_close(QPointer<HubConnection> connection)
{
    if (connection)
        co_await connection->stop();
    if (connection)
        connection->deleteLater();
}

void MeetingRealtimeService::_scheduleRetry()
{
    if (_stopped)
        return;
    // The short waits of a reconnection first (its immediate attempt has just failed), then every minute.
    const auto& delays = kHubReconnectDelays;
    const std::size_t next = std::size_t(_failedAttempts) + 1;
    ++_failedAttempts;
    const std::chrono::milliseconds wait =
        next < delays.size() ? delays[next] : std::chrono::milliseconds(kRetryInterval);
    _retryTimer->start(wait);
}

void MeetingRealtimeService::_onReconnected()
{
    _connected = true;
    _failedAttempts = 0;
    spawn(_resume());
}

QCoro::Task<> MeetingRealtimeService::_resume()
{
    const QPointer<MeetingRealtimeService> self(this);
    co_await _enterChannels();
    if (!self || _stopped)
        co_return;
    diag(kTag, u"event"_s, u"reconnected"_s);
    _raiseBothTicks();
}

void MeetingRealtimeService::_raiseBothTicks()
{
    ++_settingsTick;
    ++_meetingTick;
    Q_EMIT changed();
}

void MeetingRealtimeService::_onClosed()
{
    _connected = false;
    if (_stopped)
        return;
    // The hub's own reconnection gave up or the server ended the connection: keep trying each minute.
    _failedAttempts = int(kHubReconnectDelays.size());
    _scheduleRetry();
}

void MeetingRealtimeService::_onMeetingNotice(const QString& name)
{
    ++_meetingTick;
    diag(kTag, u"event"_s, name);
    Q_EMIT changed();
}

void MeetingRealtimeService::_onSettingsChanged()
{
    ++_settingsTick;
    diag(kTag, u"event"_s, u"SettingsChanged"_s);
    Q_EMIT changed();
}

void MeetingRealtimeService::_onDeviceCommand(const QJsonArray& arguments)
{
    const QJsonObject command = arguments.at(0).toObject();
    const QString action = json::text(command, {"action"});
    const QString fingerprint = json::text(command, {"fingerprint"});
    diag(kTag, u"event"_s, u"DeviceCommand:"_s + action);
    if (!action.isEmpty() && _options.onDeviceCommand)
        _options.onDeviceCommand(action, fingerprint);
}

} // namespace quorvel
