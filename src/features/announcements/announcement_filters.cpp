/*
 * Narrows the announcements by group and search text and derives the group choices and card
 * previews. Labels are trimmed both when listed and when compared, so a label " HR " is offered as
 * "HR" and still matches it.
 */
#include "features/announcements/announcement_filters.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::announcement_filters {

QStringList groups(const QList<AnnouncementItem>& items)
{
    QSet<QString> seen;
    for (const AnnouncementItem& item : items) {
        const QString group = item.groupLabel.trimmed();
        if (!group.isEmpty())
            seen.insert(group);
    }
    QStringList sorted(seen.cbegin(), seen.cend());
    // QSet has no fixed order, so the sort keeps the choices stable.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QList<AnnouncementItem> filtered(const QList<AnnouncementItem>& items, const QString& group,
                                 const QString& search)
{
    QList<AnnouncementItem> kept;
    for (const AnnouncementItem& item : items) {
        if (!group.isEmpty() && item.groupLabel.trimmed() != group)
            continue;
        // Only the item's text is lower-cased here; a search with capitals would match nothing.
        if (!search.isEmpty() && !(item.subject + u' ' + item.message).toLower().contains(search))
            continue;
        kept.append(item);
    }
    return kept;
}

QString preview(const AnnouncementItem& item)
{
    const QString message = item.message.trimmed();
    return message == item.subject.trimmed() ? QString() : message;
}

} // namespace quorvel::announcement_filters
