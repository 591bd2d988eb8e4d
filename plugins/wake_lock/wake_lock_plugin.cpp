/*
 * Holds a screen saver inhibition by keeping the cookie that Inhibit returns and giving it back
 * with UnInhibit. Both calls suspend while D-Bus answers, so two flags are kept: _wanted is the
 * caller's latest wish, _held whether a cookie is in hand. If disable() runs while Inhibit is
 * pending, it just clears _wanted, and enable() releases the cookie once the reply arrives.
 */
#include "wake_lock_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QDBusMessage screenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
                                          u"org.freedesktop.ScreenSaver"_s, method);
}

} // namespace

QCoro::Task<> ScreenSaverWakeLock::enable()
{
    _wanted = true;
    if (_held)
        co_return;
    QDBusMessage call = screenSaverCall(u"Inhibit"_s);
    call << u"Quorvel"_s << u"A live meeting is open"_s;
    const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw std::runtime_error(reply.errorMessage().toStdString());
    _cookie = reply.arguments().first().toUInt();
    _held = true;
    // Released while the request was on its way.
    if (!_wanted)
        co_await disable();
}

QCoro::Task<> ScreenSaverWakeLock::disable()
{
    _wanted = false;
    if (!_held)
        co_return;
    // Cleared before the call suspends, so a second disable() meanwhile returns early and does not
    // release the same cookie twice.
    _held = false;
    QDBusMessage call = screenSaverCall(u"UnInhibit"_s);
    call << _cookie;
    const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(reply.errorMessage().toStdString());
}

void RegisterWakeLockPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<ScreenSaverWakeLock>());
}

} // namespace quorvel
