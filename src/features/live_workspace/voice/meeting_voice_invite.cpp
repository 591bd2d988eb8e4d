/*
 * Turns a spoken name into a meeting invitation in two stages. The first fetches the user
 * directory, ranks it against the spoken text and leaves its result in the shared brain: a pending
 * person, a numbered list of choices, or a request for a name, with the slot saying which answer
 * is awaited. It sends no invitation itself. The second stage takes an explicit email and name,
 * adds that participant through the meetings repository and then updates the controller's invited
 * list. Both are coroutines that can outlive their object, so they check it is still alive after
 * the repository call before using its members.
 */
#include "core/errors/user_error_message.h"
#include "core/state/provider_scope.h"
#include "features/actions/actions_providers.h"
#include "features/actions/actions_repository.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/voice/meeting_voice.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

using meeting_voice::pick;
using meeting_voice::quoted;

namespace {

constexpr int kInviteMaxMatches = 5;
// One spoken word found in a name is enough to pass (20), while a mailbox hit alone (15) is not.
constexpr int kInviteMinScore = 20;

ConvoReply inviteReply(QString text)
{
    return ConvoReply{.text = std::move(text)};
}

QString inviteWho(const QString& name, const QString& email)
{
    const QString n = name.trimmed();
    return n.isEmpty() ? email : n;
}

// Comparison key only: addresses differing in case or outer spaces count as the same person.
QString inviteEmailKey(const QString& email)
{
    return email.trimmed().toLower();
}

} // namespace

// Scores add up across the checks. For "sara" against Sara Ali at sara.ali@..., the name contains
// the query (50), the email contains it (40), one word matches (20) and the mailbox matches (15),
// giving 125. An empty query or directory gives an empty list.
QList<ActionAssignee> MeetingVoiceActions::matchDirUsers(const QString& spoken,
                                                         const QList<ActionAssignee>& directory)
{
    const QString query = normalizeArabic(spoken.toLower()).trimmed();
    if (query.isEmpty() || directory.isEmpty())
        return {};
    static const QRegularExpression blanks(u"\\s+"_s);
    QStringList tokens;
    for (const QString& t : query.split(blanks, Qt::SkipEmptyParts)) {
        // Single characters would match nearly every name, and a repeated word must not score
        // twice.
        if (t.size() >= 2 && !tokens.contains(t))
            tokens.append(t);
    }
    QList<std::pair<int, ActionAssignee>> scored;
    for (const ActionAssignee& entry : directory) {
        const QString name = normalizeArabic(entry.name.toLower());
        const QString email = entry.email.toLower();
        const QString mailbox = email.section(u'@', 0, 0);
        const QStringList nameWords = name.split(blanks, Qt::SkipEmptyParts);
        int score = 0;
        if (name == query)
            score += 100;
        if (!name.isEmpty() && name.contains(query))
            score += 50;
        if (!email.isEmpty() && email.contains(query))
            score += 40;
        // The mailbox bonus is a flag, so it adds 15 once however many words match, whereas name
        // hits add 20 per word.
        bool inMailbox = false;
        for (const QString& token : tokens) {
            if (std::any_of(nameWords.cbegin(), nameWords.cend(),
                            [&token](const QString& w) { return w.contains(token); }))
                score += 20;
            if (!mailbox.isEmpty() && mailbox.contains(token))
                inMailbox = true;
        }
        if (inMailbox)
            score += 15;
        if (score >= kInviteMinScore)
            scored.append({score, entry});
    }
    // Stable sorting keeps directory order among equal scores, which also decides who survives the
    // cut to five.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<ActionAssignee> best;
    for (const auto& [score, entry] : scored) {
        if (best.size() == kInviteMaxMatches)
            break;
        best.append(entry);
    }
    return best;
}

