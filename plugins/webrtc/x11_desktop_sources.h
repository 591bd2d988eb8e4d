#pragma once

#include "core/platform/desktop_sources.h"

namespace quorvel {

// The X11 desktop's screens and windows: each RandR monitor of the X screen as a part of its root
// window (desktop_monitors.h), else the X screen as a whole as "screen:<n>"; and the windows the window
// manager lists (_NET_CLIENT_LIST), or, without one, the mapped top-level windows, as "window:<id>",
// named by _NET_WM_NAME or else WM_NAME. Thumbnails are grabbed, scaled keeping their proportions and
// written as PNG on a worker thread, each with a connection of its own. X11 only: on a desktop without
// an X display (Wayland without XWayland) the list is empty.
class X11DesktopSources : public DesktopSources {
    Q_OBJECT
public:
    X11DesktopSources();

    QCoro::Task<QList<DesktopSourceInfo>> getSources(QList<DesktopSourceKind> kinds,
                                                     QSize thumbnail) override;
    QCoro::Task<> refresh(QList<DesktopSourceKind> kinds) override;

    // One listing of the display named by DISPLAY; throws std::runtime_error when there is none. Runs on
    // any thread.
    static QList<DesktopSourceInfo> list(QList<DesktopSourceKind> kinds, QSize thumbnail);

private:
    QList<DesktopSourceInfo> _known;
    QSize _thumbnail{320, 180};
};

} // namespace quorvel
