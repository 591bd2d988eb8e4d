/*
 * Shows notifications through the desktop's D-Bus notification service, with tray messages as the
 * fallback when init fails. show runs init first, which reads the service's capabilities and
 * subscribes to its signals. Two maps carry the state: the caller's id leads to the service's id,
 * so that a repeated show replaces the earlier notification, and the service's id leads to the
 * payload, which _onActionInvoked passes to deliverTap. _onClosed and cancelIncomingCall remove
 * the entries again.
 */
#include "core/notifications/desktop_notifications.h"

#include "core/l10n/l10n.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QJsonDocument>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString typeOf(const QString& payload)
{
    // Text that is not a JSON object, or has no string under "type", gives an empty type, and show
    // then adds neither call buttons nor a category.
    return QJsonDocument::fromJson(payload.toUtf8()).object().value(u"type"_s).toString();
}

} // namespace

DesktopNotifications::DesktopNotifications(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
{
}

DesktopNotifications::~DesktopNotifications()
{
    // At the end of the process the bus may be gone already; its connections go with it.
    if (_initialised && QCoreApplication::instance()) {
        _options.bus.disconnect(_options.service, QString::fromLatin1(kPath), QString::fromLatin1(kService),
                                u"ActionInvoked"_s, this, SLOT(_onActionInvoked(uint, QString)));
        _options.bus.disconnect(_options.service, QString::fromLatin1(kPath), QString::fromLatin1(kService),
                                u"NotificationClosed"_s, this, SLOT(_onClosed(uint, uint)));
    }
}

QCoro::Task<> DesktopNotifications::init()
{
    // Stays false after a failure, so the next call asks the service again.
    if (_initialised)
        co_return;
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        _options.service, QString::fromLatin1(kPath), QString::fromLatin1(kService), u"GetCapabilities"_s);
    QDBusPendingCall call = _options.bus.asyncCall(ask);
    co_await call;
    const QDBusPendingReply<QStringList> reply = call;
    if (reply.isError())
        throw std::runtime_error(
            ("The desktop has no notification service: " + reply.error().message()).toStdString());
    // Two calls can both pass the first check and wait for their replies; the later one must leave
    // here, or the signals would be connected twice and each click delivered twice.
    if (_initialised)
        co_return;
    // Tells show whether the body has to be escaped; a service without markup would display the
    // escapes literally.
    _bodyMarkup = reply.value().contains(u"body-markup"_s);
    _options.bus.connect(_options.service, QString::fromLatin1(kPath), QString::fromLatin1(kService),
                         u"ActionInvoked"_s, this, SLOT(_onActionInvoked(uint, QString)));
    _options.bus.connect(_options.service, QString::fromLatin1(kPath), QString::fromLatin1(kService),
                         u"NotificationClosed"_s, this, SLOT(_onClosed(uint, uint)));
    _initialised = true;
}

bool DesktopNotifications::_showInTray(const QString& title, const QString& body, const QString& payload)
{
    if (!_options.trayMessage || !_options.trayMessage(title, body))
        return false;
    // There is one slot: a newer tray message overwrites it, and a click delivers the newest
    // payload.
    _lastTrayPayload = payload;
    return true;
}

