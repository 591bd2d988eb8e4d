#include "x11_desktop_sources.h"

#include "core/platform/plugin_registrar.h"
#include "desktop_monitors.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace quorvel {

namespace {

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, XcbFree>;

xcb_atom_t x11Atom(xcb_connection_t* c, const char* name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property's bytes; empty when the window has none of that type.
QByteArray x11Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE)
        return {};
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QString x11WindowName(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName, xcb_atom_t utf8)
{
    const QByteArray utf8Name = x11Property(c, window, netWmName, utf8);
    if (!utf8Name.isEmpty())
        return QString::fromUtf8(utf8Name);
    return QString::fromLatin1(x11Property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

// The window's picture as 32-bit pixels; null when it cannot be read (unmapped, or another depth).
QImage x11Grab(xcb_connection_t* c, xcb_window_t window, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr));
    if (!reply || (reply->depth != 24 && reply->depth != 32))
        return {};
    const int length = xcb_get_image_data_length(reply.get());
    if (length < width * height * 4)
        return {};
    const QImage view(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32);
    return view.copy();
}

// The monitors RandR (1.5 or later) reports for `root`; none when the server has no such RandR.
QList<DesktopMonitor> x11Monitors(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return {};
    const XcbReply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        c, xcb_randr_query_version(c, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), nullptr));
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return {};
    const XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (!reply)
        return {};
    QList<DesktopMonitor> out;
    for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it))
        out.append({QRect(it.data->x, it.data->y, it.data->width, it.data->height), bool(it.data->primary)});
    return out;
}

QByteArray x11Thumbnail(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "PNG");
    return bytes;
}

} // namespace

X11DesktopSources::X11DesktopSources() = default;

QList<DesktopSourceInfo> X11DesktopSources::list(QList<DesktopSourceKind> kinds, QSize thumbnail)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(c, xcb_disconnect);
    if (xcb_connection_has_error(c))
        throw std::runtime_error("There is no X display to share from.");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    QList<DesktopSourceInfo> out;
    if (kinds.contains(DesktopSourceKind::screen)) {
        const QImage picture = x11Grab(c, screen->root, screen->width_in_pixels, screen->height_in_pixels);
        const QSize root(screen->width_in_pixels, screen->height_in_pixels);
        for (const DesktopScreenArea& area :
             desktopScreenAreas(screenNumber, root, x11Monitors(c, screen->root)))
            out.append({area.id, area.name, DesktopSourceKind::screen,
                        x11Thumbnail(picture.isNull() ? picture : picture.copy(area.area), thumbnail)});
    }
    if (!kinds.contains(DesktopSourceKind::window))
        return out;

    const xcb_atom_t utf8 = x11Atom(c, "UTF8_STRING");
    const xcb_atom_t netWmName = x11Atom(c, "_NET_WM_NAME");
    QList<xcb_window_t> windows;
    const QByteArray clients = x11Property(c, screen->root, x11Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!clients.isEmpty()) {
        const auto* ids = reinterpret_cast<const xcb_window_t*>(clients.constData());
        windows = QList<xcb_window_t>(ids, ids + clients.size() / qsizetype(sizeof(xcb_window_t)));
    } else {
        // No window manager: the mapped top-level windows that are not menus or tooltips.
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                const XcbReply<xcb_get_window_attributes_reply_t> attributes(
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                    !attributes->override_redirect && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
                    windows.append(children[i]);
            }
        }
    }
    for (const xcb_window_t window : std::as_const(windows)) {
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!geometry || geometry->width < 2 || geometry->height < 2)
            continue;
        const QImage picture = x11Grab(c, window, geometry->width, geometry->height);
        out.append({QStringLiteral("window:%1").arg(window), x11WindowName(c, window, netWmName, utf8),
                    DesktopSourceKind::window, x11Thumbnail(picture, thumbnail)});
    }
    return out;
}

QCoro::Task<QList<DesktopSourceInfo>> X11DesktopSources::getSources(QList<DesktopSourceKind> kinds,
                                                                    QSize thumbnail)
{
    _thumbnail = thumbnail;
    QList<DesktopSourceInfo> found = co_await QtConcurrent::run(&X11DesktopSources::list, kinds, thumbnail);
    _known = found;
    co_return found;
}

QCoro::Task<> X11DesktopSources::refresh(QList<DesktopSourceKind> kinds)
{
    QList<DesktopSourceInfo> now;
    try {
        now = co_await QtConcurrent::run(&X11DesktopSources::list, kinds, _thumbnail);
    } catch (const std::exception&) {
        co_return;
    }
    announceChanges(std::exchange(_known, now), now);
}

} // namespace quorvel

extern "C" Q_DECL_EXPORT void quorvel_register_desktop_sources(quorvel::PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<quorvel::X11DesktopSources>());
}
