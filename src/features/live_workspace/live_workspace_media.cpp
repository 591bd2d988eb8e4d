// The workspace's sound, video and screen sharing: joining the audio mesh, leaving the media room,
// picture in picture, the presenter's share and everyone's look at the meeting's share, and the mesh's
// recording for the transcript.

#include "core/l10n/l10n.h"
#include "core/pip/pip_controller.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "features/live_workspace/live_media_rules.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/media/audio_meeting_service.h"
#include "features/media/live_media_controller.h"
#include "features/media/media_providers.h"
#include "features/media/media_step_log.h"
#include "features/media/screen_share_controller.h"
#include "features/media/screen_share_repository.h"
#include "session/settings_providers.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

QCoro::Task<> LiveWorkspaceController::joinAudio()
{
    // The mesh is held through a QPointer, which turns null if the object is destroyed. Nothing
    // after the await touches the mesh or this controller, so no further check is needed here.
    QPointer<AudioMeetingService> mesh = _s.audio;
    if (_disposed || !mesh)
        co_return;
    const QString meetingId = _args.meetingId;
    const QString name = myDisplayName();
    // Copied out before the await, as a refresh may replace the snapshot while the join is
    // running. Without a snapshot the day is passed empty.
    const QString day = _s.snapshot ? _s.snapshot->sessionDayId : QString();
    co_await mesh->join(meetingId, name, day);
}

QCoro::Task<> LiveWorkspaceController::leaveMedia()
{
    if (_disposed)
        co_return;
    // The focus is cleared and redrawn before the wait, so the change shows while leaving is still
    // in progress, and also when there is no media controller to leave.
    _s.focusedIdentity.reset();
    _rebuild();
    QPointer<LiveMediaController> media = _s.media;
    if (media)
        co_await media->leave();
}

void LiveWorkspaceController::syncPipArmed(bool isLive)
{
    if (_disposed)
        return;
    // Both conditions must hold: a live meeting with live.pip switched off gives false. The
    // comparison below then drops repeats, so PipController is called when the result changes and
    // not on each sync.
    const bool armed = isLive && _scope.read(mobileFeatureProvider(u"live.pip"_s));
    if (armed == _s.pipArmed)
        return;
    _s.pipArmed = armed;
    spawn(PipController::instance().setLiveMeeting(armed));
}

bool LiveWorkspaceController::mediaAvailable() const
{
    return liveMediaAvailable(_s.media);
}

bool LiveWorkspaceController::canScreenShare() const
{
    // The snapshot test has to come first, since the third argument dereferences it.
    return _s.snapshot && liveCanScreenShare(_scope.read(mobileFeatureProvider(u"live.screenShare"_s)),
                                             mediaAvailable(), *_s.snapshot);
}

bool LiveWorkspaceController::sharingScreen() const
{
    return _s.screenShare && _s.screenShare->isSharing();
}

bool LiveWorkspaceController::canStartScreenShare() const
{
    return !_disposed && _s.screenShare && !_s.screenShare->isSharing() && !_s.screenShareBusy;
}

QList<ScreenShareCandidate> LiveWorkspaceController::screenCandidates() const
{
    return liveScreenCandidates(_s.snapshot);
}

// Resolves to nullopt when the share started, when it was not allowed to start, or when the
// controller went away meanwhile. A string is the error text to show, so an empty result alone
// does not prove that a share is running.
QCoro::Task<std::optional<QString>> LiveWorkspaceController::startScreenShare(QStringList emails,
                                                                              QString scope, QString sourceId)
{
    QPointer<ScreenShareController> share = _s.screenShare;
    if (!canStartScreenShare())
        co_return std::nullopt;
    QPointer<LiveWorkspaceController> self(this);
    // The busy flag makes canStartScreenShare() false and stopScreenShare() return early, so no
    // second start or stop can overlap this one while it waits.
    _s.screenShareBusy = true;
    _rebuild();
    share->setSessionDayId(_s.snapshot ? _s.snapshot->sessionDayId : QString());
    const bool started = co_await share->start(emails, scope, sourceId);
    if (!self || !_alive())
        co_return std::nullopt;
    _s.screenShareBusy = false;
    if (started) {
        // The status is filled in locally so the presenter's own view changes at once, without
        // waiting for the snapshot refresh or the next pollScreenShare(), which overwrites it with
        // the server's answer.
        ScreenShareStatus mine;
        mine.active = true;
        mine.presenterName = L10n::t(u"You"_s);
        mine.scope = scope;
        mine.amPresenter = true;
        mine.amRecipient = true;
        _s.screenShareStatus = mine;
        _rebuild();
        spawn(refreshSnapshot());
        co_return std::nullopt;
    }
    _rebuild();
    // The share controller may have been destroyed during the await even though this object was
    // not, hence the second null check. A blank error falls back to the general text.
    const QString error = share ? share->error().value_or(QString()).trimmed() : QString();
    co_return error.isEmpty() ? L10n::t(u"Could not start screen sharing."_s) : error;
}

