#pragma once

#include "domain/meeting_invitation.h"
#include "features/resolutions/resolution_item.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvel {

// The resolutions of one meeting in the list, in server order.
struct ResolutionGroup {
    QString title;
    QList<ResolutionItem> items;
};

struct GroupedResolutions {
    // Ordered by title, compared in lower case.
    QList<ResolutionGroup> groups;
    // From a meeting whose title is known neither from the resolution nor from the user's meetings.
    QList<ResolutionItem> ungrouped;
};

// The title of each of the user's meetings by its trimmed, lower-case id; meetings without an id or a
// title are left out.
QHash<QString, QString> meetingTitlesById(const QList<MeetingInvitation>& meetings);

// The items of a source ("meeting" or "standalone") whose subject or meeting title holds `search`
// (already trimmed and lower-cased; empty keeps all), in server order.
QList<ResolutionItem> filterResolutions(const QList<ResolutionItem>& items, const QString& source,
                                        const QString& search);

// Groups the items by their meeting: ids that differ only in case or surrounding blanks are one
// meeting; the meeting's title comes from the item, else from `titles`.
GroupedResolutions groupResolutionsByMeeting(const QList<ResolutionItem>& items,
                                             const QHash<QString, QString>& titles);

} // namespace quorvel
