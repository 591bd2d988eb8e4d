// The cockpit's own transitions of the live workspace: chat and roster, the enlarged video, document
// full screen, annotating and pointing.

#include "core/state/provider_scope.h"
#include "features/live_workspace/laser_service.h"
#include "features/live_workspace/live_cockpit_model.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

// The local flag answers at once after presenting a document; the snapshot's answer follows with
// the next refresh. _applySnapshot() clears the flag when another session has taken control.
bool LiveWorkspaceController::isPresenter() const
{
    return _s.presenting || (_s.snapshot && _s.snapshot->iAmController());
}

void LiveWorkspaceController::openChat()
{
    _s.chatOpen = true;
    // The messages received so far count as seen. While the chat stays open, _applySnapshot()
    // moves this count along.
    _s.chatSeenCount = int(_s.chatMessages.size());
    _rebuild();
}

void LiveWorkspaceController::toggleRoster()
{
    _s.rosterOpen = !_s.rosterOpen;
    _rebuild();
}

// Choosing the enlarged video again returns to the normal layout: A enlarges A, A again clears it,
// and B in place of the second A switches straight to B.
void LiveWorkspaceController::focusVideo(const QString& identity)
{
    if (_s.focusedIdentity == identity)
        _s.focusedIdentity.reset();
    else
        _s.focusedIdentity = identity;
    _rebuild();
}

void LiveWorkspaceController::clearFocusedVideo()
{
    if (_disposed || !_s.focusedIdentity)
        return;
    _s.focusedIdentity.reset();
    _rebuild();
}

void LiveWorkspaceController::toggleDocFullscreen()
{
    _s.docFullscreen = !_s.docFullscreen;
    _rebuild();
}

// Loads the list once; calls during the load return without waiting for it. A failed load leaves
// the list empty, so the next call tries again, as it does after reloadLivePack() has cleared it.
QCoro::Task<> LiveWorkspaceController::ensureAgendaNav()
{
    if (_disposed || !_s.agendaNav.isEmpty() || _s.agendaLoading)
        co_return;
    QPointer<LiveWorkspaceController> self(this);
    _s.agendaLoading = true;
    const std::shared_ptr<ReviewPackRepository> packs = _scope.read(reviewPackRepositoryProvider);
    const QString meetingId = _args.meetingId;
    const QString day = _s.snapshot ? _s.snapshot->sessionDayId : QString();
    QList<AgendaNavItem> agenda;
    try {
        agenda = co_await packs->agendaNavigation(meetingId, day);
    } catch (...) {
    }
    if (!self || !_alive())
        co_return;
    _s.agendaNav = agenda;
    _s.agendaLoading = false;
    _rebuild();
}

QCoro::Task<> LiveWorkspaceController::toggleAnnotate()
{
    if (_disposed)
        co_return;
    // The agenda list is fetched when annotating is switched on; switching off needs no wait.
    if (!_s.annotating) {
        QPointer<LiveWorkspaceController> self(this);
        co_await ensureAgendaNav();
        if (!self || !_alive())
            co_return;
    }
    _s.annotating = !_s.annotating;
    // Pen and pointer exclude each other; toggleLaser() does the same the other way round.
    if (_s.annotating)
        _s.laserMode = false;
    _rebuild();
}

void LiveWorkspaceController::toggleLaser()
{
    _s.laserMode = !_s.laserMode;
    if (_s.laserMode)
        _s.annotating = false;
    _rebuild();
}

void LiveWorkspaceController::laserOff()
{
    if (!_s.laserMode)
        return;
    _s.laserMode = false;
    _rebuild();
}

void LiveWorkspaceController::_onLaserChanged()
{
    if (!_alive())
        return;
    const LaserService* laser = _s.laser;
    // Takes the pointer away from a participant as soon as the room stops allowing it to
    // participants; whoever can manage it keeps it.
    if (_s.laserMode && laser && !laser->canManage() && !laser->allowParticipants())
        _s.laserMode = false;
    _rebuild();
}

void LiveWorkspaceController::jumpEmbeddedTo(int page)
{
    // Page numbers start at 1, so zero and negative values are ignored.
    if (page <= 0 || _disposed)
        return;
    _s.goToPageSignal = page;
    Q_EMIT pageJumpRequested(page);
}

} // namespace quorvel