QCoro::Task<> DesktopNotifications::show(int id, QString title, QString body, QString payload)
{
    const QString shownTitle = title.isEmpty() ? u"Quorvel"_s : title;
    try {
        co_await init();
    } catch (...) {
        // The tray stands in only when init fails; an error from Notify itself is thrown to the
        // caller.
        if (_showInTray(shownTitle, body, payload))
            co_return;
        throw;
    }
    // Texts from the server are shown as they are, never as markup.
    const QString shownBody = _bodyMarkup ? body.toHtmlEscaped() : body;
    const QString type = typeOf(payload);
    // The list alternates key and label. The key comes back in _onActionInvoked, "default" being
    // the click on the notification itself.
    QStringList actions{u"default"_s, L10n::t(u"Open"_s)};
    if (type == u"call"_s)
        actions << u"call_accept"_s << L10n::t(u"Accept"_s) << u"call_decline"_s << L10n::t(u"Decline"_s);
    QVariantMap hints{{u"desktop-entry"_s, QString::fromLatin1(kDesktopEntry)}};
    if (type == u"chat"_s)
        hints.insert(u"category"_s, u"im.received"_s);
    // 0 asks for a new notification. If the first show of id 7 is answered with 41, the next show
    // of id 7 sends 41 and takes its place.
    const uint replaces = _serviceIds.value(id, 0);
    QDBusMessage notify = QDBusMessage::createMethodCall(_options.service, QString::fromLatin1(kPath),
                                                         QString::fromLatin1(kService), u"Notify"_s);
    // The order is fixed by the Notify call: program, id to replace, icon, title, body, actions,
    // hints, time-out. The -1 leaves the time-out to the service.
    notify << u"Quorvel"_s << replaces << QString() << shownTitle << shownBody << actions << hints << int(-1);
    QDBusPendingCall call = _options.bus.asyncCall(notify);
    co_await call;
    const QDBusPendingReply<uint> reply = call;
    if (reply.isError())
        throw std::runtime_error(
            ("Could not show the notification: " + reply.error().message()).toStdString());
    const uint serviceId = reply.value();
    // The service may answer with a new id instead of reusing the old one; the old payload would
    // then stay behind without a notification.
    if (replaces != 0 && replaces != serviceId)
        _payloads.remove(replaces);
    _serviceIds.insert(id, serviceId);
    _payloads.insert(serviceId, payload);
}

QCoro::Task<bool> DesktopNotifications::requestPermission()
{
    // Reaching the service counts as permission; the user is not asked.
    try {
        co_await init();
    } catch (...) {
        // No service: the tray's messages stand in when there is a tray.
        co_return bool(_options.trayMessage);
    }
    co_return true;
}

QCoro::Task<std::optional<QJsonObject>> DesktopNotifications::launchPayload()
{
    // Holds no value in any case: nothing here records a notification that launched the program.
    co_return std::nullopt;
}

QCoro::Task<> DesktopNotifications::cancelIncomingCall()
{
    const auto found = _serviceIds.constFind(kIncomingCallId);
    if (!_initialised || found == _serviceIds.cend())
        co_return;
    // Copied before the wait, during which _onClosed may erase the entry and leave the iterator
    // invalid.
    const uint serviceId = *found;
    QDBusMessage close = QDBusMessage::createMethodCall(
        _options.service, QString::fromLatin1(kPath), QString::fromLatin1(kService), u"CloseNotification"_s);
    close << serviceId;
    // Never start a notification service only to close something it cannot be showing.
    close.setAutoStartService(false);
    QDBusPendingCall call = _options.bus.asyncCall(close);
    // The reply is not examined, so an error is treated like a success.
    co_await call;
    // Closed or already gone: either way it is no longer ours to replace.
    _serviceIds.remove(kIncomingCallId);
    _payloads.remove(serviceId);
}

void DesktopNotifications::trayMessageClicked()
{
    if (_lastTrayPayload.isEmpty())
        return;
    try {
        deliverTap(_lastTrayPayload);
    } catch (...) {
    }
}

void DesktopNotifications::_onActionInvoked(uint serviceId, const QString& action)
{
    const auto found = _payloads.constFind(serviceId);
    // The service's signals can also concern other programs' notifications; an id without a
    // payload here is ignored.
    if (found == _payloads.cend())
        return;
    // A copy, because the handler may lead to changes in _payloads while it runs.
    const QString payload = *found;
    // A failing handler must not end the program from inside the bus's delivery.
    try {
        // A plain click arrives as an empty action, while a button passes its key, such as
        // "call_accept".
        deliverTap(payload, action == u"default"_s ? QString() : action);
    } catch (...) {
    }
}

void DesktopNotifications::_onClosed(uint serviceId, uint)
{
    _payloads.remove(serviceId);
    // This map is keyed by the caller's id, so the service's id has to be searched for among the
    // values; erase already returns the next entry, hence no step forward in that case.
    for (auto it = _serviceIds.begin(); it != _serviceIds.end();) {
        if (it.value() == serviceId)
            it = _serviceIds.erase(it);
        else
            ++it;
    }
}

} // namespace quorvel
