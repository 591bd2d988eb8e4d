#pragma once

#include "core/platform/desktop_sources.h"

#include <stdexcept>

namespace quorvel::testing {

// A desktop whose sources the test sets: a refresh reports what changed since the last listing or
// refresh, as the real one does.
class FakeDesktopSources : public DesktopSources {
public:
    QList<DesktopSourceInfo> sources;
    bool failListing = false;
    int listings = 0;
    int refreshes = 0;
    QSize askedThumbnail;

    QCoro::Task<QList<DesktopSourceInfo>> getSources(QList<DesktopSourceKind>, QSize thumbnail) override
    {
        ++listings;
        askedThumbnail = thumbnail;
        if (failListing)
            throw std::runtime_error("no desktop");
        _known = sources;
        const QList<DesktopSourceInfo> listed = sources;
        co_return listed;
    }

    QCoro::Task<> refresh(QList<DesktopSourceKind>) override
    {
        ++refreshes;
        const QList<DesktopSourceInfo> before = std::exchange(_known, sources);
        for (const DesktopSourceInfo& old : before) {
            const DesktopSourceInfo* now = find(sources, old.id);
            if (!now) {
                Q_EMIT sourceRemoved(old.id);
                continue;
            }
            if (now->name != old.name)
                Q_EMIT nameChanged(old.id, now->name);
            if (now->thumbnail != old.thumbnail)
                Q_EMIT thumbnailChanged(old.id, now->thumbnail);
        }
        for (const DesktopSourceInfo& source : sources) {
            if (!find(before, source.id))
                Q_EMIT sourceAdded(source);
        }
        co_return;
    }

private:
    static const DesktopSourceInfo* find(const QList<DesktopSourceInfo>& list, const QString& id)
    {
        for (const DesktopSourceInfo& source : list) {
            if (source.id == id)
                return &source;
        }
        return nullptr;
    }
    QList<DesktopSourceInfo> _known;
};

} // namespace quorvel::testing
