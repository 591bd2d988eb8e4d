#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the home shell offers and in which order: its five sections, the side screens of the other
// features with the feature switch that shows each, and the entries of the side navigation and of the
// drawer. Texts are English and shown through the text lookup.
namespace quorvel::home {

enum Section {
    meetingsSection = 0,
    surveysSection,
    announcementsSection,
    resolutionsSection,
    profileSection
};
inline constexpr int kSectionCount = 5;
// Windows from this width on get the side navigation.
inline constexpr int kSideNavWidth = 280;
inline constexpr int kSectionMaxWidth = 1320;

struct SectionInfo {
    QString bottomLabel;
    QString title;
    // In the wide layout; 0 for none.
    int maxWidth;
};
// Indexed by Section.
const QList<SectionInfo>& sections();

struct SideScreen {
    QString key;
    QString label;
    QString featureSwitch;
};
const QList<SideScreen>& sideScreens();
// The side screen of that key, or null.
const SideScreen* sideScreen(const QString& key);

// One entry of the side navigation: a section, a side screen, or the divider before help.
struct NavEntry {
    enum class Kind { section, sideScreen, divider };
    Kind kind;
    int section = 0;
    QString sideKey;
};
QList<NavEntry> sideNavEntries();

// The drawer of the narrow layout lists these side screens after "Meetings", in this order, then
// "Notifications" (the key below, no side screen of its own).
inline constexpr const char* kNotificationsKey = "notifications";
QStringList drawerKeys();

// The label of a count on an icon: nothing at 0 or less, the number up to 99, "99+" from 100 on.
QString badgeLabel(int count);

} // namespace quorvel::home
