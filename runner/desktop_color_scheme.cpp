#include "desktop_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWidget>

#if __has_include(<xcb/xcb.h>)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#define QUORVEL_HAVE_XCB 1
#endif

namespace quorvel {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
std::optional<uint> unwrap(QVariant v)
{
    for (int depth = 0;
         depth < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint n = v.toUInt(&ok);
    return ok ? std::optional<uint>(n) : std::nullopt;
}
} // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(_onSettingChanged(QDBusMessage)));
}

void DesktopColorScheme::requestPrefersDark()
{
    _readWith(QStringLiteral("ReadOne"), true);
}

void DesktopColorScheme::_readWith(const QString& method, bool fallBack)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Q_EMIT read(std::nullopt);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, fallBack](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // Older portals only have "Read".
            if (fallBack)
                _readWith(QStringLiteral("Read"), false);
            else
                Q_EMIT read(std::nullopt);
            return;
        }
        const std::optional<uint> scheme = unwrap(reply.arguments().constFirst());
        Q_EMIT read(scheme ? std::optional<bool>(*scheme == 1) : std::nullopt);
    });
}

void DesktopColorScheme::setTitleBarDark(QWidget* window, bool dark)
{
    window->setProperty("quorvelTitleBarDark", dark);
#ifdef QUORVEL_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    static constexpr char kAtom[] = "_GTK_THEME_VARIANT";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(kAtom) - 1, kAtom), nullptr);
    xcb_intern_atom_reply_t* utf8 =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "UTF8_STRING"), nullptr);
    if (atom && utf8) {
        const QByteArray variant = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom, utf8->atom,
                            8, uint32_t(variant.size()), variant.constData());
        xcb_flush(c);
    }
    free(atom);
    free(utf8);
#endif
}

void DesktopColorScheme::_onSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() >= 2 && args.at(0).toString() == kGroup && args.at(1).toString() == kKey)
        Q_EMIT changed();
}

} // namespace quorvel
