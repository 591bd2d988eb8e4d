#include "features/meetings/realtime/meeting_realtime_service.h"

#include "core/diag/diag_log.h"
#include "core/network/signalr/hub_connection.h"
#include "core/util/async.h"
#include "core/util/json_read.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingRealtimeService::MeetingRealtimeService(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
    , _url(hubUrl(_options.apiBaseUrl))
{
    HubConnectionOptions hub;
    hub.url = _url;
    hub.accessTokenFactory = [this] { return _token(); };
    hub.reconnectDelays = kHubReconnectDelays;
    hub.diagTag = QString::fromLatin1(kDiagTag);
    hub.clock = _options.clock;
    _connection = new HubConnection(hub, this);
    _connection->on(u"SettingsChanged"_s, [this](const QJsonArray&) { _onSettingsChanged(); });
    _connection->on(u"DeviceCommand"_s, [this](const QJsonArray& arguments) { _onDeviceCommand(arguments); });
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
    if (path.endsWith("/api"_L1))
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
    if (_stopped || !_connection || _connection->state() != HubConnection::State::Disconnected)
        return;
    spawn(_connect(_connection));
}

QCoro::Task<> MeetingRealtimeService::_connect(QPointer<HubConnection> connection)
{
    std::optional<QString> failure;
    try {
        co_await connection->start();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        diag(QString::fromLatin1(kDiagTag), u"start.FAIL"_s, *failure);
}

void MeetingRealtimeService::stop()
{
    _stopped = true;
    if (!_connection)
        return;
    QPointer<HubConnection> connection = _connection;
    _connection = nullptr;
    // The connection may be the one whose notice is running: it is stopped, then deleted later.
    connection->setParent(nullptr);
    spawn(_close(connection));
}

QCoro::Task<> MeetingRealtimeService::_close(QPointer<HubConnection> connection)
{
    if (connection)
        co_await connection->stop();
    if (connection)
        connection->deleteLater();
}

void MeetingRealtimeService::_onSettingsChanged()
{
    ++_settingsChangeCount;
    diag(QString::fromLatin1(kDiagTag), u"event"_s, u"SettingsChanged"_s);
    Q_EMIT changed();
}

void MeetingRealtimeService::_onDeviceCommand(const QJsonArray& arguments)
{
    const QJsonObject command = arguments.at(0).toObject();
    const QString action = json::text(command, {"action"});
    const QString fingerprint = json::text(command, {"fingerprint"});
    diag(QString::fromLatin1(kDiagTag), u"event"_s, u"DeviceCommand:"_s + action);
    if (!action.isEmpty() && _options.onDeviceCommand)
        _options.onDeviceCommand(action, fingerprint);
    Q_EMIT changed();
}

} // namespace quorvel
