#pragma once

#include "core/platform/platform_plugin.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSize>
#include <QString>

namespace quorvel {

enum class DesktopSourceKind { screen, window };

// A screen or a window that can be shared. `id` is what the engine's display capture takes
// ("screen:<n>", one monitor of it "screen:<n>:<x>,<y>,<width>,<height>", "window:<X11 id>");
// `thumbnail` is a PNG at the size asked for, empty when none.
struct DesktopSourceInfo {
    QString id;
    QString name;
    DesktopSourceKind kind = DesktopSourceKind::screen;
    QByteArray thumbnail;
};

// The desktop's screens and windows, with thumbnails. A refresh compares the desktop with what was
// last listed and reports the differences as notices, on the interface thread.
class DesktopSources : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "desktop_sources";
    using PlatformPlugin::PlatformPlugin;

    // Throws std::runtime_error when the desktop cannot be read.
    virtual QCoro::Task<QList<DesktopSourceInfo>> getSources(QList<DesktopSourceKind> kinds,
                                                             QSize thumbnail) = 0;
    virtual QCoro::Task<> refresh(QList<DesktopSourceKind> kinds) = 0;

protected:
    // Emits the notices that lead from `before` to `now`: removed, renamed, repainted, then added.
    void announceChanges(const QList<DesktopSourceInfo>& before, const QList<DesktopSourceInfo>& now);

Q_SIGNALS:
    void sourceAdded(const quorvel::DesktopSourceInfo& source);
    void sourceRemoved(const QString& id);
    void nameChanged(const QString& id, const QString& name);
    void thumbnailChanged(const QString& id, const QByteArray& thumbnail);
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::DesktopSourceInfo)
