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
        announceChanges(std::exchange(_known, sources), sources);
        co_return;
    }

private:
    QList<DesktopSourceInfo> _known;
};

} // namespace quorvel::testing
