#pragma once

#include "domain/meeting_invitation.h"
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/convo_brain.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class Clock;
class ProviderScope;
struct ActionItem;
struct ResolutionItem;

// What the home assistant leaves to do once its sheet has closed.
struct AskResult {
    AskAction action = AskAction::unknown;
    // The meeting to join or start.
    std::optional<MeetingInvitation> meeting = {};
    // Builds the page to open (a module or the search); empty when there is none. The page is built
    // only after the sheet has closed.
    std::function<QWidget*()> screen = {};
    // The title of a meeting to create; empty otherwise.
    QString title = {};
    // The start of a meeting to schedule; none: a meeting that starts now.
    std::optional<QDateTime> when = {};
};

// The pages the brain can open, built by the caller, which knows the screens.
struct HomeBrainScreens {
    // The page of a module; null for AskModule::none.
    std::function<QWidget*(AskModule module)> module = {};
    // The document search, with its query ready.
    std::function<QWidget*(QString query)> search = {};
};

// The voice assistant of the home screen: answers questions about the user's meetings, votes, tasks,
// surveys, signatures and notifications, carries out small actions (answering an invitation,
// completing a task, voting after a spoken yes) and hands opening a screen or a meeting and creating a
// meeting to its caller as an AskResult. Every spoken reply is a fixed English and Arabic pair.
class HomeBrain final : public ConvoBrain {
public:
    HomeBrain(ProviderScope& scope, HomeBrainScreens screens, bool startArabic);

    bool startArabic() const override { return _startArabic; }
    QString title(bool arabic) const override;
    QString greeting(bool arabic) const override;
    QStringList hints(bool arabic) const override;
    QCoro::Task<ConvoReply> handle(QString text, bool arabic) override;
    QString goodbye(bool arabic) const override;

private:
    // A vote that waits for the user's spoken yes.
    struct PendingVote {
        QString resolutionId = {};
        QString subject = {};
        QString choice = {};
    };

    QDateTime _now() const;
    QCoro::Task<QList<MeetingInvitation>> _feed();
    QCoro::Task<QList<ActionItem>> _openTasks();
    QCoro::Task<QList<ResolutionItem>> _votable();
    QCoro::Task<int> _awaitingSurveys();
    QCoro::Task<int> _pendingSignatures();
    QCoro::Task<int> _unread();

    QCoro::Task<ConvoReply> _handleIntent(AskIntent intent, QString text, bool arabic);
    ConvoReply _createMeeting(const QString& text, bool arabic);
    ConvoReply _openModule(AskModule module, const QString& text, bool arabic);
    ConvoReply _searchDocs(const std::optional<QString>& query, bool arabic);
    QCoro::Task<ConvoReply> _findAndOpen(AskIntent intent, bool arabic);
    ConvoReply _openMeeting(AskAction action, const MeetingInvitation& meeting, bool arabic);
    QCoro::Task<ConvoReply> _handleReadAgenda(std::optional<QString> query, bool arabic);
    QCoro::Task<ConvoReply> _handleRsvp(QString choice, std::optional<QString> query, bool arabic);
    QCoro::Task<ConvoReply> _handleCompleteTask(std::optional<QString> query, bool arabic);
    QCoro::Task<ConvoReply> _handleVoteResolution(QString choice, std::optional<QString> query, bool arabic);
    QCoro::Task<ConvoReply> _castVote(PendingVote vote, bool arabic);
    QCoro::Task<ConvoReply> _answerQuery(AskAction action, bool arabic);
    QCoro::Task<QString> _queryText(AskAction action, bool arabic);
    QCoro::Task<QString> _answerNextMeeting(bool arabic);
    QCoro::Task<QString> _answerMyDay(bool arabic);
    ConvoReply _huh(const QString& text, bool arabic) const;

    ProviderScope& _scope;
    HomeBrainScreens _screens;
    bool _startArabic;
    QList<MeetingInvitation> _pendingMeetings;
    AskAction _pendingAction = AskAction::joinMeeting;
    std::optional<PendingVote> _pendingVote;
};

} // namespace quorvel
