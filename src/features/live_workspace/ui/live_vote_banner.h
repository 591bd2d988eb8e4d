#pragma once

#include "features/live/live_vote.h"
#include "features/resolutions/resolution_details.h"

#include <QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class LiveWorkspaceController;

// The cards above the meeting area: the agenda timer while there is one, the live-vote banner (a
// running vote, or a closed one's outcome until dismissed) and the banner of the meeting's circulated
// resolution with its tally and vote buttons. They follow the workspace and rebuild when what they
// show changes.
class LiveVoteBanners : public QWidget {
    Q_OBJECT
public:
    explicit LiveVoteBanners(LiveWorkspaceController* controller, QWidget* parent = nullptr);

    bool resolutionExpanded() const { return _resolutionExpanded; }
    void toggleResolution();

    // The label of a resolution choice.
    static QString choiceLabel(const QString& value);

Q_SIGNALS:
    // The resolution has a form: its detail screen takes the vote.
    void resolutionFormWanted(const QString& resolutionId, const QString& title);

private:
    void _render();
    QWidget* _liveVoteBanner(const LiveVote& vote, bool canHost);
    QWidget* _resolutionBanner(const ResolutionDetails& details);
    QCoro::Task<> _vote(QString value, QString label);

    LiveWorkspaceController* _controller;
    QVBoxLayout* _column;
    QString _key;
    bool _resolutionExpanded = false;
};

} // namespace quorvel
