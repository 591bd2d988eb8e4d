/*
 * Carries spoken meeting commands out and puts the outcome into words. dispatch maps a parsed
 * command to one method, which checks the user's standing where needed, does the work and returns
 * the reply to be spoken. Several repository steps run through _runHost, which hands back a
 * failure text that is empty on success; votes cast and chat messages go to the repository
 * directly. Methods that need more input set slot on the brain, which routes the next utterance
 * back to them. The methods use _controller unchecked, so shown() has to hold on entry, and
 * controller use after an await needs a fresh check.
 */
#include "core/diag/diag.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "features/live/live_providers.h"
#include "features/live/live_repository.h"
#include "features/live_workspace/live_cockpit_model.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/live_workspace_service.h"
#include "features/live_workspace/voice/meeting_voice.h"
#include "features/media/audio_meeting_service.h"
#include "features/media/live_media_controller.h"
#include "session/settings_providers.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

using meeting_voice::pick;
using meeting_voice::quoted;

namespace {

ConvoReply voiceText(QString text)
{
    return ConvoReply{.text = std::move(text)};
}

// The reply that ends a conversation whose workspace closed meanwhile.
ConvoReply voiceGone()
{
    return ConvoReply{.text = {}, .keepListening = false};
}

// Names for the diagnostic entry in dispatch. The switch has no default, so a compiler that checks
// enum switches can point out an enumerator without a case. The names repeat the enumerators
// except for leave, which is logged as "leaveMeeting"; unknown breaks out to the last return.
QString meetingActionName(MeetingAction action)
{
    switch (action) {
    case MeetingAction::muteMic:
        return u"muteMic"_s;
    case MeetingAction::unmuteMic:
        return u"unmuteMic"_s;
    case MeetingAction::raiseHand:
        return u"raiseHand"_s;
    case MeetingAction::lowerHand:
        return u"lowerHand"_s;
    case MeetingAction::voteYes:
        return u"voteYes"_s;
    case MeetingAction::voteNo:
        return u"voteNo"_s;
    case MeetingAction::voteAbstain:
        return u"voteAbstain"_s;
    case MeetingAction::nextItem:
        return u"nextItem"_s;
    case MeetingAction::prevItem:
        return u"prevItem"_s;
    case MeetingAction::openChat:
        return u"openChat"_s;
    case MeetingAction::requestPresent:
        return u"requestPresent"_s;
    case MeetingAction::inviteParticipant:
        return u"inviteParticipant"_s;
    case MeetingAction::addWhiteboard:
        return u"addWhiteboard"_s;
    case MeetingAction::startVote:
        return u"startVote"_s;
    case MeetingAction::closeVote:
        return u"closeVote"_s;
    case MeetingAction::endMeeting:
        return u"endMeeting"_s;
    case MeetingAction::nextAgendaItem:
        return u"nextAgendaItem"_s;
    case MeetingAction::prevAgendaItem:
        return u"prevAgendaItem"_s;
    case MeetingAction::startRecording:
        return u"startRecording"_s;
    case MeetingAction::stopRecording:
        return u"stopRecording"_s;
    case MeetingAction::takeControl:
        return u"takeControl"_s;
    case MeetingAction::stopPresent:
        return u"stopPresent"_s;
    case MeetingAction::lockScreens:
        return u"lockScreens"_s;
    case MeetingAction::unlockScreens:
        return u"unlockScreens"_s;
    case MeetingAction::recordDecision:
        return u"recordDecision"_s;
    case MeetingAction::sendChat:
        return u"sendChat"_s;
    case MeetingAction::readChat:
        return u"readChat"_s;
    case MeetingAction::react:
        return u"react"_s;
    case MeetingAction::help:
        return u"help"_s;
    case MeetingAction::leave:
        return u"leaveMeeting"_s;
    case MeetingAction::unknown:
        break;
    }
    return u"unknown"_s;
}

// The list is written by hand and not derived from the MeetingAction cases, so a new command has
// to be added to both languages here before users hear of it.
QString voiceHelpText(bool arabic)
{
    return pick(
        arabic,
        u"You can say: mute or unmute, raise my hand, vote yes/no, next or previous page, next agenda "
        u"item, open or read the chat, message everyone, react, request or take presenting, invite "
        u"someone, add a blank page, start or close a vote, record a decision, start recording, lock "
        u"the screens, or end the meeting. Say “that’s all” when you’re done."_s,
        u"تقدر تقول: اكتم أو شغّل المايك، ارفع يدي، صوّت نعم أو لا، صفحة تالية أو سابقة، البند التالي، "
        u"افتح أو اقرأ المحادثة، رسالة للجميع، تفاعل، اطلب العرض أو استلم العرض، ادعُ فلان، أضف صفحة "
        u"بيضاء، ابدأ تصويت أو اقفله، سجّل قرار، سجّل الاجتماع، اقفل الشاشات، أو أنهِ الاجتماع. قل "
        u"«خلاص» إذا خلصت."_s);
}

// Reached through the brain when a command was not recognised and there was no similar command to
// suggest.
QString voiceFallbackText(bool arabic)
{
    return pick(arabic, u"I didn't catch a command. Say “what can I say” for options."_s,
                u"ما لقطت أمر واضح. قل «وش أقدر أقول» تشوف الخيارات."_s);
}

// Lower case, Arabic letters folded, trimmed: how agenda titles are compared.
QString voiceTitleKey(const QString& title)
{
    return normalizeArabic(title.toLower()).trimmed();
}

} // namespace

