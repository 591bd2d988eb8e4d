#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace quorvel {

// One monitor of an X screen, as RandR reports it: where it sits on the screen's root window.
struct DesktopMonitor {
    QRect geometry;
    bool primary = false;
};

// A screen that can be shared: its source id, the name people see and the part of the X screen's root
// window it shows.
struct DesktopScreenArea {
    QString id;
    QString name;
    QRect area;

    bool operator==(const DesktopScreenArea&) const = default;
};

// The screens to offer for X screen `screen` (root window `root` pixels large) with these monitors:
// each monitor, primary first, then from left to right and top to bottom, cut to the root window, a
// mirrored one once. "screen:<n>" when the screen has one monitor showing all of it, or none is known;
// "screen:<n>:<x>,<y>,<width>,<height>" for a monitor showing part of it.
QList<DesktopScreenArea> desktopScreenAreas(int screen, QSize root, QList<DesktopMonitor> monitors);

// What a screen source id asks to capture: the X screen and the part of its root window (a null
// rectangle for all of it). None for an id that is not a screen's or is malformed.
struct DesktopScreenCapture {
    int screen = 0;
    QRect crop;

    bool operator==(const DesktopScreenCapture&) const = default;
};
std::optional<DesktopScreenCapture> parseScreenSourceId(const QString& id);

} // namespace quorvel
