/*
 * Prepares the resolutions list for display in plain functions without shared state. Titles of the
 * user's meetings are indexed by normalised id, the items are narrowed by source and search text,
 * and the items are then gathered under their meeting. The grouping looks titles up with the same
 * trimmed, lower-case ids that the index is built with, so both sides must keep that
 * normalisation.
 */
#include "features/resolutions/resolutions_listing.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

QHash<QString, QString> meetingTitlesById(const QList<MeetingInvitation>& meetings)
{
    QHash<QString, QString> titles;
    for (const MeetingInvitation& m : meetings) {
        const QString id = m.meetingId.trimmed();
        const QString title = m.meetingTitle.trimmed();
        // When two meetings share an id after normalisation, the later one's title replaces the
        // earlier one's.
        if (!id.isEmpty() && !title.isEmpty())
            titles.insert(id.toLower(), title);
    }
    return titles;
}

QList<ResolutionItem> filterResolutions(const QList<ResolutionItem>& items, const QString& source,
                                        const QString& search)
{
    // A source other than "meeting" selects the standalone items.
    const bool fromMeeting = source == "meeting"_L1;
    QList<ResolutionItem> kept;
    for (const ResolutionItem& item : items) {
        if (item.isFromMeeting != fromMeeting)
            continue;
        if (!search.isEmpty() && !item.subject.toLower().contains(search) &&
            !item.sourceMeetingTitle.toLower().contains(search))
            continue;
        kept.append(item);
    }
    return kept;
}

GroupedResolutions groupResolutionsByMeeting(const QList<ResolutionItem>& items,
                                             const QHash<QString, QString>& titles)
{
    GroupedResolutions out;
    // Holds positions in out.groups, not pointers, because appending may move the groups in
    // memory. The positions hold until the sort below, after which the map is no longer used.
    QHash<QString, qsizetype> groupOfKey;
    for (const ResolutionItem& item : items) {
        const QString key = item.sourceMeetingId.trimmed().toLower();
        QString title = item.sourceMeetingTitle.trimmed();
        if (title.isEmpty() && !key.isEmpty())
            title = titles.value(key);
        // An item without a meeting id stays ungrouped even if it carries a title, as there is no
        // key to group it by.
        if (key.isEmpty() || title.isEmpty()) {
            out.ungrouped.append(item);
            continue;
        }
        const auto found = groupOfKey.constFind(key);
        if (found == groupOfKey.constEnd()) {
            groupOfKey.insert(key, out.groups.size());
            out.groups.append({title, {item}});
        } else {
            ResolutionGroup& group = out.groups[*found];
            // The latest item's title names the whole group.
            group.title = title;
            group.items.append(item);
        }
    }
    // Stable, so groups with equal titles keep the order in which their meetings first appeared.
    std::stable_sort(out.groups.begin(), out.groups.end(),
                     [](const ResolutionGroup& a, const ResolutionGroup& b) {
                         return a.title.toLower() < b.title.toLower();
                     });
    return out;
}

} // namespace quorvel
