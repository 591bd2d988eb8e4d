#pragma once

#include "core/widgets/app_list_card.h"
#include "domain/meeting_invitation.h"

#include <functional>

class QPushButton;

namespace quorvel {

class AppPill;
class PackDownloadMenu;
class ProviderScope;

// What a meeting card's taps lead to; the list supplies them.
struct MeetingCardActions {
    std::function<void(const MeetingInvitation&)> open;
    std::function<void(const MeetingInvitation&)> review;
    std::function<void(const MeetingInvitation&)> live;
};

// One meeting of the meeting list: date badge, title with role and status, where it comes from, when,
// company, committee, type, sessions and the user's answer, then the quick actions (review the pack,
// start or join live, open a copy of the pack) and the hint of what a tap on the card does.
//
// Every line has a fixed height, so the list knows each card's height from the meeting alone
// (heightFor) without building it.
class MeetingCard : public AppListCard {
    Q_OBJECT
public:
    MeetingCard(ProviderScope& scope, MeetingInvitation meeting, QString companyLabel,
                QString externalCompanyLabel, MeetingCardActions actions, bool wide,
                QWidget* parent = nullptr);

    static int heightFor(const MeetingInvitation& m, bool hasCompanyLabel, bool hasExternalLabel);
    // The live button is offered for a published meeting the user may join whose first session has not
    // ended; it looks at neither the live flag nor the lifecycle status.
    static bool showsLive(const MeetingInvitation& m);
    static bool showsPackMenu(const MeetingInvitation& m);
    static bool isOrganiser(const MeetingInvitation& m);

    const MeetingInvitation& meeting() const { return _meeting; }
    // Wide windows keep the buttons' natural widths; narrow ones share the row between them.
    void setWide(bool wide);

    QPushButton* reviewButton() const { return _review; }
    QPushButton* liveButton() const { return _live; }
    PackDownloadMenu* packMenu() const { return _packMenu; }
    AppPill* rolePill() const { return _rolePill; }
    AppPill* statusPill() const { return _statusPill; }
    // The texts of the lines between the title and the actions, in order.
    QStringList lineTexts() const;
    QString hint() const;

private:
    void _open();
    void _reviewTapped();
    void _liveTapped();
    void _applyWidth();

    MeetingInvitation _meeting;
    MeetingCardActions _actions;
    bool _wide;
    QWidget* _column;
    QPushButton* _review;
    QPushButton* _live = nullptr;
    PackDownloadMenu* _packMenu = nullptr;
    AppPill* _rolePill = nullptr;
    AppPill* _statusPill;
    QStringList _lines;
    QString _hint;
};

} // namespace quorvel
