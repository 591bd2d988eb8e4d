/*
 * Translates between monitor layouts and the source ids used to pick a screen for capture.
 * desktopScreenAreas() turns monitors into ids, and parseScreenSourceId() turns such an id back
 * into a screen number and crop. Both use coordinates relative to the root window and share the
 * format and the minimum of two pixels a side, so a change to one needs the same change in the
 * other.
 */
#include "desktop_monitors.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kMaxScreenNumber = 255;

} // namespace

QList<DesktopScreenArea> desktopScreenAreas(int screen, QSize root, QList<DesktopMonitor> monitors)
{
    const QRect whole(QPoint(0, 0), root);
    QList<DesktopMonitor> shown;
    for (DesktopMonitor monitor : monitors) {
        monitor.geometry = monitor.geometry.intersected(whole);
        if (monitor.geometry.width() < 2 || monitor.geometry.height() < 2)
            continue;
        const auto same = std::find_if(shown.begin(), shown.end(), [&](const DesktopMonitor& m) {
            return m.geometry == monitor.geometry;
        });
        // A mirror that is primary passes that on to the entry already kept, since the sort below
        // depends on it.
        if (same == shown.end())
            shown.append(monitor);
        else
            same->primary = same->primary || monitor.primary;
    }
    std::stable_sort(shown.begin(), shown.end(), [](const DesktopMonitor& a, const DesktopMonitor& b) {
        if (a.primary != b.primary)
            return a.primary;
        if (a.geometry.x() != b.geometry.x())
            return a.geometry.x() < b.geometry.x();
        return a.geometry.y() < b.geometry.y();
    });
    const QString wholeId = u"screen:%1"_s.arg(screen);
    if (shown.isEmpty() || (shown.size() == 1 && shown.first().geometry == whole))
        return {{wholeId, u"Screen %1"_s.arg(screen + 1), whole}};
    QList<DesktopScreenArea> out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRect& g = shown[i].geometry;
        // On a 3840x1080 root with two 1920x1080 monitors, the right one primary, the list is
        // "screen:0:1920,0,1920,1080" as Screen 1, then "screen:0:0,0,1920,1080" as Screen 2.
        const QString id =
            g == whole
                ? wholeId
                : u"%1:%2,%3,%4,%5"_s.arg(wholeId).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        out.append({id, u"Screen %1"_s.arg(i + 1), g});
    }
    return out;
}

std::optional<DesktopScreenCapture> parseScreenSourceId(const QString& id)
{
    if (!id.startsWith("screen:"_L1))
        return std::nullopt;
    // Past the seven characters of "screen:", "0" gives one part and "0:1920,0,1920,1080" gives
    // two.
    const QStringList parts = id.mid(7).split(u':');
    if (parts.size() > 2)
        return std::nullopt;
    bool ok = false;
    DesktopScreenCapture capture;
    capture.screen = parts.first().toInt(&ok);
    if (!ok || capture.screen < 0 || capture.screen > kMaxScreenNumber)
        return std::nullopt;
    if (parts.size() == 1)
        return capture;
    const QStringList numbers = parts[1].split(u',');
    if (numbers.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        values[i] = numbers[i].toInt(&ok);
        if (!ok || values[i] < 0)
            return std::nullopt;
    }
    if (values[2] < 2 || values[3] < 2)
        return std::nullopt;
    capture.crop = QRect(values[0], values[1], values[2], values[3]);
    return capture;
}

} // namespace quorvel
