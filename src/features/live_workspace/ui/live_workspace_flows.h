#pragma once

#include "core/pack/agenda_nav_item.h"
#include "features/live/live_vote.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

class LiveVoteScreen;
class LiveWorkspaceController;
class ProviderScope;

// The workspace's flows that ask the user something first: the agenda sheet with its jumps and vote
// starts, adding a file to an agenda item, launching a live vote, recording a decision, opening a
// resolution; and the vote screen, pushed whenever the workspace asks for it (one at a time).
class LiveWorkspaceFlows : public QObject {
    Q_OBJECT
public:
    // The agenda sheet opens at this share of the window and grows up to the second.
    static constexpr double kAgendaSheetStart = 0.6;
    static constexpr double kAgendaSheetMax = 0.92;

    LiveWorkspaceFlows(ProviderScope& scope, LiveWorkspaceController* controller, QWidget* screen);

    QCoro::Task<> openAgendaSheet();
    QCoro::Task<> addMeetingFile();
    // "library", "whiteboard", or empty when dismissed.
    static QCoro::Task<QString> pickFileSource(QWidget* context, QString itemTitle);
    static QCoro::Task<std::optional<AgendaNavItem>> pickAgendaItem(QWidget* context,
                                                                    QList<AgendaNavItem> items);
    QCoro::Task<> launchVoteFlow(QString presetSubject = {});
    QCoro::Task<> recordDecision();
    // A resolution-vote link of the pack: its detail page, then the banner is refreshed.
    QCoro::Task<> openAgendaVote(QString resolutionId);
    // A resolution whose vote needs its form.
    void openResolutionForm(const QString& resolutionId, const QString& title);

    LiveVoteScreen* voteScreen() const;

private:
    void _openVoteScreen(const LiveVote& vote, bool canManage, const QString& subject);
    QWidget* _agendaNavTile(const AgendaNavItem& item, bool presenter, bool offerVote);

    ProviderScope& _scope;
    LiveWorkspaceController* _controller;
    QWidget* _screen;
    QPointer<QWidget> _voteScreen;
};

} // namespace quorvel