QCoro::Task<> LiveWorkspaceController::stopScreenShare()
{
    QPointer<ScreenShareController> share = _s.screenShare;
    if (_disposed || !share || _s.screenShareBusy)
        co_return;
    QPointer<LiveWorkspaceController> self(this);
    _s.screenShareBusy = true;
    _rebuild();
    try {
        co_await share->stop();
    } catch (...) {
        // The share has ended here whatever the server said.
    }
    if (!self || !_alive())
        co_return;
    _s.screenShareBusy = false;
    _s.screenShareStatus = ScreenShareStatus::inactive();
    _rebuild();
}

QCoro::Task<> LiveWorkspaceController::pollScreenShare()
{
    // Nothing is asked of the server when the feature is off or media is unavailable; the last
    // known status then stays as it is.
    if (_disposed || !_scope.read(mobileFeatureProvider(u"live.screenShare"_s)) || !mediaAvailable())
        co_return;
    const QString day = _s.snapshot ? _s.snapshot->sessionDayId : QString();
    if (!day.isEmpty() && _s.screenShare)
        _s.screenShare->setSessionDayId(day);
    QPointer<LiveWorkspaceController> self(this);
    const std::shared_ptr<ScreenShareRepository> repository = _scope.read(screenShareRepositoryProvider);
    const QString meetingId = _args.meetingId;
    ScreenShareStatus status;
    try {
        status = co_await repository->current(meetingId, day);
    } catch (...) {
        // A failed poll keeps the previous status, so a passing network error does not make a
        // running share disappear from the screen.
        co_return;
    }
    if (!self || !_alive())
        co_return;
    // Compared before the assignment below overwrites the old status. The new status is stored
    // either way, but a redraw follows only if liveShareStatusChanged() says so.
    const bool changed = liveShareStatusChanged(_s.screenShareStatus, status);
    _s.screenShareStatus = status;
    if (changed)
        _rebuild();
}

QCoro::Task<> LiveWorkspaceController::joinToView()
{
    QPointer<LiveMediaController> media = _s.media;
    if (_disposed || !media)
        co_return;
    // Viewing never opens the microphone: the room is joined with it off.
    co_await media->connect();
}

bool LiveWorkspaceController::transcriptRecording() const
{
    return liveTranscriptRecording(_s.media, _s.audio);
}

QCoro::Task<> LiveWorkspaceController::toggleRecording()
{
    QPointer<AudioMeetingService> mesh = _s.audio;
    if (_disposed || !mesh)
        co_return;
    QPointer<LiveWorkspaceController> self(this);
    if (mesh->recording()) {
        mesh->stopRecording();
        toast(L10n::t(u"Recording stopped — uploading for transcription."_s));
        co_return;
    }
    bool agreed = false;
    if (_askRecordingConsent) {
        // The callback is copied to a local so that the function being awaited stays alive even if
        // the member is replaced or the controller destroyed while the user decides. With no
        // callback set, agreed stays false and no recording starts.
        const std::function<QCoro::Task<bool>()> ask = _askRecordingConsent;
        agreed = co_await ask();
    }
    if (!agreed || !self || !_alive() || !mesh)
        co_return;
    co_await mesh->startRecording();
    if (!self || !_alive())
        co_return;
    // The outcome is read from the mesh's own state after the await. A mesh that has gone away
    // counts as not started.
    toast(mesh && mesh->recording()
              ? L10n::t(u"Recording started."_s)
              : L10n::t(u"Could not start recording — the microphone may be unavailable."_s));
}

} // namespace quorvel
