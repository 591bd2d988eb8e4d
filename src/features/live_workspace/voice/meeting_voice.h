#pragma once

// Running a live meeting by voice: the conversation's brain, which turns one utterance into one reply
// and remembers a half-finished request between utterances, and the workspace's voice actions, which
// carry each spoken command out through the live workspace's controller and answer in words.

#include "core/pack/agenda_nav_item.h"
#include "features/actions/action_assignee.h"
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/convo_brain.h"
#include "features/live/live_snapshot.h"
#include "features/live_workspace/live_workspace_controller.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class LiveWorkspaceController;
class MeetingVoiceActions;
class ProviderScope;

// What the next utterance will be taken as.
enum class ConvoSlot {
    none,          // a new command
    inviteName,    // the name of the person to invite
    inviteConfirm, // yes or no on the one directory match read out
    inviteSelect,  // the number of one of the matches read out, or a refusal
    endChoice,     // the host's choice: end for everyone, leave with the meeting live, hand over and leave
    leaveConfirm,  // yes or no on leaving
    decisionText,  // the decision to record
    chatMessage,   // the chat message to send
};

// How a conversation that ends with a departure hands the meeting back to the workspace.
enum class MeetingExit { endForAll, handOff, leaveKeepLive, leaveSimple };

// One person offered by number when several directory entries match a spoken name.
struct InviteChoice {
    QString email;
    QString name;
    bool operator==(const InviteChoice&) const = default;
};

namespace meeting_voice {

// Whether the utterance says any of `words`. Both sides are folded (lower case, Arabic letters
// normalised, punctuation dropped). English words and Arabic words of two letters match whole words
// only; longer Arabic words match anywhere, since their endings vary. A word that follows a negation
// ("don't", "do not", "not", "لا", "ما", "مو") within three words does not count: "I don't want to end
// it" says nothing about ending.
bool saidAny(const QString& utterance, const QStringList& words);
// A spoken yes.
bool isYes(const QString& utterance);
QString pick(bool arabic, const QString& english, const QString& arabicText);
// `text` inside plain double quotation marks, or inside « » in Arabic.
QString quoted(const QString& text, bool arabic);

} // namespace meeting_voice

// The brain of one in-meeting conversation; a new one serves each conversation. Its owner is the
// workspace's voice actions: once they are gone (the workspace closed), every reply is empty and ends the
// conversation.
class MeetingConvoBrain final : public ConvoBrain {
public:
    MeetingConvoBrain(MeetingVoiceActions* owner, bool startArabic);

    bool startArabic() const override { return _startArabic; }
    QString title(bool arabic) const override;
    QString greeting(bool arabic) const override;
    QStringList hints(bool arabic) const override;
    QCoro::Task<ConvoReply> handle(QString text, bool arabic) override;
    QString goodbye(bool arabic) const override;

    ConvoSlot slot = ConvoSlot::none;
    QString pendingEmail;
    QString pendingName;
    QList<InviteChoice> choices;

private:
    QCoro::Task<ConvoReply> _handleInviteConfirm(QString text, bool arabic);
    QCoro::Task<ConvoReply> _handleInviteSelect(QString text, bool arabic);
    ConvoReply _handleEndChoice(const QString& text, bool arabic);
    ConvoReply _handleLeaveConfirm(const QString& text, bool arabic);

    QPointer<MeetingVoiceActions> _owner;
    bool _startArabic;
};

// The live workspace's voice methods. Each checks the user's standing first and answers a refusal
// instead of failing at the server; server failures come back as spoken replies with the error text.
// Every operation goes through the controller the workspace's buttons use, so the screen shows the same
// busy state, messages and refreshed snapshot as after a tap.
class MeetingVoiceActions : public QObject {
    Q_OBJECT
public:
    MeetingVoiceActions(ProviderScope& scope, LiveWorkspaceController* controller, QObject* parent = nullptr);

    LiveWorkspaceController* controller() const { return _controller; }
    // The workspace is still open.
    bool shown() const;
    // The number of pages of the document the reader shows, 0 while unknown; the screen sets it.
    void setPageCountSource(std::function<int()> pageCount) { _pageCount = std::move(pageCount); }

    // One parsed command carried out; `brain` keeps any follow-up question.
    QCoro::Task<ConvoReply> dispatch(MeetingCommand command, bool arabic, MeetingConvoBrain* brain);
    // "End the meeting" (`asEnding`) and "leave the meeting": always a confirmation first.
    ConvoReply endOrLeave(bool asEnding, bool arabic, MeetingConvoBrain* brain);

    QCoro::Task<ConvoReply> setMicMuted(bool muted, bool arabic);
    QCoro::Task<ConvoReply> setHand(bool raise, bool arabic);
    // `value` is "Approve", "Reject" or "Abstain"; `label` is what the reply says.
    QCoro::Task<ConvoReply> castVote(QString value, QString label, bool arabic);
    ConvoReply page(int step, bool arabic);
    ConvoReply openChat(bool arabic);
    QCoro::Task<ConvoReply> requestPresent(bool arabic);
    QCoro::Task<ConvoReply> whiteboard(QString title, bool arabic);
    // The navigation item of the snapshot's current agenda item (by title), else the first; `nav` is not
    // empty.
    static AgendaNavItem resolveCurrentAgendaItem(const QList<AgendaNavItem>& nav,
                                                  const std::optional<LiveSnapshot>& snapshot);
    QCoro::Task<ConvoReply> startVote(QString subject, bool arabic);
    QCoro::Task<ConvoReply> closeVote(bool arabic);
    QCoro::Task<ConvoReply> agenda(int step, bool arabic);
    QCoro::Task<ConvoReply> recording(bool on, bool arabic);
    QCoro::Task<ConvoReply> takeControl(bool arabic);
    QCoro::Task<ConvoReply> stopPresent(bool arabic);
    QCoro::Task<ConvoReply> lock(bool locked, bool arabic);
    QCoro::Task<ConvoReply> recordDecision(QString text, bool arabic, MeetingConvoBrain* brain);
    QCoro::Task<ConvoReply> sendChat(QString message, bool arabic, MeetingConvoBrain* brain);
    ConvoReply readChat(bool arabic) const;
    QCoro::Task<ConvoReply> react(QString utterance, bool arabic);

    // --- inviting by voice (meeting_voice_invite.cpp) ------------------------------------------------------
    QCoro::Task<ConvoReply> invite(QString name, bool arabic, MeetingConvoBrain* brain);
    // At most five directory entries for a spoken name, best first.
    static QList<ActionAssignee> matchDirUsers(const QString& spoken, const QList<ActionAssignee>& directory);
    QCoro::Task<ConvoReply> doInvite(QString email, QString name, bool arabic);

private:
    bool _joined() const;
    bool _host() const;
    // Runs a host step through the controller; the failure text, empty on success.
    QCoro::Task<QString> _runHost(std::function<QCoro::Task<>()> step, QString successText);

    ProviderScope& _scope;
    QPointer<LiveWorkspaceController> _controller;
    std::function<int()> _pageCount;
};

} // namespace quorvel
