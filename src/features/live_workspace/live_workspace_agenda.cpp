// The workspace's agenda, meeting files, live votes and the meeting's resolution: the host's agenda
// actions and timers, files added mid-meeting, the launch and following of live votes, banner votes on
// a circulated resolution and recorded decisions.

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "features/live/live_repository.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/resolutions/resolutions_providers.h"
#include "features/resolutions/resolutions_repository.h"

#include <QPointer>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Minutes used when an agenda item's estimate is zero or negative.
constexpr int kDefaultTimerMinutes = 5;

} // namespace

// --- the agenda -------------------------------------------------------------------------------------

QCoro::Task<> LiveWorkspaceController::_setAgendaItem(LiveAgendaItem item, QString state, bool current,
                                                      QString successText)
{
    // The request needs nothing from the controller after these copies, so it can finish even if
    // the controller is destroyed while it is on its way. The weak pointer then decides whether a
    // refresh still follows.
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    QPointer<LiveWorkspaceController> self(this);
    const std::function<QCoro::Task<>()> step = [repository, meetingId, item, state, current,
                                                 self]() -> QCoro::Task<> {
        // The inner lambda captures nothing and takes its values as parameters, because parameters
        // are copied into the coroutine frame, while captures stay in the closure object and would
        // be lost with it.
        return [](std::shared_ptr<LiveRepository> r, QString m, QString id, QString st, bool cur,
                  QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            co_await r->setAgendaState(m, id, st, cur);
            if (c && !c->disposed())
                co_await c->refreshSnapshot();
        }(repository, meetingId, item.id, state, current, self);
    };
    // runHost() shows the busy state and turns an exception into a toast, so a failed change does
    // not reach the caller of this method as an exception.
    co_await runHost(step, successText);
}

QCoro::Task<> LiveWorkspaceController::makeCurrent(LiveAgendaItem item)
{
    const QString success = L10n::f(u"Marked \"{0}\" current"_s, {item.title});
    co_await _setAgendaItem(item, u"UnderDiscussion"_s, true, success);
}

QCoro::Task<> LiveWorkspaceController::closeAgendaItem(LiveAgendaItem item)
{
    const QString success = L10n::f(u"Closed \"{0}\""_s, {item.title});
    co_await _setAgendaItem(item, u"Closed"_s, false, success);
}

// Moves on from the active item in list order. With three items and the second active, the third
// becomes current; with the third active, a toast says so and nothing is sent. If no item carries
// the active id, `at` stays -1 and the first item is taken.
QCoro::Task<> LiveWorkspaceController::nextAgendaItem()
{
    if (!_s.snapshot || _s.snapshot->agendaItems.isEmpty())
        co_return;
    const QList<LiveAgendaItem>& items = _s.snapshot->agendaItems;
    qsizetype at = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].id == _s.snapshot->activeAgendaItemId) {
            at = i;
            break;
        }
    }
    // The empty list has to be turned away beforehand: with no items, -1 would equal 0 - 1 and be
    // reported as the last item.
    if (at == items.size() - 1) {
        toast(L10n::t(u"This is the last agenda item."_s));
        co_return;
    }
    // A copy, because `items` refers into the snapshot, which the refresh after the change
    // replaces.
    const LiveAgendaItem next = items[at + 1];
    co_await makeCurrent(next);
}

// An estimate of 20 gives 20 and an estimate of 1 gives 1, while 0 gives the default of 5.
int LiveWorkspaceController::timerMinutesFor(const LiveAgendaItem& item)
{
    return item.estimatedDurationMinutes >= 1 ? item.estimatedDurationMinutes : kDefaultTimerMinutes;
}

QCoro::Task<> LiveWorkspaceController::agendaTimerAction(LiveAgendaItem item, QString action, int seconds)
{
    // The length goes out with "Start" alone, matched with its capital letter; for other actions
    // the request carries 0, whatever `seconds` holds.
    const bool starts = action == u"Start"_s;
    int duration = 0;
    if (starts)
        duration = seconds;
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    QString day;
    if (_s.snapshot)
        day = _s.snapshot->sessionDayId;
    // Lower case is for the toast, so "Start" reads "Timer start"; the request carries the action
    // as it was given.
    const QString lower = action.toLower();
    const QString success = L10n::f(u"Timer {0}"_s, {lower});
    // No refresh: the timer's new state arrives as a room event.
    const std::function<QCoro::Task<>()> step = [repository, meetingId, action, item, duration, day] {
        return repository->agendaTimer(meetingId, action, item.id, duration, day);
    };
    co_await runHost(step, success);
}

// --- meeting files ----------------------------------------------------------------------------------

int LiveWorkspaceController::attachmentIndexOf(const AgendaNavItem& item)
{
    // Turns a position counted from 1 into an index counted from 0: 3 becomes 2. A zero or
    // negative position gives 0, the first item.
    return item.agendaIndex > 0 ? item.agendaIndex - 1 : 0;
}

