// The presenter role's flows of the live workspace: present, take control, stop, lock, assign, hand
// over, request and answer requests, follow. Every change is confirmed by reading the snapshot again.

#include "core/diag/diag.h"
#include "core/errors/app_exception.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "features/live/live_repository.h"
#include "features/live_workspace/live_cockpit_model.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A name made of spaces counts as missing and gives way to the email; a real name is returned
// untrimmed.
QString presenterPersonName(const LiveParticipant& p)
{
    return p.name.trimmed().isEmpty() ? p.email : p.name;
}

} // namespace

// Assigns the presenter role to the user's own session and returns the text from
// runHostReporting(). Without a session there is nothing to assign, so it falls back to present(),
// which shows its own messages; the returned text is then empty even if presenting failed.
QCoro::Task<QString> LiveWorkspaceController::takeControl()
{
    const QString own = _s.snapshot ? _s.snapshot->participantSessionId : QString();
    if (own.isEmpty()) {
        co_await present();
        co_return QString();
    }
    // Named before the await: g++ 12 destroys a lambda turned into a temporary function twice.
    std::function<QCoro::Task<>()> steps = [this, own]() -> QCoro::Task<> {
        QPointer<LiveWorkspaceController> self(this);
        const std::shared_ptr<LiveRepository> repository = _repository;
        const QString meetingId = _args.meetingId;
        co_await repository->assignPresenter(meetingId, own);
        if (!self || !_alive())
            co_return;
        // Set once the server has accepted the assignment and before the snapshot is read again,
        // so a slow refresh does not delay it. If assignPresenter() throws, this line is not
        // reached.
        _s.presenting = true;
        co_await refreshSnapshot();
    };
    const QString doneText = L10n::t(u"You have control"_s);
    const QString failure = co_await runHostReporting(std::move(steps), doneText);
    co_return failure;
}

QCoro::Task<> LiveWorkspaceController::takeControlOnDevice(LiveDevice device)
{
    // This device goes through takeControl(), which also marks the workspace as presenting. For
    // another device the role moves to that device's session, and the local presenting flag is
    // left to the snapshot refresh.
    if (device.isThisDevice) {
        co_await takeControl();
        co_return;
    }
    const QString moved = L10n::f(u"Control moved to {0}"_s, {device.deviceName});
    std::function<QCoro::Task<>()> steps = [this, device]() -> QCoro::Task<> {
        QPointer<LiveWorkspaceController> self(this);
        const std::shared_ptr<LiveRepository> repository = _repository;
        const QString meetingId = _args.meetingId;
        co_await repository->assignPresenter(meetingId, device.sessionId);
        if (self && _alive())
            co_await refreshSnapshot();
    };
    co_await runHost(std::move(steps), moved);
}

// Finds the agenda pack's document, presents it and reads the snapshot again, with the busy flag
// set throughout. Each await can outlive the screen, so self is tested before every later use of
// the controller's state.
QCoro::Task<> LiveWorkspaceController::present()
{
    if (_disposed)
        co_return;
    QPointer<LiveWorkspaceController> self(this);
    _s.busy = true;
    _rebuild();
    const std::shared_ptr<ReviewPackRepository> packs = _scope.read(reviewPackRepositoryProvider);
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    try {
        const QString documentId = co_await packs->resolveDocArchiveId(meetingId);
        // An empty id is turned into an exception so that it takes the same path as a server
        // error: the catch block shows the text, and the busy flag is cleared after it.
        if (documentId.isEmpty())
            throw AppException(L10n::t(u"No agenda pack to present."_s));
        co_await repository->presentDocument(meetingId, documentId);
        if (self && _alive()) {
            _s.presenting = true;
            co_await refreshSnapshot();
        }
        if (self && _alive())
            toast(L10n::t(u"Presenting the agenda pack"_s));
    } catch (...) {
        if (self && _alive())
            toast(userErrorMessage(std::current_exception()));
    }
    // Placed after the try block so that it runs on success and on failure alike; otherwise an
    // error would leave the workspace busy.
    if (self && _alive()) {
        _s.busy = false;
        _rebuild();
    }
}

