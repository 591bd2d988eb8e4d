#pragma once

#include "features/announcements/announcement_item.h"

#include <QList>
#include <QString>
#include <QStringList>

// The choices of the announcements list, worked out without widgets.
namespace quorvel::announcement_filters {

// The distinct trimmed group labels, empty ones left out, sorted ascending.
QStringList groups(const QList<AnnouncementItem>& items);
// The items a group (empty: all) and a lower-cased search text keep, in the order received. The
// search looks in the subject and the message.
QList<AnnouncementItem> filtered(const QList<AnnouncementItem>& items, const QString& group,
                                 const QString& search);
// The card's preview: the trimmed message, unless it is empty or only repeats the subject.
QString preview(const AnnouncementItem& item);

} // namespace quorvel::announcement_filters