QCoro::Task<ConvoReply> MeetingVoiceActions::invite(QString name, bool arabic, MeetingConvoBrain* brain)
{
    if (!_host())
        co_return inviteReply(pick(arabic, u"Only the host can invite people."_s, u"بس المضيف يقدر يدعو."_s));
    const QString spoken = name.trimmed();
    if (spoken.isEmpty()) {
        brain->slot = ConvoSlot::inviteName;
        co_return inviteReply(
            pick(arabic, u"Who should I invite? Say their name."_s, u"مين تبي أدعو؟ قل اسمه."_s));
    }
    // Guards the co_await below: this object may be destroyed while the directory loads, so self
    // is tested before any member is touched.
    QPointer<MeetingVoiceActions> self(this);
    const std::shared_ptr<ActionsRepository> actions = _scope.read(actionsRepositoryProvider);
    QList<ActionAssignee> directory;
    bool reached = true;
    try {
        directory = co_await actions->activeUsers();
    } catch (...) {
        reached = false;
    }
    // With the object gone or no longer shown, the reply is empty and listening stops, leaving the
    // brain unchanged.
    if (!self || !shown())
        co_return ConvoReply{.text = {}, .keepListening = false};
    if (!reached)
        co_return inviteReply(pick(arabic, u"I couldn't reach the directory. Try again."_s,
                                   u"ما قدرت أوصل للدليل، جرّب مرة ثانية."_s));
    const QList<ActionAssignee> matches = matchDirUsers(spoken, directory);
    if (matches.isEmpty()) {
        brain->slot = ConvoSlot::inviteName;
        if (arabic)
            co_return inviteReply(u"ما لقيت "_s + quoted(spoken, true) +
                                  u". قل الاسم كامل، أو أضفه من قائمة المشاركين."_s);
        co_return inviteReply(u"I couldn't find "_s + quoted(spoken, false) +
                              u". Say the full name, or add them from the participants list."_s);
    }
    // A lone match still needs a yes or no, since a score of 20 can come from a partial word.
    if (matches.size() == 1) {
        const ActionAssignee& one = matches.first();
        brain->pendingEmail = one.email;
        brain->pendingName = one.name;
        brain->slot = ConvoSlot::inviteConfirm;
        const QString who = inviteWho(one.name, one.email) + u" ("_s + one.email + u")."_s;
        co_return inviteReply(pick(arabic, u"I found "_s + who + u" Invite them? Say yes or no."_s,
                                   u"لقيت "_s + who + u" أدعوه؟ قل نعم أو لا."_s));
    }
    // Choices from an earlier question would shift the numbers read out below.
    brain->choices.clear();
    QStringList listed;
    for (const ActionAssignee& m : matches) {
        brain->choices.append(InviteChoice{m.email, m.name});
        // The size is read after the append, so numbering starts at 1: spoken number 1 is index 0
        // in choices.
        listed.append(QString::number(brain->choices.size()) + u": "_s + inviteWho(m.name, m.email));
    }
    brain->slot = ConvoSlot::inviteSelect;
    const QString count = QString::number(matches.size());
    if (arabic)
        co_return inviteReply(u"لقيت "_s + count + u" أشخاص: "_s + listed.join(u"، "_s) + u". قل الرقم."_s);
    co_return inviteReply(u"I found "_s + count + u": "_s + listed.join(u", "_s) + u". Say the number."_s);
}

QCoro::Task<ConvoReply> MeetingVoiceActions::doInvite(QString email, QString name, bool arabic)
{
    QPointer<MeetingVoiceActions> self(this);
    const std::shared_ptr<MeetingsRepository> meetings = _scope.read(meetingsRepositoryProvider);
    const QString meetingId = _controller ? _controller->args().meetingId : QString();
    QString failure;
    try {
        co_await meetings->addParticipant(meetingId, email, name);
    } catch (...) {
        // The exception is only current inside the handler, so its message is saved here for the
        // reply.
        failure = userErrorMessage(std::current_exception());
    }
    if (!failure.isEmpty())
        co_return inviteReply(pick(arabic, u"Could not invite: "_s, u"ما قدرت أدعو: "_s) + failure);
    // The participant has already been added by now, so a vanished object skips only the local
    // update and the success reply is still returned.
    if (self && shown()) {
        LiveWorkspaceController* controller = _controller;
        const QString key = inviteEmailKey(email);
        QList<ParticipantMin>& invited = controller->voiceState().invited;
        const bool known = std::any_of(invited.cbegin(), invited.cend(), [&key](const ParticipantMin& p) {
            return inviteEmailKey(p.email) == key;
        });
        // Shows the new person at once, before the refresh completes, without listing an address
        // twice.
        if (!known) {
            invited.append(ParticipantMin{name, email, u"Member"_s});
            controller->redraw();
        }
        co_await controller->refreshInvited();
    }
    const QString who = inviteWho(name, email);
    co_return inviteReply(pick(arabic, u"Invited "_s + who + u"."_s, u"دعوت "_s + who + u"."_s));
}

} // namespace quorvel