// For callers that need no result: the failure text is dropped here, since runHostReporting() has
// already shown it as a toast.
QCoro::Task<> LiveWorkspaceController::addMeetingFile(AgendaNavItem item, QString libraryFileId)
{
    co_await addMeetingFileReporting(std::move(item), std::move(libraryFileId), QString());
}

// Returns an empty string on success and otherwise the error text shown to the user. An empty
// libraryFileId asks for a new whiteboard instead of attaching a file.
QCoro::Task<QString> LiveWorkspaceController::addMeetingFileReporting(AgendaNavItem item,
                                                                      QString libraryFileId,
                                                                      QString boardTitle)
{
    const QString title = item.agendaTitle.trimmed();
    const int index = attachmentIndexOf(item);
    const QString success = title.isEmpty()
                                ? L10n::t(u"File added — everyone has been updated"_s)
                                : L10n::f(u"Added to \"{0}\" — everyone has been updated"_s, {title});
    // The whiteboard's name is the given title, else the agenda item's title, else "Whiteboard".
    // Blank text counts as missing, because both titles are trimmed first.
    QString board = boardTitle.trimmed();
    if (board.isEmpty())
        board = title.isEmpty() ? u"Whiteboard"_s : title;
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    QPointer<LiveWorkspaceController> self(this);
    const std::function<QCoro::Task<>()> step = [repository, meetingId, libraryFileId, index, board, self] {
        return [](std::shared_ptr<LiveRepository> r, QString m, QString fileId, int at, QString name,
                  QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            if (!fileId.isEmpty())
                co_await r->attachLibraryFileToAgenda(m, fileId, at);
            else
                co_await r->createAgendaWhiteboard(m, at, name);
            // The file is already on the agenda by now; what is skipped for a closed page is just
            // its own update.
            if (!c || c->disposed())
                co_return;
            // The page reloads its pack itself and then takes over the server's new version as
            // baseline. Without the second step the next pollPackVersion() would see, say, 8
            // against a baseline of 7 and reload and announce the same file again.
            c->reloadLivePack();
            co_await c->syncPackVersionBaseline();
            if (c && !c->disposed())
                co_await c->refreshSnapshot();
        }(repository, meetingId, libraryFileId, index, board, self);
    };
    const QString failure = co_await runHostReporting(step, success);
    co_return failure;
}

// --- live votes -------------------------------------------------------------------------------------

double LiveWorkspaceController::thresholdFor(const QString& voteMode)
{
    // Mode names are compared exactly, including case. A name that matches neither, an empty one
    // included, gives one half.
    if (voteMode == u"Unanimous"_s)
        return 1.0;
    if (voteMode == u"SuperMajority"_s)
        return 0.67;
    return 0.5;
}

// Judges by the last snapshot, and allows the launch when there is none yet. launchVote() does not
// make this check itself, so it has to be asked first.
bool LiveWorkspaceController::mayLaunchVote()
{
    if (_s.snapshot && _s.snapshot->openLiveVote()) {
        toast(L10n::t(u"A vote is already in progress."_s), kToastDuration);
        return false;
    }
    return true;
}

QCoro::Task<> LiveWorkspaceController::launchVote(VoteLaunch launch)
{
    const QString subject = launch.subject.trimmed();
    // Stored before the request, because the refresh that follows it can open the vote screen
    // through _syncVoteScreen(), and _openVoteScreen() hands this subject on with its signal.
    _s.nextVoteSubject = subject;
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    QPointer<LiveWorkspaceController> self(this);
    const QString success = L10n::t(u"Vote started"_s);
    const std::function<QCoro::Task<>()> step = [repository, meetingId, launch, subject, self] {
        return [](std::shared_ptr<LiveRepository> r, QString m, VoteLaunch l, QString sub,
                  QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            co_await r->launchLiveVote(m, l.voteType, l.voteMode, thresholdFor(l.voteMode), l.anonymous, sub);
            if (c && !c->disposed())
                co_await c->refreshSnapshot();
        }(repository, meetingId, launch, subject, self);
    };
    co_await runHost(step, success);
}

// An open vote comes first. Once it closes, the latest vote is still returned while the screen is
// open on that same id, so the result can be seen there; a closed vote never appears on a screen
// opened for another one.
std::optional<LiveVote> LiveWorkspaceController::currentVoteForScreen() const
{
    if (!_s.snapshot)
        return std::nullopt;
    if (std::optional<LiveVote> open = _s.snapshot->openLiveVote())
        return open;
    const std::optional<LiveVote> latest = _s.snapshot->latestLiveVote();
    if (_s.voteScreenOpen && !_s.voteScreenId.isEmpty() && latest && latest->id == _s.voteScreenId)
        return latest;
    return std::nullopt;
}

void LiveWorkspaceController::_syncVoteScreen()
{
    // This runs when a snapshot has been applied, which proves the connection is back.
    // refreshSnapshot() sets the flag when a request fails.
    _voteFeed->setReconnecting(false);
    _s.shownVote = currentVoteForScreen();
    _voteFeed->setVote(_s.shownVote);
    const std::optional<LiveVote> open = _s.snapshot ? _s.snapshot->openLiveVote() : std::nullopt;
    // A vote opens the screen by itself once. Its id stays in openedVoteIds, so a member who
    // leaves the screen is not pulled back by the next snapshot while the vote is still open.
    if (open && !_s.voteScreenOpen && !_s.openedVoteIds.contains(open->id)) {
        _s.openedVoteIds.insert(open->id);
        _openVoteScreen(*open);
    }
}

