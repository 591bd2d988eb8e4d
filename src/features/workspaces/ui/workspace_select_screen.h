#pragma once

#include "core/state/async_value.h"
#include "domain/company_branding.h"
#include "domain/meeting_invitation.h"
#include "domain/workspace_item.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace quorvel {

class AppPill;
class AppSearchField;
class Clock;
class KitText;
class ProviderScope;

// The page of "/welcome": greets the member, offers "All workspaces" and the member's workspaces
// grouped by company, each with its number of current meetings, and sets the workspace selection from
// the member's choice before going on to the home shell. It never chooses by itself.
class WorkspaceSelectScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 920;
    static constexpr int kAvatarSize = 46;

    // `clock` gives "now" for the meeting counts; the system clock when null.
    explicit WorkspaceSelectScreen(ProviderScope& scope, Clock* clock = nullptr, QWidget* parent = nullptr);

    // Sets the selection to the workspace of that name ("" for all workspaces), clears the company and
    // goes to the home shell.
    void choose(const QString& workspaceName);

    QAbstractButton* allWorkspacesCard() const { return _allCard; }
    // The search field, or null while there are too few workspaces for one.
    AppSearchField* searchField() const;
    // The body below the search (progress, error card, empty or no-match note, or the entries).
    QWidget* body() const { return _body; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _render();
    void _renderBody();
    QWidget* _entries(const QList<WorkspaceItem>& workspaces);
    void _onSearch(const QString& text);
    void _retry();

    ProviderScope& _scope;
    Clock* _clock;
    AsyncValue<QList<WorkspaceItem>> _workspaces;
    WorkspaceCompanies _mapping;
    std::optional<QList<MeetingInvitation>> _meetings;
    QString _searchText;

    KitText* _greeting;
    KitText* _subtitle;
    QAbstractButton* _allCard;
    KitText* _allTitle;
    KitText* _allSubtitle;
    AppPill* _defaultPill;
    KitText* _sectionLabel;
    KitText* _sectionCount;
    AppSearchField* _search;
    QVBoxLayout* _bodyLayout;
    QWidget* _body = nullptr;
};

} // namespace quorvel