QCoro::Task<QString> LiveWorkspaceController::stopPresenting()
{
    std::function<QCoro::Task<>()> steps = [this]() -> QCoro::Task<> {
        QPointer<LiveWorkspaceController> self(this);
        const std::shared_ptr<LiveRepository> repository = _repository;
        const QString meetingId = _args.meetingId;
        co_await repository->stopPresenting(meetingId);
        if (!self || !_alive())
            co_return;
        // The local state of the presentation is cleared together, but only after the server has
        // confirmed the stop. A failed call thus leaves the shown document, the annotation mode
        // and the laser as they were.
        _s.presenting = false;
        _s.shownDocId.clear();
        _s.docMisses = 0;
        _s.annotating = false;
        _s.laserMode = false;
        co_await refreshSnapshot();
    };
    const QString doneText = L10n::t(u"Stopped presenting"_s);
    const QString failure = co_await runHostReporting(std::move(steps), doneText);
    co_return failure;
}

QCoro::Task<> LiveWorkspaceController::assignPresenterTo(LiveParticipant participant)
{
    const QString assigned = L10n::f(u"Presenter assigned to {0}"_s, {participant.name});
    // The participant is captured by value, because the steps suspend at the network call and must
    // not depend on the caller's copy.
    std::function<QCoro::Task<>()> steps = [this, participant]() -> QCoro::Task<> {
        QPointer<LiveWorkspaceController> self(this);
        const std::shared_ptr<LiveRepository> repository = _repository;
        const QString meetingId = _args.meetingId;
        co_await repository->assignPresenter(meetingId, participant.sessionId);
        if (self && _alive())
            co_await refreshSnapshot();
    };
    co_await runHost(std::move(steps), assigned);
}

// Tells the caller whether the role was really handed over. Unlike assignPresenterTo(), the steps
// do not read the snapshot again themselves.
QCoro::Task<bool> LiveWorkspaceController::handOverTo(LiveParticipant participant)
{
    // The flag is shared between this coroutine and the steps it passes on. It turns true only
    // after assignPresenter() has returned, so a throw, or steps that were never run, both give
    // false.
    auto handed = std::make_shared<bool>(false);
    const QString handedText = L10n::f(u"Handed over to {0}"_s, {presenterPersonName(participant)});
    std::function<QCoro::Task<>()> steps = [this, participant, handed]() -> QCoro::Task<> {
        const std::shared_ptr<LiveRepository> repository = _repository;
        const QString meetingId = _args.meetingId;
        co_await repository->assignPresenter(meetingId, participant.sessionId);
        *handed = true;
    };
    co_await runHost(std::move(steps), handedText);
    co_return *handed;
}

// Works as a switch: a user whose request is already open withdraws it, anyone else sends one.
// Needs a session in the meeting, since the request is filed under it.
QCoro::Task<> LiveWorkspaceController::requestPresenter()
{
    if (!_s.snapshot || _s.snapshot->participantSessionId.isEmpty()) {
        toast(L10n::t(u"Join the meeting to request control."_s));
        co_return;
    }
    QPointer<LiveWorkspaceController> self(this);
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    // Day, session and the choice between sending and withdrawing are all taken from one snapshot
    // before the first await, so a refresh in between cannot mix values from two states.
    const QString day = _s.snapshot->sessionDayId;
    const QString own = _s.snapshot->participantSessionId;
    const bool withdraw = iRequestedToPresent(*_s.snapshot);
    try {
        if (withdraw) {
            co_await repository->cancelPresenterRequest(meetingId, day, own);
            if (self && _alive())
                toast(L10n::t(u"Request withdrawn"_s));
        } else {
            co_await repository->requestPresenter(meetingId, day, own);
            if (self && _alive())
                toast(L10n::t(u"Request sent to the presenter"_s));
        }
        if (self && _alive())
            co_await refreshSnapshot();
    } catch (...) {
        if (self && _alive())
            toast(L10n::f(u"Could not send request: {0}"_s, {userErrorMessage(std::current_exception())}));
    }
}

