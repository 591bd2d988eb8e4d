/*
 * Turns the agenda into page markers and decides from them which pages take annotations; the
 * lookup stops at the first marker past the page, so it relies on the sort.
 */
#include "features/reviewpack/review_pack_bundle.h"

#include <algorithm>

namespace quorvel {

std::optional<QList<PackPageMarker>> buildPackMarkers(const QList<AgendaNavItem>& agenda)
{
    QList<PackPageMarker> markers;
    for (const AgendaNavItem& item : agenda) {
        if (item.agendaStartPageNumber > 0)
            markers.append({.file = false, .start = item.agendaStartPageNumber});
        for (const AgendaNavAttachment& attachment : item.attachments) {
            if (attachment.startPageNumber > 0)
                markers.append({.file = !attachment.isVoteEntry, .start = attachment.startPageNumber});
        }
    }
    if (markers.isEmpty())
        return std::nullopt;
    // When a cover and a file both start on page 5 the file sorts last and decides page 5.
    std::stable_sort(markers.begin(), markers.end(), [](const PackPageMarker& a, const PackPageMarker& b) {
        return a.start != b.start ? a.start < b.start : (!a.file && b.file);
    });
    return markers;
}

bool packPageAnnotatable(const std::optional<QList<PackPageMarker>>& markers, int page, bool signOnly)
{
    if (signOnly || !markers)
        return true;
    // With a cover at 1, a file at 3 and a cover at 8, page 2 is locked, 5 open, 8 locked.
    bool open = false;
    for (const PackPageMarker& marker : *markers) {
        if (marker.start > page)
            break;
        open = marker.file;
    }
    return open;
}

} // namespace quorvel
