/*
 * Works out what the workspace selection page shows, as plain functions over the session, the
 * workspaces, the company mapping and the meetings, keeping no state between calls. Counting
 * meetings and looking a count up share one normalised key, and so must change together. Filtering
 * and grouping both take and return lists, so a filtered list can be grouped, and both keep the
 * incoming order wherever they don't sort.
 */
#include "features/workspaces/workspace_picker.h"

#include "domain/auth_state.h"
#include "domain/meeting_invitation.h"
#include "domain/meetings_filters.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace quorvel::workspace_picker {

namespace {

// Trimming comes first because a leading space would make the first section empty: " Ada Lee"
// gives "Ada".
QString firstWord(const QString& text)
{
    return text.trimmed().section(QRegularExpression(u"\\s+"_s), 0, 0);
}

QString countKey(const QString& workspaceName)
{
    return workspaceName.trimmed().toLower();
}

constexpr std::array<QRgb, 10> kAvatarPalette{0xFF0078AE, 0xFF2563EB, 0xFF7C3AED, 0xFF059669, 0xFFD97706,
                                              0xFFDC2626, 0xFF0891B2, 0xFFDB2777, 0xFF4F46E5, 0xFF65A30D};

} // namespace

QString greetingName(const AuthState* session)
{
    if (!session || !session->user)
        return {};
    const UserSummary& user = *session->user;
    return firstWord(user.fullName.trimmed().isEmpty() ? user.userName : user.fullName);
}

int MeetingCounts::of(const WorkspaceItem& workspace) const
{
    // A workspace without current meetings has no key, and value() then gives 0 without adding
    // one.
    return byWorkspace.value(countKey(workspace.name));
}

MeetingCounts countCurrentMeetings(const QList<MeetingInvitation>& meetings, const QDateTime& now)
{
    MeetingCounts counts;
    for (const MeetingInvitation& m : meetings) {
        if (!meetingIsCurrent(m, now))
            continue;
        ++counts.total;
        // A meeting naming two workspaces adds one to the total and one to each of them, so the
        // workspace counts can sum to more than the total.
        for (const QString& name : m.workspaceNames) {
            if (!name.trimmed().isEmpty())
                ++counts.byWorkspace[countKey(name)];
        }
    }
    return counts;
}

QList<WorkspaceItem> filter(const QList<WorkspaceItem>& workspaces, const QString& searchText)
{
    const QString query = searchText.trimmed().toLower();
    if (query.isEmpty())
        return workspaces;
    QList<WorkspaceItem> matching;
    for (const WorkspaceItem& w : workspaces) {
        if (w.label().toLower().contains(query) || w.name.toLower().contains(query))
            matching.append(w);
    }
    return matching;
}

QList<Entry> groupBySubsidiary(const QList<WorkspaceItem>& workspaces, const WorkspaceCompanies& mapping)
{
    QList<Entry> entries;
    const bool anyMapped = std::any_of(workspaces.cbegin(), workspaces.cend(),
                                       [&mapping](const WorkspaceItem& w) { return mapping.contains(w.id); });
    if (!anyMapped) {
        for (const WorkspaceItem& w : workspaces)
            entries.append(Entry::row(w));
        return entries;
    }
    struct Group {
        CompanyBranding company;
        QList<WorkspaceItem> workspaces;
    };
    QList<Group> groups;
    QList<WorkspaceItem> ungrouped;
    for (const WorkspaceItem& w : workspaces) {
        const auto company = mapping.constFind(w.id);
        if (company == mapping.cend()) {
            ungrouped.append(w);
            continue;
        }
        // Groups are matched by company id, not by name, so two companies with the same name keep
        // separate groups.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.company.companyId == company->companyId; });
        if (group == groups.end())
            groups.append({*company, {w}});
        else
            group->workspaces.append(w);
    }
    // Names compare in lower case, so "beta" comes after "Acme" and before "Corex". The stable
    // sort leaves companies with equal names in the order they first appeared.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.company.name().toLower() < b.company.name().toLower();
    });
    for (const Group& g : std::as_const(groups)) {
        entries.append(Entry::header(g.company));
        for (const WorkspaceItem& w : g.workspaces)
            entries.append(Entry::row(w));
    }
    if (!ungrouped.isEmpty()) {
        entries.append(Entry::header(std::nullopt));
        for (const WorkspaceItem& w : std::as_const(ungrouped))
            entries.append(Entry::row(w));
    }
    return entries;
}

QRgb avatarColor(const QString& seed)
{
    // For "Ab", h is 65 after the first character, then 65 * 31 + 98 = 2113, and 2113 % 10 picks
    // index 3. Changing the palette's length or order would recolour existing avatars.
    quint32 h = 0;
    for (const QChar c : seed) {
        h = h * 31u + c.unicode(); // modulo 2^32 by unsigned overflow
        h &= 0x7FFFFFFFu;
    }
    return kAvatarPalette[h % kAvatarPalette.size()];
}

QString avatarSeed(const WorkspaceItem& workspace)
{
    const QString label = workspace.label().trimmed();
    if (!label.isEmpty())
        return label;
    const QString name = workspace.name.trimmed();
    return name.isEmpty() ? u"?"_s : name;
}

// Unlike the seed, the initial does not fall back to the name: with a blank label the colour can
// still come from the name while the letter is "?".
QString avatarInitial(const WorkspaceItem& workspace)
{
    const QString label = workspace.label().trimmed();
    return label.isEmpty() ? u"?"_s : label.left(1).toUpper();
}

} // namespace quorvel::workspace_picker