QCoro::Task<> LiveWorkspaceController::acceptRequest(LiveParticipant requester)
{
    co_await _answerRequest(std::move(requester), true);
}

QCoro::Task<> LiveWorkspaceController::declineRequest(LiveParticipant requester)
{
    co_await _answerRequest(std::move(requester), false);
}

// Common path for accepting and declining. The requester's session id stays in
// acceptingPresenterRequests while the answer is under way, so a second tap for the same person
// returns at once, while answers to other requesters can run alongside.
QCoro::Task<> LiveWorkspaceController::_answerRequest(LiveParticipant requester, bool accept)
{
    const QString id = requester.sessionId;
    if (_disposed || _s.acceptingPresenterRequests.contains(id))
        co_return;
    QPointer<LiveWorkspaceController> self(this);
    _s.acceptingPresenterRequests.insert(id);
    _rebuild();
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    try {
        if (accept) {
            co_await repository->assignPresenter(meetingId, id);
            diag(u"live"_s, u"present.accept"_s, u"to="_s + id);
            if (self && _alive()) {
                // Trimming serves to detect a blank name, for which a general word is shown; a
                // real name appears as it was given.
                const QString name = requester.name.trimmed();
                toast(L10n::f(u"{0} is now the presenter"_s,
                              {name.isEmpty() ? L10n::t(u"Participant"_s) : requester.name}));
            }
        } else {
            co_await repository->declinePresenterRequest(meetingId, id);
        }
        // Inside the try block on purpose of order: the id is still marked while the snapshot is
        // read, so the request cannot be answered again before the new state has been asked for.
        if (self && _alive())
            co_await refreshSnapshot();
    } catch (...) {
        if (self && _alive()) {
            const QString error = userErrorMessage(std::current_exception());
            toast(accept ? L10n::f(u"Could not assign the presenter: {0}"_s, {error})
                         : L10n::f(u"Could not decline the request: {0}"_s, {error}));
        }
    }
    // Reached after success and after failure, so a request whose answer failed can be answered
    // again.
    if (self && _alive()) {
        _s.acceptingPresenterRequests.remove(id);
        _rebuild();
    }
}

QCoro::Task<> LiveWorkspaceController::follow()
{
    if (_disposed)
        co_return;
    // The reader turns back to the presenter's page even when the request fails.
    ++_s.reFollowSignal;
    _rebuild();
    QPointer<LiveWorkspaceController> self(this);
    const std::shared_ptr<LiveRepository> repository = _repository;
    const QString meetingId = _args.meetingId;
    try {
        co_await repository->followPresenter(meetingId);
        if (self && _alive())
            co_await refreshSnapshot();
        if (self && _alive())
            toast(L10n::t(u"Following the presenter"_s));
    } catch (...) {
        if (self && _alive())
            toast(L10n::f(u"Could not follow: {0}"_s, {userErrorMessage(std::current_exception())}));
    }
}

QCoro::Task<> LiveWorkspaceController::toggleLock()
{
    // The target state and its message are fixed before the wait. From unlocked, locked is true
    // and the text is "Screens locked"; the same value is sent to the server and stored at the
    // end, whatever happens to screensLocked in between.
    const bool locked = !_s.screensLocked;
    const QString day = _s.snapshot ? _s.snapshot->sessionDayId : QString();
    QPointer<LiveWorkspaceController> self(this);
    QString done = L10n::t(u"Screens unlocked"_s);
    if (locked)
        done = L10n::t(u"Screens locked"_s);
    std::function<QCoro::Task<>()> steps = [this, locked, day]() -> QCoro::Task<> {
        const std::shared_ptr<LiveRepository> repository = _repository;
        const QString meetingId = _args.meetingId;
        co_await repository->lockScreens(meetingId, locked, day);
    };
    const bool ok = co_await runHost(std::move(steps), done);
    // A lock that failed is not shown as set.
    if (ok && self && _alive()) {
        _s.screensLocked = locked;
        _rebuild();
    }
}

} // namespace quorvel
