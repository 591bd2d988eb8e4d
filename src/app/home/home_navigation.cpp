/*
 * Holds the fixed tables and orderings from which the home shell builds its bars, side navigation
 * and drawer. Sections are addressed by index and side screens by key, and the ordered lists carry
 * only those indexes and keys, while labels and switches are looked up in the tables.
 */
#include "app/home/home_navigation.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel::home {

// The rows must stay in the order of the Section enum, as callers index them with it: row 2 is
// announcementsSection. A new section needs a row, an enum value and a higher kSectionCount.
const QList<SectionInfo>& sections()
{
    static const QList<SectionInfo> table{
        {u"Meetings"_s, u"Meetings"_s, 0},
        {u"Surveys"_s, u"Surveys"_s, kSectionMaxWidth},
        {u"Announce"_s, u"Announcements"_s, kSectionMaxWidth},
        {u"Resolutions"_s, u"Resolutions"_s, kSectionMaxWidth},
        {u"Profile"_s, u"My Profile"_s, kSectionMaxWidth},
    };
    return table;
}

const QList<SideScreen>& sideScreens()
{
    static const QList<SideScreen> table{
        {u"actions"_s, u"Actions"_s, u"actions"_s},
        {u"agendareview"_s, u"Agenda Review"_s, u"agendaReview"_s},
        {u"signtasks"_s, u"Signature Tasks"_s, u"signatureTasks"_s},
        {u"sharedwithme"_s, u"Shared with me"_s, u"sharedWithMe"_s},
        {u"reviewrooms"_s, u"Review Rooms"_s, u"reviewRooms"_s},
        {u"doccenter"_s, u"Document Center"_s, u"documentCenter"_s},
        {u"search"_s, u"Document Search"_s, u"documentSearch"_s},
        {u"chats"_s, u"Chats"_s, u"messaging"_s},
        {u"calls"_s, u"Calls"_s, u"messaging"_s},
        {u"help"_s, u"Help & Guide"_s, u"help"_s},
        {u"assistant"_s, u"Help Assistant"_s, u"assistant"_s},
        {u"offline"_s, u"Offline Meetings"_s, u"offlineMeetings"_s},
        // Only the drawer opens it, as a full page.
        {QString::fromLatin1(kNotificationsKey), u"Notifications"_s, u"notifications"_s},
    };
    return table;
}

// The pointer leads into the static table, so it stays valid and the caller must not delete it.
const SideScreen* sideScreen(const QString& key)
{
    for (const SideScreen& s : sideScreens()) {
        if (s.key == key)
            return &s;
    }
    return nullptr;
}

// Feature switches are not applied here; the list is the same on each call.
QList<NavEntry> sideNavEntries()
{
    using K = NavEntry::Kind;
    QList<NavEntry> entries{{K::section, meetingsSection, {}}};
    for (const char* key : {"actions", "agendareview", "signtasks", "sharedwithme", "reviewrooms",
                            "doccenter", "search", "chats", "calls"})
        entries.append({K::sideScreen, 0, QString::fromLatin1(key)});
    entries.append({K::section, resolutionsSection, {}});
    entries.append({K::section, surveysSection, {}});
    entries.append({K::section, announcementsSection, {}});
    entries.append({K::divider, 0, {}});
    entries.append({K::sideScreen, 0, u"help"_s});
    return entries;
}

// The drawer looks each key up in sideScreens() and expects to find it.
QStringList drawerKeys()
{
    return {u"chats"_s,     u"calls"_s,        u"actions"_s, u"agendareview"_s,
            u"signtasks"_s, u"sharedwithme"_s, u"search"_s,  u"reviewrooms"_s,
            u"doccenter"_s, u"assistant"_s,    u"help"_s,    QString::fromLatin1(kNotificationsKey),
            u"offline"_s};
}

QString badgeLabel(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? u"99+"_s : QString::number(count);
}

} // namespace quorvel::home
