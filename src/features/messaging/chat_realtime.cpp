/*
 * Turns the chat hub's notices into `events` signals and sends typing notices back. The connection
 * itself belongs to a HubKeeper, which gets a setup callback that registers one handler per
 * notice; each handler passes through `_emit`, where unusable notices are dropped.
 */
#include "features/messaging/chat_realtime.h"

#include "core/network/signalr/hub_connection.h"
#include "core/util/json_read.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The server's notices, in the order their handlers are registered.
const QStringList& notices()
{
    static const QStringList names{u"direct.message"_s,  u"direct.typing"_s, u"direct.read"_s,
                                   u"direct.reaction"_s, u"direct.edit"_s,   u"direct.delete"_s};
    return names;
}

} // namespace

QString ChatEvent::threadId() const
{
    return json::text(payload.value("threadId"_L1));
}

ChatRealtime::ChatRealtime(QUrl baseUrl, TokenReader tokenReader, Clock* clock, QObject* parent)
    : QObject(parent)
{
    HubKeeper::Options options;
    options.baseUrl = std::move(baseUrl);
    options.hubPath = QString::fromLatin1(kHubPath);
    options.diagTag = u"chat"_s;
    options.tokenReader = std::move(tokenReader);
    options.clock = clock;
    options.setup = [self = QPointer<ChatRealtime>(this)](HubConnection& hub) {
        for (const QString& name : notices()) {
            // Cuts the seven characters of "direct.", so "direct.typing" becomes "typing". Every
            // name in `notices` must keep that prefix.
            const QString kind = name.mid(7);
            // The connection may still be stopping when this client has gone.
            hub.on(name, [self, kind](const QJsonArray& arguments) {
                if (self)
                    self->_emit(kind, arguments);
            });
        }
    };
    _keeper = new HubKeeper(std::move(options), this);
}

ChatRealtime::~ChatRealtime()
{
    // The keeper is a child object, deleted only after this body has run, so it can still be used
    // here.
    dispose();
}

QUrl ChatRealtime::hubUrl(const QUrl& baseUrl)
{
    return HubKeeper::hubUrl(baseUrl, QString::fromLatin1(kHubPath));
}

QCoro::Task<> ChatRealtime::ensureConnected()
{
    return _keeper->ensureConnected();
}

void ChatRealtime::_emit(const QString& kind, const QJsonArray& arguments)
{
    // Nothing is emitted after disposal, nor for a notice whose first argument is missing or not
    // an object.
    if (isDisposed() || arguments.isEmpty() || !arguments.first().isObject())
        return;
    Q_EMIT events(ChatEvent{kind, arguments.first().toObject()});
}

// The id is taken by value because the coroutine may outlive the caller's string while it waits.
QCoro::Task<> ChatRealtime::sendTyping(QString threadId)
{
    if (!isConnected())
        co_return;
    const QPointer<HubConnection> hub = connection();
    QJsonArray arguments;
    arguments.append(threadId);
    try {
        co_await hub->invoke(u"Typing"_s, arguments);
    } catch (...) {
        // A lost typing notice only means the other side sees no "typing…".
    }
}

void ChatRealtime::dispose()
{
    if (isDisposed())
        return;
    // The keeper stops before the signal goes out, so listeners to `eventsClosed` find the client
    // already disposed.
    _keeper->dispose();
    Q_EMIT eventsClosed();
}

} // namespace quorvel
