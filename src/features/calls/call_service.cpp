/*
 * Turns call hub notices into Qt signals and call actions into hub invocations. A HubKeeper runs
 * the connection; the setup callback given to it registers the handlers, which drop notices that
 * carry no object or come after dispose. Outgoing calls first await ensureConnected, then look up
 * the connection and invoke with a time limit; a failure ends in a log line and a false or empty
 * result.
 */
#include "features/calls/call_service.h"

#include "core/diag/diag.h"
#include "core/network/signalr/hub_connection.h"
#include "core/network/signalr/hub_exception.h"
#include "core/util/json_read.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kTag = QString::fromLatin1(CallService::kDiagTag);

// The call events, in the order their handlers are registered.
const QStringList& eventNames()
{
    static const QStringList names{u"callAccepted"_s, u"callDeclined"_s, u"participantLeft"_s, u"callEnded"_s,
                                   u"callHandled"_s};
    return names;
}

// The object a notice carries, or none when its first argument is anything else.
std::optional<QJsonObject> firstMap(const QJsonArray& arguments)
{
    // Only the first argument counts: [{"callId":"7"}, 3] yields the object, while [] and ["7"]
    // yield none. An empty object still passes.
    if (arguments.isEmpty() || !arguments.first().isObject())
        return std::nullopt;
    return arguments.first().toObject();
}

} // namespace

CallService::CallService(QUrl baseUrl, TokenReader tokenReader, Clock* clock, QObject* parent)
    : QObject(parent)
{
    // _keeper stays null from here on, which is why the methods below test it before use.
    if (baseUrl.isEmpty())
        return;
    HubKeeper::Options options;
    options.baseUrl = std::move(baseUrl);
    options.hubPath = QString::fromLatin1(kHubPath);
    options.diagTag = kTag;
    options.tokenReader = std::move(tokenReader);
    options.clock = clock;
    options.setup = [self = QPointer<CallService>(this)](HubConnection& hub) {
        // The connection may still be stopping when this service has gone.
        hub.on(u"incomingCall"_s, [self](const QJsonArray& arguments) {
            if (self)
                self->_onIncoming(arguments);
        });
        for (const QString& name : eventNames()) {
            hub.on(name, [self, name](const QJsonArray& arguments) {
                if (self)
                    self->_onEvent(name, arguments);
            });
        }
    };
    _keeper = new HubKeeper(std::move(options), this);
    connect(_keeper, &HubKeeper::changed, this, [this] {
        if (!_disposed)
            Q_EMIT changed();
    });
}

CallService::~CallService()
{
    dispose();
}

QUrl CallService::hubUrl(const QUrl& baseUrl)
{
    return HubKeeper::hubUrl(baseUrl, QString::fromLatin1(kHubPath));
}

HubConnection* CallService::connection() const
{
    return _keeper ? _keeper->connection() : nullptr;
}

QCoro::Task<> CallService::ensureConnected()
{
    if (!_keeper)
        co_return;
    // The keeper belongs to this service; the service may go while the start runs.
    const QPointer<HubKeeper> keeper = _keeper;
    co_await keeper->ensureConnected();
}

void CallService::disconnect()
{
    if (_keeper)
        _keeper->disconnect();
}

bool CallService::connected() const
{
    return _keeper && _keeper->isConnected();
}

void CallService::dispose()
{
    if (_disposed)
        return;
    // Set before the keeper is disposed, so that state changes it reports while shutting down are
    // not passed on as changed(). It also keeps closed() to one emission when the destructor
    // follows an explicit dispose.
    _disposed = true;
    if (_keeper)
        _keeper->dispose();
    Q_EMIT closed();
}

void CallService::_onIncoming(const QJsonArray& arguments)
{
    const std::optional<QJsonObject> payload = firstMap(arguments);
    if (_disposed || !payload)
        return;
    Q_EMIT incoming(IncomingCall::fromMap(*payload));
}

void CallService::_onEvent(const QString& kind, const QJsonArray& arguments)
{
    const std::optional<QJsonObject> payload = firstMap(arguments);
    if (_disposed || !payload)
        return;
    Q_EMIT events(CallEvent{kind, *payload});
}

QCoro::Task<bool> CallService::_invoke(QString method, QJsonArray arguments)
{
    const QPointer<CallService> self(this);
    co_await ensureConnected();
    // Looked up only after the wait: before it there may be no connection, and by now the service
    // may be gone, in which case no member may be read.
    const QPointer<HubConnection> hub = self ? connection() : nullptr;
    if (!hub) {
        diag(kTag, method + u".no-conn"_s, u"hub is down"_s);
        co_return false;
    }
    try {
        // The service may go during this wait too, so the lines after it use only the coroutine's
        // own copies and file constants.
        co_await hub->invoke(method, arguments, kInvokeTimeout);
    } catch (...) {
        diag(kTag, method + u".FAIL"_s, hubErrorText(std::current_exception()));
        co_return false;
    }
    // True means the invocation ended without an exception; the hub's answer is not looked at.
    co_return true;
}

QCoro::Task<std::optional<QJsonObject>> CallService::startCall(QString threadId, bool video)
{
    const QPointer<CallService> self(this);
    co_await ensureConnected();
    const QPointer<HubConnection> hub = self ? connection() : nullptr;
    if (!hub || hub->state() != HubConnection::State::Connected) {
        diag(kTag, u"start.not-connected"_s, u"hub is down"_s);
        co_return std::nullopt;
    }
    QJsonArray arguments;
    arguments.append(threadId);
    arguments.append(video);
    try {
        const QJsonValue answer = co_await hub->invoke(u"StartCall"_s, arguments, kInvokeTimeout);
        // The type must match too: {"ok": true} is returned, while {"ok": 1}, {"ok": "true"} or a
        // missing "ok" is logged and gives none.
        if (answer.isObject() && answer.toObject().value("ok"_L1) == QJsonValue(true))
            co_return answer.toObject();
        diag(kTag, u"start-bad"_s, json::text(answer));
    } catch (...) {
        diag(kTag, u"start.FAIL"_s, hubErrorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<> CallService::accept(QString callId)
{
    const QJsonArray arguments{callId};
    // The result is dropped here, as in decline and leave, so a caller cannot tell a failure; only
    // the log shows it.
    co_await _invoke(u"Accept"_s, arguments);
}

QCoro::Task<> CallService::decline(QString callId)
{
    const QJsonArray arguments{callId};
    co_await _invoke(u"Decline"_s, arguments);
}

QCoro::Task<> CallService::leave(QString callId)
{
    const QJsonArray arguments{callId};
    co_await _invoke(u"Leave"_s, arguments);
}

QCoro::Task<bool> CallService::addParticipants(QString callId, QStringList emails)
{
    // The emails travel as one nested array, so the hub gets two arguments: ["c1", ["a", "b"]].
    return _invoke(u"AddParticipants"_s, QJsonArray{callId, QJsonArray::fromStringList(emails)});
}

} // namespace quorvel