void LiveWorkspaceController::_openVoteScreen(const LiveVote& vote)
{
    if (_s.voteScreenOpen || _disposed)
        return;
    // State and feed are filled in before the signal goes out, so a receiver finds them complete,
    // and a nested call to this method returns at the check above.
    _s.voteScreenOpen = true;
    _s.voteScreenId = vote.id;
    _s.shownVote = vote;
    _voteFeed->setVote(vote);
    Q_EMIT voteScreenRequested(vote, _s.snapshot && _s.snapshot->canHost(), _s.nextVoteSubject);
}

// Lets a member return to an open vote whose screen they left, so openedVoteIds is not consulted.
// The id is still recorded, which keeps _syncVoteScreen() from opening the screen again after this
// visit.
void LiveWorkspaceController::openVoteScreenManual()
{
    const std::optional<LiveVote> open = _s.snapshot ? _s.snapshot->openLiveVote() : std::nullopt;
    if (!open)
        return;
    _s.openedVoteIds.insert(open->id);
    _openVoteScreen(*open);
}

void LiveWorkspaceController::voteScreenClosed(const QString& doneId)
{
    if (_disposed)
        return;
    _s.voteScreenOpen = false;
    _s.voteScreenId.clear();
    _s.nextVoteSubject.clear();
    // A non-empty id also removes the finished vote's card, as dismissVote() does. With an empty
    // one the card stays.
    if (!doneId.isEmpty())
        _s.dismissedVoteIds.insert(doneId);
    _s.shownVote.reset();
    _rebuild();
}

// The card shows an open vote even if its id was dismissed; dismissal counts for the latest vote
// once it is no longer open. So a vote hidden too early returns until it closes.
std::optional<LiveVote> LiveWorkspaceController::voteCardFor() const
{
    if (!_s.snapshot)
        return std::nullopt;
    if (std::optional<LiveVote> open = _s.snapshot->openLiveVote())
        return open;
    const std::optional<LiveVote> latest = _s.snapshot->latestLiveVote();
    if (latest && latest->status.trimmed().toLower() != u"open"_s &&
        !_s.dismissedVoteIds.contains(latest->id))
        return latest;
    return std::nullopt;
}

void LiveWorkspaceController::dismissVote(const QString& voteId)
{
    _s.dismissedVoteIds.insert(voteId);
    _rebuild();
}

// --- the meeting's resolution and decisions ---------------------------------------------------------

QCoro::Task<bool> LiveWorkspaceController::voteOnResolution(QString value, QString label)
{
    // False means that nothing was sent because the resolution has a form to fill in. True covers
    // the rest, including a vote that failed, which the user learns from the toast.
    if (!_s.resolution || _disposed)
        co_return true;
    if (_s.resolution->hasForm())
        co_return false;
    QPointer<LiveWorkspaceController> self(this);
    _s.resolutionVoting = true;
    _rebuild();
    // Copied, because a refresh during the wait can replace or clear `_s.resolution`.
    const QString id = _s.resolution->id;
    const std::shared_ptr<ResolutionsRepository> repository = _scope.read(resolutionsRepositoryProvider);
    // No note and no form answers; named, so the awaited call takes no temporaries.
    const QString note;
    const QString answers = u"{}"_s;
    try {
        const VoteOutcome outcome = co_await repository->vote(id, value, note, answers);
        // refreshResolution() keeps its own errors to itself, so a failed reload is not reported
        // as a failed vote.
        if (self && _alive())
            co_await refreshResolution();
        QString said;
        // A queued vote has been stored but not delivered, so the toast must not claim that it was
        // cast.
        if (outcome == VoteOutcome::queued)
            said = L10n::f(u"Saved offline — your {0} vote will sync when you reconnect"_s, {label});
        else
            said = L10n::f(u"Voted: {0}"_s, {label});
        if (self && _alive())
            toast(said);
    } catch (...) {
        if (self && _alive())
            toast(L10n::f(u"Vote failed: {0}"_s, {userErrorMessage(std::current_exception())}));
    }
    // Reached after success and failure alike, so the voting state does not stay on when the
    // request throws.
    if (self && _alive()) {
        _s.resolutionVoting = false;
        _rebuild();
    }
    co_return true;
}

// A title of blanks ends the call without a message. The text may be empty and is sent trimmed.
QCoro::Task<> LiveWorkspaceController::recordDecision(QString title, QString text)
{
    const QString name = title.trimmed();
    if (name.isEmpty())
        co_return;
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    const QString details = text.trimmed();
    const QString success = L10n::t(u"Decision recorded"_s);
    const std::function<QCoro::Task<>()> step = [repository, meetingId, name, details] {
        return repository->captureDecision(meetingId, name, details);
    };
    co_await runHost(step, success);
}

} // namespace quorvel
