#include "core/platform/desktop_sources.h"

namespace quorvel {

namespace {

const DesktopSourceInfo* desktopSourceById(const QList<DesktopSourceInfo>& sources, const QString& id)
{
    for (const DesktopSourceInfo& source : sources) {
        if (source.id == id)
            return &source;
    }
    return nullptr;
}

} // namespace

void DesktopSources::announceChanges(const QList<DesktopSourceInfo>& before,
                                     const QList<DesktopSourceInfo>& now)
{
    for (const DesktopSourceInfo& old : before) {
        const DesktopSourceInfo* current = desktopSourceById(now, old.id);
        if (!current) {
            Q_EMIT sourceRemoved(old.id);
            continue;
        }
        if (current->name != old.name)
            Q_EMIT nameChanged(old.id, current->name);
        if (current->thumbnail != old.thumbnail)
            Q_EMIT thumbnailChanged(old.id, current->thumbnail);
    }
    for (const DesktopSourceInfo& source : now) {
        if (!desktopSourceById(before, source.id))
            Q_EMIT sourceAdded(source);
    }
}

} // namespace quorvel