MeetingVoiceActions::MeetingVoiceActions(ProviderScope& scope, LiveWorkspaceController* controller,
                                         QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _controller(controller)
{
}

// False once the controller is destroyed or disposed: the QPointer covers the first case,
// disposed() the second. MeetingConvoBrain::handle and dispatch test this before they call the
// other methods, which use _controller without a check.
bool MeetingVoiceActions::shown() const
{
    return _controller && !_controller->disposed();
}

// True implies that the snapshot exists, so a caller may dereference it right afterwards. A
// snapshot without a participantSessionId counts as not joined.
bool MeetingVoiceActions::_joined() const
{
    const auto& snap = _controller->state().snapshot;
    return snap && !snap->participantSessionId.isEmpty();
}

// True implies that the snapshot exists; closeVote, agenda and lock dereference it on the strength
// of this check. Without a snapshot the answer is false, so a host whose workspace is still
// connecting is refused like a participant.
bool MeetingVoiceActions::_host() const
{
    const auto& snap = _controller->state().snapshot;
    return snap && snap->canHost();
}

// step and successText are taken by value, so they live in the coroutine frame until they are
// moved on. successText goes to the controller, while the caller words the spoken reply itself;
// that is why callers pass an L10n text here and choose the reply by the conversation's language
// with pick.
QCoro::Task<QString> MeetingVoiceActions::_runHost(std::function<QCoro::Task<>()> step, QString successText)
{
    QPointer<LiveWorkspaceController> controller = _controller;
    const QString failure = co_await controller->runHostReporting(std::move(step), std::move(successText));
    co_return failure;
}

// --- dispatch -------------------------------------------------------------------------------------------

QCoro::Task<ConvoReply> MeetingVoiceActions::dispatch(MeetingCommand command, bool arabic,
                                                      MeetingConvoBrain* brain)
{
    // The cases below use _controller unchecked; this one test covers them up to their first
    // await.
    if (!shown())
        co_return voiceGone();
    // Logged before the command runs, so the entry is made even when the command is then refused
    // or fails.
    diag(u"ask"_s, u"meeting.cmd"_s,
         meetingActionName(command.action) + u" arg=\""_s + command.arg + u"\""_s);
    ConvoReply reply;
    // brain goes to the commands that may ask back: invite, endOrLeave, recordDecision and
    // sendChat. The others finish within this one reply.
    switch (command.action) {
    case MeetingAction::muteMic:
    case MeetingAction::unmuteMic: {
        const bool mute = command.action == MeetingAction::muteMic;
        reply = co_await setMicMuted(mute, arabic);
        break;
    }
    case MeetingAction::raiseHand:
    case MeetingAction::lowerHand: {
        const bool raise = command.action == MeetingAction::raiseHand;
        reply = co_await setHand(raise, arabic);
        break;
    }
    case MeetingAction::voteYes:
        reply = co_await castVote(u"Approve"_s, pick(arabic, u"Yes"_s, u"نعم"_s), arabic);
        break;
    case MeetingAction::voteNo:
        reply = co_await castVote(u"Reject"_s, pick(arabic, u"No"_s, u"لا"_s), arabic);
        break;
    case MeetingAction::voteAbstain:
        reply = co_await castVote(u"Abstain"_s, pick(arabic, u"Abstain"_s, u"امتناع"_s), arabic);
        break;
    case MeetingAction::nextItem:
        reply = page(1, arabic);
        break;
    case MeetingAction::prevItem:
        reply = page(-1, arabic);
        break;
    case MeetingAction::openChat:
        reply = openChat(arabic);
        break;
    case MeetingAction::requestPresent:
        reply = co_await requestPresent(arabic);
        break;
    case MeetingAction::inviteParticipant:
        reply = co_await invite(command.arg, arabic, brain);
        break;
    case MeetingAction::addWhiteboard:
        reply = co_await whiteboard(command.arg, arabic);
        break;
    case MeetingAction::startVote:
        reply = co_await startVote(command.arg, arabic);
        break;
    case MeetingAction::closeVote:
        reply = co_await closeVote(arabic);
        break;
    case MeetingAction::endMeeting:
        reply = endOrLeave(true, arabic, brain);
        break;
    case MeetingAction::nextAgendaItem:
        reply = co_await agenda(1, arabic);
        break;
    case MeetingAction::prevAgendaItem:
        reply = co_await agenda(-1, arabic);
        break;
    case MeetingAction::startRecording:
        reply = co_await recording(true, arabic);
        break;
    case MeetingAction::stopRecording:
        reply = co_await recording(false, arabic);
        break;
    case MeetingAction::takeControl:
        reply = co_await takeControl(arabic);
        break;
    case MeetingAction::stopPresent:
        reply = co_await stopPresent(arabic);
        break;
    case MeetingAction::lockScreens:
        reply = co_await lock(true, arabic);
        break;
    case MeetingAction::unlockScreens:
        reply = co_await lock(false, arabic);
        break;
    case MeetingAction::recordDecision:
        reply = co_await recordDecision(command.arg, arabic, brain);
        break;
    case MeetingAction::sendChat:
        reply = co_await sendChat(command.arg, arabic, brain);
        break;
    case MeetingAction::readChat:
        reply = readChat(arabic);
        break;
    case MeetingAction::react:
        reply = co_await react(command.arg, arabic);
        break;
    case MeetingAction::help:
        reply = voiceText(voiceHelpText(arabic));
        break;
    case MeetingAction::leave:
        reply = endOrLeave(false, arabic, brain);
        break;
    case MeetingAction::unknown:
        reply = voiceText(voiceFallbackText(arabic));
        break;
    }
    co_return reply;
}

// The three-way question needs a host and a live meeting. Otherwise the question is yes or no, and
// asEnding changes just its wording. A participant who says "end the meeting" hears that only the
// host can, slot becomes leaveConfirm, and a following "yes" produces MeetingExit::leaveSimple.
// Nothing is ended or left here: the brain reads the answer on the next utterance.
ConvoReply MeetingVoiceActions::endOrLeave(bool asEnding, bool arabic, MeetingConvoBrain* brain)
{
    const auto& snap = _controller->state().snapshot;
    if (snap && snap->canHost() && snap->lifecycle() == LiveLifecycle::live) {
        brain->slot = ConvoSlot::endChoice;
        return voiceText(pick(
            arabic, u"Do you want to end it for everyone, leave and keep it live, or hand over and leave?"_s,
            u"تبي تنهيه للجميع، تطلع وتخلّيه شغّال، ولا تسلّم وتطلع؟"_s));
    }
    brain->slot = ConvoSlot::leaveConfirm;
    if (asEnding)
        return voiceText(pick(arabic,
                              u"Only the host can end the meeting. Do you want to leave? Say yes or no."_s,
                              u"بس المضيف يقدر ينهي الاجتماع. تبي تغادر؟ قل نعم أو لا."_s));
    return voiceText(pick(arabic, u"Leave the meeting? Say yes or no — it stays live and you can rejoin."_s,
                          u"تبي تغادر الاجتماع؟ قل نعم أو لا — بيظل شغّال وتقدر ترجع."_s));
}

// --- microphone, hand, votes, pages, chat panel, presenting -----------------------------------------------

QCoro::Task<ConvoReply> MeetingVoiceActions::setMicMuted(bool muted, bool arabic)
{
    // The calls used below toggle the microphone, so the present state is compared with the wanted
    // one first. Toggling for "mute me" while already muted would switch the microphone on.
    const QString joinFirst =
        pick(arabic, u"Join meeting audio first."_s, u"لازم تدخل صوت الاجتماع الأول."_s);
    const QString already = muted ? pick(arabic, u"You are already muted."_s, u"أنت مكتوم أصلاً."_s)
                                  : pick(arabic, u"Your mic is already on."_s, u"المايك شغّال أصلاً."_s);
    const QString done = muted ? pick(arabic, u"Microphone muted."_s, u"كتمت المايك."_s)
                               : pick(arabic, u"Microphone on."_s, u"شغّلت المايك."_s);
    QPointer<LiveWorkspaceController> controller = _controller;
    const LiveWorkspaceState& s = controller->state();
    QPointer<LiveMediaController> media = s.media;
    // The room is used once mediaProbed is set and its state is not unavailable; otherwise the
    // mesh audio is used. A room that qualifies but is not connected does not fall back to the
    // mesh: the user is told to join audio first.
    const bool useRoom = media && s.mediaProbed && media->state() != LiveMediaState::unavailable;
    bool nowMuted = false;
    if (!useRoom) {
        // Held as a QPointer because the service may be destroyed while the toggle below is
        // awaited.
        QPointer<AudioMeetingService> mesh = s.audio;
        if (!mesh || !mesh->joined() || mesh->state() != AudioConnState::connected)
            co_return voiceText(joinFirst);
        if (mesh->isMuted() == muted)
            co_return voiceText(already);
        co_await mesh->toggleMute();
        // The workspace may have closed during the toggle. The QPointer reads null once the
        // controller is destroyed, and a disposed one must not be redrawn.
        if (!controller || controller->disposed())
            co_return voiceGone();
        // An audio service that is gone by now counts as muted; the room branch below treats it
        // the same way.
        nowMuted = !mesh || mesh->isMuted();
    } else {
        // Toggling a room that is not connected would join it with the microphone on.
        if (media->state() != LiveMediaState::connected || !media->room())
            co_return voiceText(joinFirst);
        // micOn is the opposite of muted. Asked to mute with the microphone off, this compares
        // false with !true, finds them equal and answers that the user is already muted.
        if (media->micOn() == !muted)
            co_return voiceText(already);
        co_await media->toggleMic();
        if (!controller || controller->disposed())
            co_return voiceGone();
        nowMuted = !media || !media->micOn();
    }
    controller->redraw();
    // The reply follows the state read after the toggle. If the toggle did not take effect, the
    // user hears a plain "Okay" and not a claim that the microphone changed.
    if (nowMuted == muted)
        co_return voiceText(done);
    co_return voiceText(pick(arabic, u"Okay."_s, u"تمام."_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::setHand(bool raise, bool arabic)
{
    QPointer<LiveWorkspaceController> controller = _controller;
    // toggleHand flips the state, so a request that already matches has to stop here or it would
    // undo itself: "raise my hand" with the hand up would lower it.
    if (controller->state().handRaised == raise)
        co_return voiceText(raise ? pick(arabic, u"Your hand is already raised."_s, u"يدك مرفوعة أصلاً."_s)
                                  : pick(arabic, u"Your hand is already down."_s, u"يدك مو مرفوعة."_s));
    co_await controller->toggleHand();
    // Success is judged by the state after the toggle, not by the call having returned. A closed
    // workspace counts as failure, and the order of the tests keeps state() from being read
    // through a null pointer.
    const bool ok = controller && !controller->disposed() && controller->state().handRaised == raise;
    if (raise)
        co_return voiceText(ok ? pick(arabic, u"Hand raised."_s, u"رفعت يدك."_s)
                               : pick(arabic, u"I couldn't raise your hand."_s, u"ما قدرت أرفع يدك."_s));
    co_return voiceText(ok ? pick(arabic, u"Hand lowered."_s, u"نزّلت يدك."_s)
                           : pick(arabic, u"I couldn't lower your hand."_s, u"ما قدرت أنزّل يدك."_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::castVote(QString value, QString label, bool arabic)
{
    const auto& snap = _controller->state().snapshot;
    // A missing snapshot is answered like a meeting without an open vote. open holds its own copy
    // of the vote, so its id stays usable during the await even if the snapshot is replaced.
    const std::optional<LiveVote> open = snap ? snap->openLiveVote() : std::nullopt;
    if (!open)
        co_return voiceText(
            pick(arabic, u"There is no vote open right now."_s, u"ما فيه تصويت مفتوح حالياً."_s));
    if (!open->canVote)
        co_return voiceText(
            pick(arabic, u"You're not eligible to vote on this."_s, u"ما لك صلاحية تصويت على هذا."_s));
    if (open->hasVoted)
        co_return voiceText(pick(arabic, u"You have already voted."_s, u"صوتك مسجّل أصلاً."_s));
    const std::shared_ptr<LiveRepository> repository = _scope.read(liveRepositoryProvider);
    const QString meetingId = _controller->args().meetingId;
    bool ok = true;
    // The vote is sent without _runHost, so an exception has to be caught here; let through, it
    // would leave the coroutine and the user would get no reply from this method. The spoken
    // failure is a fixed sentence and does not quote the error.
    try {
        co_await repository->submitLiveVote(meetingId, open->id, value);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        co_return voiceText(pick(arabic, u"Vote failed. Try again."_s, u"ما ضبط التصويت، جرّب مرة ثانية."_s));
    co_return voiceText(pick(arabic, u"Vote recorded: "_s, u"سجّلت صوتك: "_s) + label);
}

// Moves relative to followPage: on page 3, a step of 1 asks for page 4 and a step of -1 for page
// 2, while on page 1 a step of -1 gives 0 and is refused. Either the presenting flag or being the
// controller in the snapshot is enough to move the document.
ConvoReply MeetingVoiceActions::page(int step, bool arabic)
{
    const LiveWorkspaceState& s = _controller->state();
    if (!s.presenting && !(s.snapshot && s.snapshot->iAmController()))
        return voiceText(
            pick(arabic, u"Only the presenter can move the document."_s, u"بس المقدّم يقدر يحرّك المستند."_s));
    const int target = s.followPage + step;
    if (target < 1)
        return voiceText(pick(arabic, u"You are on the first page."_s, u"أنت بأول صفحة."_s));
    // Past the reader's pages the reader would not move: say so instead of "next page".
    const int pages = _pageCount ? _pageCount() : 0;
    // With 10 pages, a step forward from page 10 gives 11 and stops here. A count of 0 means
    // unknown and lets the step through. Steps back skip this test, so a position beyond the count
    // can still return.
    if (step > 0 && pages > 0 && target > pages)
        return voiceText(pick(arabic, u"You are on the last page."_s, u"أنت بآخر صفحة."_s));
    _controller->jumpEmbeddedTo(target);
    return voiceText(step > 0 ? pick(arabic, u"Next page."_s, u"الصفحة الجاية."_s)
                              : pick(arabic, u"Previous page."_s, u"الصفحة اللي قبل."_s));
}

ConvoReply MeetingVoiceActions::openChat(bool arabic)
{
    // Read anew for each request, so the refusal follows the switch's current value.
    if (!_scope.read(mobileFeatureProvider(u"live.chat"_s)))
        return voiceText(
            pick(arabic, u"Chat is turned off for this meeting."_s, u"المحادثة مقفلة بهالاجتماع."_s));
    _controller->openChat();
    return voiceText(pick(arabic, u"Opened the chat."_s, u"فتحت المحادثة."_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::requestPresent(bool arabic)
{
    if (!_joined())
        co_return voiceText(pick(arabic, u"Join the meeting first."_s, u"لازم تنضم للاجتماع الأول."_s));
    // A copy, taken after _joined has shown that the snapshot exists. The step below refreshes the
    // controller's snapshot, and the copy keeps the session ids on which this request was decided.
    const LiveSnapshot snap = *_controller->state().snapshot;
    // The same command asks and withdraws: while a request is pending, saying it again cancels it.
    // The choice is fixed here because the refreshed snapshot may already show the new state, and
    // a reply that looked again could then report the opposite.
    const bool withdraw = iRequestedToPresent(snap);
    const std::shared_ptr<LiveRepository> repository = _scope.read(liveRepositoryProvider);
    const QString meetingId = _controller->args().meetingId;
    QPointer<LiveWorkspaceController> controller = _controller;
    // The outer lambda holds the values; the inner one, which captures nothing, is the coroutine.
    // A coroutine lambda reads its captures from the lambda object, which may be gone by the time
    // it resumes, whereas parameters are copied into the coroutine frame. startVote, closeVote,
    // agenda and recordDecision build their steps the same way.
    const std::function<QCoro::Task<>()> step = [repository, meetingId, snap, withdraw, controller] {
        return [](std::shared_ptr<LiveRepository> r, QString m, LiveSnapshot sn, bool back,
                  QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            if (back)
                co_await r->cancelPresenterRequest(m, sn.sessionDayId, sn.participantSessionId);
            else
                co_await r->requestPresenter(m, sn.sessionDayId, sn.participantSessionId);
            // Reached after the repository call has succeeded; an exception from it ends the step
            // without a refresh. The workspace may have closed during that call, hence the check.
            if (c && !c->disposed())
                co_await c->refreshSnapshot();
        }(repository, meetingId, snap, withdraw, controller);
    };
    const QString success =
        withdraw ? L10n::t(u"Request withdrawn"_s) : L10n::t(u"Request sent to the presenter"_s);
    const QString failure = co_await _runHost(step, success);
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not send the request: "_s, u"ما قدرت أرسل الطلب: "_s) +
                            failure);
    if (withdraw)
        co_return voiceText(pick(arabic, u"Request withdrawn."_s, u"سحبت طلب العرض."_s));
    co_return voiceText(pick(arabic, u"Done — asked to present."_s, u"تم، طلبت العرض."_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::takeControl(bool arabic)
{
    QPointer<LiveWorkspaceController> controller = _controller;
    const LiveWorkspaceState& s = controller->state();
    // This refusal and the next need a snapshot. Without one the request goes on to the
    // controller, whose failure text then decides the reply.
    if (s.snapshot && (s.presenting || s.snapshot->iAmController()))
        co_return voiceText(pick(arabic, u"You're already presenting."_s, u"أنت تعرض أصلاً."_s));
    // Either right is enough, so a host without canControlSync may still take control.
    if (s.snapshot && !s.snapshot->canControlSync && !s.snapshot->canHost())
        co_return voiceText(pick(arabic, u"You don't have presenter rights."_s, u"ما عندك صلاحية عرض."_s));
    // s refers into the controller's own state, so it is read before this await and not after it.
    const QString failure = co_await controller->takeControl();
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not take control: "_s, u"ما قدرت أستلم العرض: "_s) +
                            failure);
    co_return voiceText(pick(arabic, u"You have control now."_s, u"استلمت العرض."_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::stopPresent(bool arabic)
{
    QPointer<LiveWorkspaceController> controller = _controller;
    const LiveWorkspaceState& s = controller->state();
    // The counterpart of the first test in takeControl: being flagged as presenting or being the
    // controller both count, so both must be false for this refusal. Without a snapshot the
    // request is passed on to the controller.
    if (s.snapshot && !s.presenting && !s.snapshot->iAmController())
        co_return voiceText(pick(arabic, u"You're not presenting."_s, u"أنت ما تعرض."_s));
    const QString failure = co_await controller->stopPresenting();
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not stop presenting: "_s, u"ما قدرت أوقف العرض: "_s) +
                            failure);
    co_return voiceText(pick(arabic, u"Stopped presenting."_s, u"وقفت العرض."_s));
}

// --- host actions -----------------------------------------------------------------------------------------

AgendaNavItem MeetingVoiceActions::resolveCurrentAgendaItem(const QList<AgendaNavItem>& nav,
                                                            const std::optional<LiveSnapshot>& snapshot)
{
    // The active item is identified by id in the snapshot but looked up in nav by title, compared
    // through voiceTitleKey, so "Budget " and "budget" meet. Among equal titles the first nav
    // entry wins. No active item, an id that is not in the list and a title without a match all
    // end at nav.first().
    if (snapshot && !snapshot->activeAgendaItemId.isEmpty() && !snapshot->agendaItems.isEmpty()) {
        for (const LiveAgendaItem& item : snapshot->agendaItems) {
            if (item.id != snapshot->activeAgendaItemId)
                continue;
            const QString key = voiceTitleKey(item.title);
            for (const AgendaNavItem& n : nav) {
                if (voiceTitleKey(n.agendaTitle) == key)
                    return n;
            }
            // The active item has been dealt with; when its title is not in nav, the other items
            // are not tried in its place.
            break;
        }
    }
    return nav.first();
}

QCoro::Task<ConvoReply> MeetingVoiceActions::whiteboard(QString title, bool arabic)
{
    if (!_host())
        co_return voiceText(pick(arabic, u"Only the host can add pages."_s, u"بس المضيف يقدر يضيف صفحات."_s));
    QPointer<LiveWorkspaceController> controller = _controller;
    // The list is delivered in state().agendaNav and not as a return value, so it is read after
    // this await, once the workspace is known to be still open.
    co_await controller->ensureAgendaNav();
    if (!controller || controller->disposed())
        co_return voiceGone();
    const QList<AgendaNavItem> nav = controller->state().agendaNav;
    // Has to come before resolveCurrentAgendaItem, which falls back to the first entry and so
    // needs at least one.
    if (nav.isEmpty())
        co_return voiceText(
            pick(arabic, u"This meeting has no agenda items yet."_s, u"ما فيه بنود أجندة بعد."_s));
    const AgendaNavItem item = resolveCurrentAgendaItem(nav, controller->state().snapshot);
    const QString itemTitle = item.agendaTitle.trimmed();
    // The page is named as said, else after its agenda item, else "Whiteboard".
    const QString pageTitle = title.trimmed();
    // The last use of the controller in this method. The replies below work from the failure text
    // and the title copied above, so they do not depend on the workspace still being open.
    const QString failure = co_await controller->addMeetingFileReporting(item, QString(), pageTitle);
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not add the page: "_s, u"ما قدرت أضيف الصفحة: "_s) +
                            failure);
    if (itemTitle.isEmpty())
        co_return voiceText(pick(arabic, u"Added a blank page."_s, u"أضفت صفحة بيضاء."_s));
    co_return voiceText(pick(arabic, u"Added a blank page to "_s, u"أضفت صفحة بيضاء على "_s) +
                        quoted(itemTitle, arabic) + u"."_s);
}

QCoro::Task<ConvoReply> MeetingVoiceActions::startVote(QString subject, bool arabic)
{
    QPointer<LiveWorkspaceController> controller = _controller;
    // A reference into the controller's state, so the tests that use it are all made before the
    // first await.
    const auto& snap = controller->state().snapshot;
    // _host would answer false here as well. Testing the snapshot separately means that a host who
    // is still connecting hears so, and is not told that the right is missing.
    if (!snap)
        co_return voiceText(pick(arabic, u"One moment — still connecting."_s, u"لحظة، لسا يتصل."_s));
    if (!snap->canHost())
        co_return voiceText(
            pick(arabic, u"Only the host can start a vote."_s, u"بس المضيف يقدر يبدأ تصويت."_s));
    if (snap->openLiveVote())
        co_return voiceText(pick(arabic, u"A vote is already in progress."_s, u"فيه تصويت شغّال حالياً."_s));
    const QString topic = subject.trimmed();
    // Written before the launch, so it is in place when the step refreshes the snapshot. A blank
    // subject is stored too and replaces one left from an earlier vote.
    controller->voiceState().nextVoteSubject = topic;
    const std::shared_ptr<LiveRepository> repository = _scope.read(liveRepositoryProvider);
    const QString meetingId = controller->args().meetingId;
    // Just the subject is set; vote type, mode and anonymity keep the defaults of VoteLaunch, and
    // the step derives the threshold from the mode.
    const LiveWorkspaceController::VoteLaunch launch{.subject = topic};
    const std::function<QCoro::Task<>()> step = [repository, meetingId, launch, controller] {
        return [](std::shared_ptr<LiveRepository> r, QString m, LiveWorkspaceController::VoteLaunch l,
                  QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            co_await r->launchLiveVote(m, l.voteType, l.voteMode,
                                       LiveWorkspaceController::thresholdFor(l.voteMode), l.anonymous,
                                       l.subject);
            if (c && !c->disposed())
                co_await c->refreshSnapshot();
        }(repository, meetingId, launch, controller);
    };
    const QString failure = co_await _runHost(step, L10n::t(u"Vote started"_s));
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not start the vote: "_s, u"ما قدرت أبدأ التصويت: "_s) +
                            failure);
    if (topic.isEmpty())
        co_return voiceText(pick(arabic, u"Vote started — Approve, Reject or Abstain."_s,
                                 u"بدأ التصويت — موافقة أو رفض أو امتناع."_s));
    co_return voiceText(pick(arabic, u"Started a vote on "_s, u"بدأت التصويت على "_s) +
                        quoted(topic, arabic) + u"."_s);
}

QCoro::Task<ConvoReply> MeetingVoiceActions::closeVote(bool arabic)
{
    if (!_host())
        co_return voiceText(
            pick(arabic, u"Only the host can close a vote."_s, u"بس المضيف يقدر يقفل التصويت."_s));
    const std::optional<LiveVote> open = _controller->state().snapshot->openLiveVote();
    if (!open)
        co_return voiceText(
            pick(arabic, u"There is no vote open to close."_s, u"ما فيه تصويت مفتوح أقفله."_s));
    QPointer<LiveWorkspaceController> controller = _controller;
    const std::shared_ptr<LiveRepository> repository = _scope.read(liveRepositoryProvider);
    const QString meetingId = controller->args().meetingId;
    // The id is copied out, so the step closes the vote that was open when the command was given
    // even if the snapshot changes meanwhile.
    const QString voteId = open->id;
    const std::function<QCoro::Task<>()> step = [repository, meetingId, voteId, controller] {
        return [](std::shared_ptr<LiveRepository> r, QString m, QString id,
                  QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            co_await r->closeLiveVote(m, id);
            if (c && !c->disposed())
                co_await c->refreshSnapshot();
        }(repository, meetingId, voteId, controller);
    };
    const QString failure = co_await _runHost(step, L10n::t(u"Vote closed"_s));
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not close the vote: "_s, u"ما قدرت أقفل التصويت: "_s) +
                            failure);
    co_return voiceText(pick(arabic, u"Vote closed — the result is in."_s, u"قفلت التصويت، طلعت النتيجة."_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::agenda(int step, bool arabic)
{
    if (!_host())
        co_return voiceText(
            pick(arabic, u"Only the host can move the agenda."_s, u"بس المضيف يقدر يحرّك الأجندة."_s));
    const LiveSnapshot& snap = *_controller->state().snapshot;
    // A copy of the list, so the positions worked out below and the item taken from it do not
    // depend on the controller's snapshot, which the step refreshes.
    const QList<LiveAgendaItem> items = snap.agendaItems;
    if (items.isEmpty())
        co_return voiceText(
            pick(arabic, u"The agenda isn't available right now."_s, u"الأجندة مو متوفرة حالياً."_s));
    // Stays -1 when there is no active item or its id is not in the list.
    qsizetype current = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == snap.activeAgendaItemId) {
            current = i;
            break;
        }
    }
    // With four items and the third active, current is 2: one step forward gives 3, the last item.
    // Another gives 4, which the size test below turns into "last item".
    qsizetype target = current + step;
    // Without a known position, "next" starts at the first item and "previous" gives -1, which is
    // answered as being on the first item.
    if (current < 0)
        target = step > 0 ? 0 : -1;
    if (target < 0)
        co_return voiceText(pick(arabic, u"You're on the first agenda item."_s, u"أنت بأول بند."_s));
    if (target >= items.size())
        co_return voiceText(pick(arabic, u"You're on the last agenda item."_s, u"أنت بآخر بند."_s));
    const LiveAgendaItem item = items.at(target);
    QPointer<LiveWorkspaceController> controller = _controller;
    const std::shared_ptr<LiveRepository> repository = _scope.read(liveRepositoryProvider);
    const QString meetingId = controller->args().meetingId;
    const std::function<QCoro::Task<>()> move = [repository, meetingId, item, controller] {
        return [](std::shared_ptr<LiveRepository> r, QString m, QString id,
                  QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            co_await r->setAgendaState(m, id);
            if (c && !c->disposed())
                co_await c->refreshSnapshot();
        }(repository, meetingId, item.id, controller);
    };
    // Taken from the item that was asked for, so the reply names that item and does not look at
    // the refreshed snapshot.
    const QString title = item.title.trimmed();
    const QString failure = co_await _runHost(move, L10n::t(u"Agenda updated"_s));
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not move the agenda: "_s, u"ما قدرت أحرّك الأجندة: "_s) +
                            failure);
    if (title.isEmpty())
        co_return voiceText(pick(arabic, u"Moved to the next item."_s, u"انتقلت للبند."_s));
    co_return voiceText(pick(arabic, u"Now on "_s, u"انتقلنا إلى "_s) + quoted(title, arabic) + u"."_s);
}

QCoro::Task<ConvoReply> MeetingVoiceActions::recording(bool on, bool arabic)
{
    QPointer<LiveWorkspaceController> controller = _controller;
    const LiveWorkspaceState& s = controller->state();
    // While the room is in use, starting and stopping both end here with the same answer. The rest
    // of the method reads the recording state from the mesh audio.
    if (s.media && s.mediaProbed && s.media->state() != LiveMediaState::unavailable)
        co_return voiceText(pick(arabic, u"This meeting is recorded automatically for the transcript."_s,
                                 u"هالاجتماع يُسجّل تلقائياً للمحضر."_s));
    QPointer<AudioMeetingService> mesh = s.audio;
    if (!mesh || !mesh->joined())
        co_return voiceText(pick(arabic, u"Join meeting audio first to record."_s,
                                 u"لازم تدخل صوت الاجتماع الأول عشان تسجّل."_s));
    // toggleRecording is a toggle, so a request for the present state is answered without the
    // call; otherwise "start recording" during a recording could stop it.
    if (mesh->recording() == on)
        co_return voiceText(on ? pick(arabic, u"It's already recording."_s, u"التسجيل شغّال أصلاً."_s)
                               : pick(arabic, u"It isn't recording."_s, u"التسجيل مو شغّال."_s));
    co_await controller->toggleRecording();
    // The controller and the mesh may each go away during the await. A closed workspace ends the
    // conversation, while a missing mesh in an open one leads to the plain "Okay" below.
    if (!controller || controller->disposed())
        co_return voiceGone();
    controller->redraw();
    if (mesh && mesh->recording() == on)
        co_return voiceText(on ? pick(arabic, u"Recording started."_s, u"بدأ التسجيل."_s)
                               : pick(arabic, u"Recording stopped."_s, u"وقف التسجيل."_s));
    co_return voiceText(pick(arabic, u"Okay."_s, u"تمام."_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::lock(bool locked, bool arabic)
{
    if (!_host())
        co_return voiceText(
            pick(arabic, u"Only the host can lock screens."_s, u"بس المضيف يقدر يقفل الشاشات."_s));
    QPointer<LiveWorkspaceController> controller = _controller;
    // Repeating the present state sends nothing to the repository and gets its own reply.
    if (controller->state().screensLocked == locked)
        co_return voiceText(locked
                                ? pick(arabic, u"Screens are already locked."_s, u"الشاشات مقفلة أصلاً."_s)
                                : pick(arabic, u"Screens are already unlocked."_s, u"الشاشات مو مقفلة."_s));
    const std::shared_ptr<LiveRepository> repository = _scope.read(liveRepositoryProvider);
    const QString meetingId = controller->args().meetingId;
    const QString day = controller->state().snapshot->sessionDayId;
    // The step awaits nothing itself: it returns the repository's task directly, so no inner
    // coroutine is needed. Unlike the steps of the other host commands here, it does not refresh
    // the snapshot.
    const std::function<QCoro::Task<>()> step = [repository, meetingId, locked, day] {
        return repository->lockScreens(meetingId, locked, day);
    };
    const QString done = locked ? L10n::t(u"Screens locked"_s) : L10n::t(u"Screens unlocked"_s);
    const QString failure = co_await _runHost(step, done);
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not change the screen lock: "_s, u"ما قدرت أغيّر القفل: "_s) +
                            failure);
    if (controller && !controller->disposed()) {
        // With no refresh in the step, the new value is recorded here by hand and then drawn. This
        // happens after the failure test, so a refused change leaves the old value in place.
        controller->voiceState().screensLocked = locked;
        controller->redraw();
    }
    co_return voiceText(locked ? pick(arabic, u"Screens locked."_s, u"قفلت الشاشات."_s)
                               : pick(arabic, u"Screens unlocked."_s, u"فتحت الشاشات."_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::recordDecision(QString text, bool arabic,
                                                            MeetingConvoBrain* brain)
{
    // Tested before the question below, so a participant is not asked to dictate a decision that
    // would then be refused. The test runs again on the next turn, when the brain calls this
    // method with the dictated text.
    if (!_host())
        co_return voiceText(
            pick(arabic, u"Only the host can record a decision."_s, u"بس المضيف يقدر يسجّل قرار."_s));
    const QString decision = text.trimmed();
    // A blank text opens a follow-up: with this slot, MeetingConvoBrain::handle passes the next
    // utterance here as the whole decision without parsing it as a command. A blank answer leads
    // back to the same question.
    if (decision.isEmpty()) {
        brain->slot = ConvoSlot::decisionText;
        co_return voiceText(pick(arabic, u"What's the decision? Say it and I'll record it."_s,
                                 u"وش القرار؟ قله وأنا أسجّله."_s));
    }
    QPointer<LiveWorkspaceController> controller = _controller;
    const std::shared_ptr<LiveRepository> repository = _scope.read(liveRepositoryProvider);
    const QString meetingId = controller->args().meetingId;
    const std::function<QCoro::Task<>()> step = [repository, meetingId, decision, controller] {
        return [](std::shared_ptr<LiveRepository> r, QString m, QString title,
                  QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            co_await r->captureDecision(m, title, QString());
            if (c && !c->disposed())
                co_await c->refreshSnapshot();
        }(repository, meetingId, decision, controller);
    };
    const QString failure = co_await _runHost(step, L10n::t(u"Decision recorded"_s));
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not record the decision: "_s, u"ما قدرت أسجّل القرار: "_s) +
                            failure);
    co_return voiceText(pick(arabic, u"Recorded the decision: "_s, u"سجّلت القرار: "_s) +
                        quoted(decision, arabic) + u"."_s);
}

// --- chat and reactions -----------------------------------------------------------------------------------

QCoro::Task<ConvoReply> MeetingVoiceActions::sendChat(QString message, bool arabic, MeetingConvoBrain* brain)
{
    if (!_joined())
        co_return voiceText(pick(arabic, u"Join the meeting to chat."_s, u"لازم تنضم عشان تكتب بالشات."_s));
    const QString text = message.trimmed();
    // "Send a message" without its content asks for it. The slot makes the next utterance the
    // message itself, so "mute me" said at that point is sent as chat text and not carried out.
    if (text.isEmpty()) {
        brain->slot = ConvoSlot::chatMessage;
        co_return voiceText(pick(arabic, u"What should I send?"_s, u"وش أرسل؟"_s));
    }
    const std::shared_ptr<LiveRepository> repository = _scope.read(liveRepositoryProvider);
    const QString meetingId = _controller->args().meetingId;
    QString failure;
    try {
        co_await repository->postChat(meetingId, text);
    } catch (...) {
        // postChat is called without _runHost, so the error becomes text here. The conversion
        // belongs inside the handler, because std::current_exception returns a null pointer once
        // no exception is being handled.
        failure = userErrorMessage(std::current_exception());
    }
    if (!failure.isEmpty())
        co_return voiceText(pick(arabic, u"Could not send the message: "_s, u"ما قدرت أرسل الرساله: "_s) +
                            failure);
    co_return voiceText(pick(arabic, u"Sent: "_s, u"أرسلت: "_s) + quoted(text, arabic) + u"."_s);
}

ConvoReply MeetingVoiceActions::readChat(bool arabic) const
{
    const QList<LiveChatMessage>& all = _controller->state().chatMessages;
    if (all.isEmpty())
        return voiceText(pick(arabic, u"There are no messages yet."_s, u"ما فيه رسائل بعد."_s));
    QStringList parts;
    // Reads at most the last three messages in list order: with five, i runs over 2, 3 and 4; with
    // two, 2 - 3 = -1 is raised to 0. The subtraction can go below zero because qsizetype is
    // signed.
    for (qsizetype i = std::max<qsizetype>(0, all.size() - 3); i < all.size(); ++i) {
        const LiveChatMessage& m = all.at(i);
        QString sender = m.authorName.trimmed();
        // The user's own messages are announced as "You" whatever name they carry; a blank name on
        // another person's message becomes "Someone".
        if (m.isMine)
            sender = pick(arabic, u"You"_s, u"أنت"_s);
        else if (sender.isEmpty())
            sender = pick(arabic, u"Someone"_s, u"أحدهم"_s);
        QString content = m.text.trimmed();
        // Stands in for a voice message without text, which would otherwise be read as a sender's
        // name followed by nothing.
        if (content.isEmpty() && m.isVoice())
            content = pick(arabic, u"a voice message"_s, u"رسالة صوتية"_s);
        parts.append(sender + u": "_s + content);
    }
    return voiceText(pick(arabic, u"Recent messages: "_s, u"آخر الرسائل: "_s) + parts.join(u". "_s));
}

QCoro::Task<ConvoReply> MeetingVoiceActions::react(QString utterance, bool arabic)
{
    if (!_joined())
        co_return voiceText(pick(arabic, u"Join the meeting to react."_s, u"لازم تنضم عشان تتفاعل."_s));
    if (!_scope.read(mobileFeatureProvider(u"live.reactions"_s)))
        co_return voiceText(
            pick(arabic, u"Reactions are turned off for this meeting."_s, u"التفاعلات مقفلة بهالاجتماع."_s));
    const QString emoji = emojiForReaction(utterance);
    // Without a hub, sent stays false, and the user hears the same failure as for a broadcast that
    // reports false.
    QPointer<LiveWorkspaceService> hub = _controller->state().hub;
    bool sent = false;
    if (hub) {
        // The payload and the meeting id are built before the await. Afterwards the reply needs
        // just sent and emoji, so the controller is not used again and no second check is
        // required.
        const QJsonObject payload = _controller->reactionPayload(emoji);
        const QString meetingId = _controller->args().meetingId;
        sent = co_await hub->broadcastRoomEvent(meetingId, payload);
    }
    if (!sent)
        co_return voiceText(pick(arabic, u"Couldn't send the reaction."_s, u"ما قدرت أرسل التفاعل."_s));
    co_return voiceText(pick(arabic, u"Sent "_s, u"أرسلت "_s) + emoji);
}

} // namespace quorvel
