/*
 * Keeps the state of a live meeting page in `_s` and in step with the server. start() runs
 * _connect(), which builds the media, hub and pointer objects, joins the meeting, starts polling
 * and then connects the hub. Poll ticks, many hub events and the host's actions lead to
 * refreshSnapshot(), and _applySnapshot() derives the document, chat, vote and end-of-meeting
 * state from its answer. The coroutines hold a weak pointer to the controller and test it after a
 * wait, because dispose() or destruction can happen in between.
 */
#include "features/live_workspace/live_workspace_controller.h"

#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/diag/diag.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/network/http/http_client_exception.h"
#include "core/pip/pip_controller.h"
#include "core/platform/media_rooms.h"
#include "core/platform/permissions.h"
#include "core/platform/platform_registry.h"
#include "core/platform/wake_lock.h"
#include "core/platform/web_rtc.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "domain/organization.h"
#include "features/calls/busy_screens.h"
#include "features/live/live_access_exception.h"
#include "features/live/live_providers.h"
#include "features/live/live_repository.h"
#include "features/live_workspace/laser_service.h"
#include "features/live_workspace/live_hub_token.h"
#include "features/live_workspace/live_workspace_service.h"
#include "features/media/audio_meeting_service.h"
#include "features/media/live_media_controller.h"
#include "features/media/media_providers.h"
#include "features/media/screen_share_controller.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"
#include "features/organisation/organisation_providers.h"
#include "features/resolutions/resolutions_providers.h"
#include "features/resolutions/resolutions_repository.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"

#include <QCoroTimer>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Gives an empty string when there is no store, no token or a failed read, so the audio side never
// sees an exception from here.
QCoro::Task<QString> liveWorkspaceToken(std::shared_ptr<SecureStore> store)
{
    if (!store)
        co_return QString();
    try {
        const std::optional<QString> token = co_await store->readToken();
        co_return token.value_or(QString());
    } catch (...) {
        co_return QString();
    }
}

// Waits for a task and forgets its failure.
QCoro::Task<> liveWorkspaceQuietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

// Fills in the factories without building the objects yet; _connect() calls them with the
// controller as parent. Preferences and repositories are read from the scope now and captured, so
// the factories do not need the scope when they run.
LiveWorkspaceServices LiveWorkspaceServices::fromPlatform(ProviderScope& scope)
{
    LiveWorkspaceServices services;
    const PlatformRegistry& registry = PlatformRegistry::instance();
    services.wakeLock = registry.get<WakeLock>();
    const std::shared_ptr<PreferenceStore> preferences = scope.read(sharedPreferencesProvider);
    services.makeAudio = [registry = &registry, preferences](const QString& apiBase, TokenReader readToken,
                                                             QObject* parent) {
        AudioMeetingService::Platform platform;
        platform.engine = registry->get<WebRtc>();
        platform.permissions = registry->get<Permissions>();
        platform.preferences = preferences;
        return new AudioMeetingService(apiBase, std::move(readToken), platform, parent);
    };
    std::shared_ptr<VideoMeetingRepository> videos = scope.read(videoMeetingRepositoryProvider);
    services.makeMedia = [registry = &registry, preferences, videos](const QString& meetingId,
                                                                     QObject* parent) {
        LiveMediaController::Platform platform;
        platform.rooms = registry->get<MediaRooms>();
        platform.engine = registry->get<WebRtc>();
        platform.permissions = registry->get<Permissions>();
        platform.preferences = preferences;
        return new LiveMediaController(meetingId, videos, {}, platform, parent);
    };
    std::shared_ptr<ScreenShareRepository> shares = scope.read(screenShareRepositoryProvider);
    services.makeScreenShare = [registry = &registry, shares](const QString& meetingId, QObject* parent) {
        ScreenShareController::Platform platform;
        platform.rooms = registry->get<MediaRooms>();
        return new ScreenShareController(meetingId, shares, platform, parent);
    };
    return services;
}

// Sets up members and starts nothing; start() does that. `_clock` is initialised from `_services`,
// so `_services` has to stay declared ahead of it in the class. Without a clock in the services
// the system clock is used.
LiveWorkspaceController::LiveWorkspaceController(ProviderScope& scope, Args args,
                                                 LiveWorkspaceServices services, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _args(std::move(args))
    , _services(std::move(services))
    , _clock(_services.clock ? _services.clock : &Clock::system())
    , _repository(scope.read(liveRepositoryProvider))
    , _voteFeed(new LiveVoteFeed(this))
{
}

// Covers an owner that did not call dispose(); after an earlier call this one returns at once.
LiveWorkspaceController::~LiveWorkspaceController()
{
    dispose();
}

// --- start and end --------------------------------------------------------------------------------------

void LiveWorkspaceController::start()
{
    // One start per controller: a second call would connect again, and a disposed controller
    // cannot be revived.
    if (_started || _disposed)
        return;
    _started = true;
    spawn(liveWorkspaceQuietly(_connect()));
    busyScreens().add();
    // Remembers that this page was added to the busy screens, so dispose() takes away exactly that
    // one entry, and none if start() never ran.
    _counted = true;
    if (_services.wakeLock)
        spawn(liveWorkspaceQuietly(_services.wakeLock->enable()));
    // The connection is kept so that dispose() can cut it: its sender is shared and outlives this
    // page.
    _pipConnection = QObject::connect(&PipController::instance().inPip(), &FlagNotifier::changed, this,
                                      [this](bool inPip) {
                                          if (!_alive())
                                              return;
                                          _s.inPip = inPip;
                                          _rebuild();
                                      });
}

void LiveWorkspaceController::dispose()
{
    if (_disposed)
        return;
    // Set first, so that calls arriving during the tear-down return at their own checks, and a
    // second dispose() does nothing.
    _disposed = true;
    if (_s.pollTimer) {
        _s.pollTimer->stop();
        _s.pollTimer->deleteLater();
    }
    _s.pollTimer = nullptr;
    // The qualified name is needed because the hub client has a disconnect() of its own, which
    // hides QObject's. This one merely cuts the signals to the controller; the goodbye to the
    // server follows at the end.
    if (_s.hub)
        _s.hub->QObject::disconnect(this);
    if (_counted)
        busyScreens().remove();
    _counted = false;
    if (_services.wakeLock)
        spawn(liveWorkspaceQuietly(_services.wakeLock->disable()));
    QObject::disconnect(_pipConnection);
    if (_started)
        spawn(liveWorkspaceQuietly(PipController::instance().setLiveMeeting(false)));
    if (_s.audio) {
        // Signals are cut before the tear-down, so a change reported during it does not come back
        // into a controller that is being disposed.
        _s.audio->QObject::disconnect(this);
        // Its tear-down starts while it is whole, not from its destructor.
        _s.audio->dispose();
        // Deletion waits for the event loop, so the object is still there if this call came from
        // one of its own functions.
        _s.audio->deleteLater();
    }
    if (_s.media) {
        _s.media->QObject::disconnect(this);
        _s.media->dispose();
        _s.media->deleteLater();
    }
    if (_s.screenShare) {
        _s.screenShare->QObject::disconnect(this);
        _s.screenShare->dispose();
        _s.screenShare->deleteLater();
    }
    if (QPointer<LaserService> laser = _s.laser) {
        laser->QObject::disconnect(this);
        laser->dispose();
        // As a child it would be deleted together with the controller. Without a parent it lives
        // until the coroutine below has waited for its disconnect and then deletes it.
        laser->setParent(nullptr);
        spawn([](QPointer<LaserService> service) -> QCoro::Task<> {
            co_await service->disconnect();
            if (service)
                service->deleteLater();
        }(laser));
    }
    if (QPointer<LiveWorkspaceService> hub = _s.hub) {
        // The hub client outlives the screen only as long as its goodbye takes.
        hub->setParent(nullptr);
        spawn([](QPointer<LiveWorkspaceService> service, QString meetingId) -> QCoro::Task<> {
            co_await service->disconnect(meetingId);
            if (service)
                service->deleteLater();
        }(hub, _args.meetingId));
    }
}

// The order matters: the signals are connected before the first request, the join comes before the
// steps that read the snapshot, and the hub connects last. After the waits the controller is
// tested again, as the page may have closed.
QCoro::Task<> LiveWorkspaceController::_connect()
{
    QPointer<LiveWorkspaceController> self(this);
    const QString apiBase = _scope.read(apiBaseUrlProvider);
    const std::shared_ptr<SecureStore> store = _scope.read(secureStoreProvider);
    const LiveWorkspaceServices::TokenReader readToken = [store] { return liveWorkspaceToken(store); };

    // An unset factory, or one that returns null, leaves that part out of the meeting; later uses
    // of the pointer test for null. The same holds for media and screen sharing below.
    if (_services.makeAudio) {
        _s.audio = _services.makeAudio(apiBase, readToken, this);
        if (_s.audio)
            QObject::connect(_s.audio, &AudioMeetingService::changed, this, [this] {
                if (_alive())
                    _rebuild();
            });
    }
    if (_services.makeMedia) {
        _s.media = _services.makeMedia(_args.meetingId, this);
        if (_s.media)
            QObject::connect(_s.media, &LiveMediaController::changed, this, [this] {
                if (!_alive())
                    return;
                _rebuild();
                // A media change can be what the audio is waiting for: maybeAutoJoinAudio() holds
                // back until the media state is unavailable.
                maybeAutoJoinAudio();
            });
    }
    if (_services.makeScreenShare) {
        _s.screenShare = _services.makeScreenShare(_args.meetingId, this);
        if (_s.screenShare)
            QObject::connect(_s.screenShare, &ScreenShareController::changed, this, [this] {
                if (_alive())
                    _rebuild();
            });
    }

    // Unlike the reader for audio, this one keeps a missing token apart from an empty one and lets
    // a failed read through as an exception.
    const LiveHubTokenReader readHubToken = [store]() -> QCoro::Task<std::optional<QString>> {
        if (!store)
            co_return std::nullopt;
        co_return co_await store->readToken();
    };
    const QString hubBase = hubBaseUrl(apiBase, _scope.read(organizationsProvider));
    auto* hub = new LiveWorkspaceService(apiBase, hubBase, readHubToken, _services.clock, this);
    _s.hub = hub;
    QObject::connect(hub, &LiveWorkspaceService::connectionState, this, [this](const QString& state) {
        // At the gate the page waits for the user's answer: a reconnected hub asks nothing meanwhile.
        if (_alive() && state == u"connected"_s && !_s.accessDenied)
            spawn(refreshSnapshot());
    });
    QObject::connect(hub, &LiveWorkspaceService::roomEvent, this, &LiveWorkspaceController::applyRoomEvent);
    // The argument type selects the signal by its parameter, as QObject has a function named
    // event() too.
    QObject::connect(hub, qOverload<const LiveEvent&>(&LiveWorkspaceService::event), this,
                     [this](const LiveEvent& e) {
                         if (_alive() && (e.type == u"peerJoined"_s || e.type == u"peerLeft"_s))
                             spawn(refreshSnapshot());
                     });

    // The pointer's channel keeps real time (its throttle and expiry): it does not pace the workspace.
    auto* laser = new LaserService(apiBase, readHubToken, nullptr, this);
    _s.laser = laser;
    QObject::connect(laser, &LaserService::changed, this, &LiveWorkspaceController::_onLaserChanged);

    // The first load joins the meeting; the refreshes from the poll timer and the hub ask for a
    // snapshot.
    co_await refreshSnapshot(true);
    if (!self || !self->_alive())
        co_return;
    spawn(liveWorkspaceQuietly(refreshInvited()));
    if (QPointer<LaserService> pointer = _s.laser)
        spawn(pointer->connect(_args.meetingId));
    spawn(syncPackVersionBaseline());
    // Awaited, because the audio below needs a started meeting, and for the organizer this call
    // may be what starts it.
    co_await maybeAutoStartAsHost();
    if (!self || !self->_alive())
        co_return;
    maybeAutoJoinAudio();
    co_await refreshResolution();
    if (!self || !self->_alive())
        co_return;
    // Polling begins before the hub is connected, so the page keeps up to date even while that
    // connection is slow or when it fails.
    startPolling();
    QPointer<LiveWorkspaceService> service = _s.hub;
    if (service)
        co_await liveWorkspaceQuietly(service->connect(_args.meetingId));
}

// --- the snapshot ---------------------------------------------------------------------------------------

QCoro::Task<> LiveWorkspaceController::refreshSnapshot(bool join)
{
    // One request runs at a time. A call during another returns at once and is not queued, so a
    // caller cannot take its return as proof of a newer snapshot.
    if (_s.refreshing || _disposed)
        co_return;
    _s.refreshing = true;
    QPointer<LiveWorkspaceController> self(this);
    const std::shared_ptr<LiveRepository> repository = _repository;
    std::exception_ptr failure;
    try {
        // Two statements, not one conditional: g++ 12 ends the life of a conditional's awaited value
        // too early.
        LiveSnapshot snap;
        const QString meetingId = _args.meetingId;
        const QString day = _s.sessionDayId;
        // Noted before the request goes out. If the epoch reads 4 here and 5 when the answer
        // arrives, the member changed their hand meanwhile, so the hand in that answer is out of
        // date and is passed over.
        const quint64 handEpoch = _handEpoch;
        if (join)
            snap = co_await repository->join(meetingId, day);
        else
            snap = co_await repository->snapshot(meetingId, day);
        if (self && self->_alive()) {
            _applySnapshot(snap, _handRequests == 0 && _handEpoch == handEpoch);
            maybeRefreshBoardIdentities(snap);
        }
    } catch (const LiveAccessException& refusal) {
        if (self && self->_alive()) {
            // A refusal is an answer, not a lost connection: `synced` becomes true and the load
            // error is cleared, while the old snapshot is dropped so that phase() reports the
            // gate. Polling stops until acceptAndEnter() starts it again.
            _s.accessDenied = refusal;
            _s.snapshot.reset();
            _s.synced = true;
            _s.loadError.reset();
            if (_s.pollTimer) {
                _s.pollTimer->stop();
                _s.pollTimer->deleteLater();
                _s.pollTimer = nullptr;
            }
            _rebuild();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on members are used again, so a destroyed controller has to leave first.
    if (!self)
        co_return;
    if (failure && _alive()) {
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
        }
        diag(u"join"_s, u"snapshot.FAIL"_s, text);
        // A snapshot that is already held stays on display, with the status showing
        // "Reconnecting…". An error page is for the case where nothing was ever loaded, which is
        // why loadError depends on the missing snapshot.
        _s.synced = false;
        _voteFeed->setReconnecting(true);
        if (!_s.snapshot)
            _s.loadError = friendlyError(failure);
        _rebuild();
    }
    // Cleared after success, refusal and failure alike; if it stayed set, later refreshes would
    // all return at the first check.
    _s.refreshing = false;
    if (_alive())
        _rebuild();
}

// Takes over a snapshot as the new state. `handSettled` is false while the member's own hand
// change is under way, and then the raised hand in the snapshot is ignored.
void LiveWorkspaceController::_applySnapshot(const LiveSnapshot& snap, bool handSettled)
{
    const QString day = snap.sessionDayId;
    if (!day.isEmpty())
        _repository->setActiveSession(_args.meetingId, day);
    _ensureMediaProbed(day);
    // The first snapshot of a running meeting fixes the session day, which later refreshes then
    // ask for, and confirms the join for that day. Once a day is stored, this block is not entered
    // again.
    if (_s.sessionDayId.isEmpty() && snap.isStarted() && !snap.isEnded()) {
        _s.sessionDayId = day;
        spawn(liveWorkspaceQuietly(
            [](std::shared_ptr<LiveRepository> r, QString id, QString d) -> QCoro::Task<> {
                co_await r->reaffirmJoin(id, d);
            }(_repository, _args.meetingId, day)));
    }

    _s.snapshot = snap;
    _s.synced = true;
    _s.loadError.reset();
    _s.accessDenied.reset();
    _s.chatMessages = snap.chats;
    // With the chat open, new messages are seen as they arrive and must not count as unread.
    if (_s.chatOpen)
        _s.chatSeenCount = int(snap.chats.size());
    // While the member's own change is on its way, the hand they see is the one they chose.
    for (const LiveParticipant& p : snap.participants) {
        // The member's own entry is found by session id. An empty id is skipped, since it would
        // match a snapshot that has no session id either.
        if (handSettled && !p.sessionId.isEmpty() && p.sessionId == snap.participantSessionId) {
            _s.handRaised = p.isHandRaised;
            break;
        }
    }
    if (snap.hasPresentedDocument()) {
        // Another document than the one shown calls the page back to following the presenter. The
        // signal is a counter, so a second change in a row is still noticed as a new value.
        if (snap.presentedDocumentId != _s.shownDocId)
            ++_s.reFollowSignal;
        _s.shownDocId = snap.presentedDocumentId;
        _s.docMisses = 0;
    } else if (!_s.shownDocId.isEmpty()) {
        // A snapshot without a document does not take the shown one away at once. It goes after
        // kDocMissLimit such snapshots in a row, because one with a document sets the count back
        // to 0.
        if (++_s.docMisses >= kDocMissLimit)
            _s.shownDocId.clear();
    }
    _s.screensLocked = snap.screensLocked;
    // While screens are locked, each snapshot with a document brings a viewer back to the
    // presenter's place; the presenter and the controller are left alone.
    if (_s.screensLocked && !_s.presenting && !snap.iAmController() && snap.hasPresentedDocument())
        ++_s.reFollowSignal;
    // Another session is in control, so this one no longer presents. Both ids must be known: a
    // missing one is no evidence that control has moved.
    if (_s.presenting && !snap.controllerSessionId.isEmpty() && !snap.participantSessionId.isEmpty() &&
        snap.controllerSessionId != snap.participantSessionId)
        _s.presenting = false;
    // A page of 0 means no usable position, so the page last followed is kept.
    if (snap.hasPresentedDocument() && snap.documentPageNumber > 0)
        _s.followPage = snap.documentPageNumber;
    ++_s.refreshCount;
    // Annotations are reloaded when their signature changes and, regardless of it, on refreshes 2,
    // 4, 6 and so on, which picks up a change the signature did not show.
    if (snap.annotationsSignature != _s.annotationsSig || _s.refreshCount % 2 == 0) {
        _s.annotationsSig = snap.annotationsSignature;
        ++_s.reloadAnnotationsSignal;
    }
    // Each snapshot of an ended meeting comes through here; handleEnded() acts on the first one.
    if (snap.lifecycle() == LiveLifecycle::ended)
        handleEnded();
    _syncVoteScreen();
    _rebuild();
}

// Rethrows the stored exception to find out its type, since an exception_ptr cannot be inspected
// directly. Errors that are not HTTP errors get the general text at the end.
QString LiveWorkspaceController::friendlyError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        switch (e.kind()) {
        case HttpErrorKind::connectionTimeout:
        case HttpErrorKind::sendTimeout:
        case HttpErrorKind::receiveTimeout:
            return L10n::t(u"The meeting took too long to respond. This can happen while the server prepares "
                           u"a large meeting package."_s);
        case HttpErrorKind::connectionError:
            return L10n::t(u"Could not reach the server. Check your connection and try again."_s);
        default:
            // With no response there is no status to name, so the switch is left and the general
            // text is used.
            if (e.response())
                return L10n::f(u"The server could not open this meeting (error {0})."_s, {e.status()});
        }
    } catch (...) {
    }
    return L10n::t(u"Could not open this meeting."_s);
}

// Clearing both the error and `synced` takes phase() from failed back to loading. The load is a
// join again, because the failed first load may not have entered the meeting.
void LiveWorkspaceController::retryFirstLoad()
{
    if (_s.refreshing)
        return;
    _s.loadError.reset();
    _s.synced = false;
    _rebuild();
    spawn(refreshSnapshot(true));
}

// --- polling --------------------------------------------------------------------------------------------

void LiveWorkspaceController::startPolling()
{
    if (_disposed)
        return;
    // A running timer is replaced, so calling this twice does not leave two timers polling side by
    // side.
    if (_s.pollTimer) {
        _s.pollTimer->stop();
        _s.pollTimer->deleteLater();
    }
    // Made by the controller's clock, so a clock handed in through the services drives the polling
    // as well.
    ClockTimer* timer = _clock->createTimer(this);
    QObject::connect(timer, &ClockTimer::timeout, this, &LiveWorkspaceController::_onPollTick);
    timer->start(kPollInterval);
    _s.pollTimer = timer;
}

void LiveWorkspaceController::_onPollTick()
{
    if (_disposed) {
        if (_s.pollTimer)
            _s.pollTimer->stop();
        return;
    }
    // At the gate the next step is the user's, so no request is made until the invitation is
    // accepted.
    if (_s.accessDenied)
        return;
    if (_s.snapshot && _s.snapshot->lifecycle() == LiveLifecycle::ended)
        return;
    spawn(refreshSnapshot());
    spawn(maybeAutoStartAsHost());
    maybeAutoJoinAudio();
    spawn(pollScreenShare());
    ++_s.pollTicks;
    // The count is raised before this test, so these two requests go out on tick kSlowDutyTicks,
    // then on twice that number, and so on.
    if (_s.pollTicks % kSlowDutyTicks == 0) {
        spawn(refreshResolution());
        spawn(pollPackVersion());
    }
}

// Returns -1 when the request fails and also when the controller has gone during the wait. Callers
// that stop on a negative version therefore need no check of their own before they touch members.
QCoro::Task<qint64> LiveWorkspaceController::_packVersion()
{
    QPointer<LiveWorkspaceController> self(this);
    qint64 version = -1;
    try {
        version = co_await _scope.read(meetingsRepositoryProvider)->packVersion(_args.meetingId);
    } catch (...) {
        co_return -1;
    }
    co_return self&& _alive() ? version : -1;
}

QCoro::Task<> LiveWorkspaceController::pollPackVersion()
{
    const qint64 version = co_await _packVersion();
    if (version < 0)
        co_return;
    // A negative baseline means that no version is known yet, so the first one is recorded without
    // a reload. With a baseline of 4, version 6 reloads the pack and becomes the baseline; seeing
    // 6 again does nothing, and a lower version is ignored.
    if (_s.packVersionBaseline >= 0 && _s.packVersionBaseline < version)
        reloadLivePack();
    if (_s.packVersionBaseline < version)
        _s.packVersionBaseline = version;
}

// Takes the server's version as it is, without a reload and even if it is lower than the baseline.
// It suits moments when the page has just loaded or reloaded its pack.
QCoro::Task<> LiveWorkspaceController::syncPackVersionBaseline()
{
    const qint64 version = co_await _packVersion();
    if (version >= 0)
        _s.packVersionBaseline = version;
}

void LiveWorkspaceController::reloadLivePack()
{
    if (!_alive())
        return;
    ++_s.reloadPackSignal;
    // An empty list makes the next ensureAgendaNav() fetch the agenda again, now with the new
    // document.
    _s.agendaNav.clear();
    toast(L10n::t(u"A document was added — the pack has been updated."_s));
    _rebuild();
}

QCoro::Task<> LiveWorkspaceController::refreshResolution()
{
    QPointer<LiveWorkspaceController> self(this);
    try {
        const std::shared_ptr<ResolutionsRepository> repository = _scope.read(resolutionsRepositoryProvider);
        const ResolutionsResponse list = co_await repository->list(u"current"_s);
        std::optional<QString> found;
        for (const ResolutionItem& item : list.items) {
            // The banner follows the first listed resolution that came from this meeting, has been
            // circulated and is still open to votes. Further matches are not looked at.
            if (item.isFromMeeting && item.sourceMeetingId == _args.meetingId && item.isCirculated &&
                !item.isClosed) {
                found = item.id;
                break;
            }
        }
        // A list without a match is a real answer and removes the banner, whereas a failed request
        // leaves it in place.
        if (!found) {
            if (self && _alive()) {
                _s.resolution.reset();
                _rebuild();
            }
            co_return;
        }
        ResolutionDetails details = co_await repository->details(*found);
        if (self && _alive()) {
            _s.resolution = std::move(details);
            _rebuild();
        }
    } catch (...) {
        // The banner stays as it was.
    }
}

// --- what the screen shows ----------------------------------------------------------------------------

LiveWorkspacePhase LiveWorkspaceController::phase() const
{
    // A refusal goes before the rest. Without a snapshot, a stored error means failed, and
    // otherwise `synced` separates waiting from loading.
    if (_s.accessDenied)
        return LiveWorkspacePhase::refused;
    if (!_s.snapshot)
        return _s.loadError ? LiveWorkspacePhase::failed
                            : (_s.synced ? LiveWorkspacePhase::waiting : LiveWorkspacePhase::loading);
    switch (_s.snapshot->lifecycle()) {
    case LiveLifecycle::ended:
        return LiveWorkspacePhase::ended;
    case LiveLifecycle::live:
        return LiveWorkspacePhase::live;
    case LiveLifecycle::waiting:
        break;
    }
    return LiveWorkspacePhase::waiting;
}

LiveStatusChip LiveWorkspaceController::status() const
{
    // Tested first, so after a failed refresh the chip says "Reconnecting…" even though the last
    // snapshot is still on the page.
    if (!_s.synced)
        return {true, LiveStatusTone::pending, L10n::t(u"Reconnecting…"_s)};
    const auto& snap = _s.snapshot;
    // The organizer sees "Not started" or "Starting…" where other members see "Waiting to start",
    // because the start is in the organizer's hands.
    if (snap && snap->isOrganizer && !snap->isStarted() && !snap->isEnded())
        return {_s.starting, LiveStatusTone::pending,
                _s.starting ? L10n::t(u"Starting…"_s) : L10n::t(u"Not started"_s)};
    switch (snap ? snap->lifecycle() : LiveLifecycle::live) {
    case LiveLifecycle::ended:
        return {false, LiveStatusTone::ended, L10n::t(u"Meeting ended"_s)};
    case LiveLifecycle::waiting:
        return {false, LiveStatusTone::pending, L10n::t(u"Waiting to start"_s)};
    case LiveLifecycle::live:
        break;
    }
    return {false, LiveStatusTone::live, L10n::t(u"Live"_s)};
}

bool LiveWorkspaceController::guardsBack() const
{
    // With an exit callback, Back must come through the controller in each phase, as
    // leaveMeeting() runs that callback instead of asking for the page to close.
    if (_args.onExit)
        return true;
    return _s.snapshot && _s.snapshot->lifecycle() != LiveLifecycle::ended && !_s.accessDenied;
}

// Back undoes one layer at a time: full screen, then the chat, then the meeting itself. In a
// running meeting the host is offered a choice; before the start, the host confirms leaving like
// the other members.
LiveBackAction LiveWorkspaceController::backAction() const
{
    if (_s.docFullscreen)
        return LiveBackAction::leaveFullscreen;
    if (_s.chatOpen)
        return LiveBackAction::closeChat;
    if (_s.snapshot && !_s.accessDenied && _s.snapshot->lifecycle() != LiveLifecycle::ended)
        return _s.snapshot->canHost() && _s.snapshot->lifecycle() == LiveLifecycle::live
                   ? LiveBackAction::hostChoice
                   : LiveBackAction::confirmLeave;
    return LiveBackAction::leaveNow;
}

QString LiveWorkspaceController::waitingMessage() const
{
    const QString name = _args.organizerName.trimmed();
    if (!name.isEmpty())
        return L10n::f(u"Meeting has not started yet. Waiting for {0} to start the meeting."_s, {name});
    return L10n::t(u"Meeting has not started yet. Waiting for the organizer to start the meeting."_s);
}

// Merges entries of one person, keeping the place of the first. The key is the email, else the
// name, else the session id, trimmed and in lower case for the first two, so "Ana" and " ana "
// without emails become one. The prefixes keep a name from matching an equal email or session id.
QList<LiveParticipant> LiveWorkspaceController::dedupPeople(const QList<LiveParticipant>& entries,
                                                            const QString& ownSessionId)
{
    QList<LiveParticipant> out;
    QHash<QString, qsizetype> at;
    for (const LiveParticipant& p : entries) {
        const QString email = p.email.trimmed().toLower();
        const QString name = p.name.trimmed().toLower();
        const QString key = !email.isEmpty()  ? u"e:"_s + email
                            : !name.isEmpty() ? u"n:"_s + name
                                              : u"s:"_s + p.sessionId;
        const auto found = at.constFind(key);
        if (found == at.constEnd()) {
            at.insert(key, out.size());
            out.append(p);
            continue;
        }
        LiveParticipant& held = out[*found];
        const bool laterOwn = p.sessionId == ownSessionId;
        const bool heldOwn = held.sessionId == ownSessionId;
        // The member's own session wins over another entry and is not replaced by a foreign one.
        // Otherwise a connected entry replaces a disconnected one; between equals the first stays.
        if ((laterOwn && !heldOwn) || (!heldOwn && p.connected && !held.connected))
            held = p;
    }
    return out;
}

// Counts people, not sessions: somebody with one connected and one dropped session counts as 1,
// because the merge prefers the connected entry.
int LiveWorkspaceController::peopleInRoom() const
{
    if (!_s.snapshot)
        return 0;
    int count = 0;
    for (const LiveParticipant& p : dedupPeople(_s.snapshot->participants, _s.snapshot->participantSessionId))
        count += p.connected ? 1 : 0;
    return count;
}

// Empty when the member's entry or its name is missing; maybeAutoJoinAudio() then joins with that
// empty name.
QString LiveWorkspaceController::myDisplayName() const
{
    if (!_s.snapshot || _s.snapshot->participantSessionId.isEmpty())
        return {};
    for (const LiveParticipant& p : _s.snapshot->participants) {
        if (p.sessionId == _s.snapshot->participantSessionId && !p.name.trimmed().isEmpty())
            return p.name.trimmed();
    }
    return {};
}

bool LiveWorkspaceController::showsStartBanner() const
{
    return _s.snapshot && _s.snapshot->canHost() && !_s.snapshot->isStarted() && !_s.snapshot->isEnded() &&
           !_s.snapshot->hasPresentedDocument();
}

// Finds the organisation whose API address equals the one in use, compared in normalised form, and
// takes its own address for the hub. A match without an address does not end the search, and with
// no usable match the API address serves.
QString LiveWorkspaceController::hubBaseUrl(const QString& apiBase, const QList<Organization>& organizations)
{
    const QString wanted = normalizeOrgUrl(apiBase);
    for (const Organization& org : organizations) {
        if (normalizeOrgUrl(org.apiUrl) == wanted && !org.url.isEmpty())
            return org.url;
    }
    return apiBase;
}

// --- the gate, waiting and starting ----------------------------------------------------------------------

QCoro::Task<> LiveWorkspaceController::acceptAndEnter()
{
    if (_s.accepting || _disposed)
        co_return;
    // Keeps a second tap from sending the answer twice while the first is on its way.
    _s.accepting = true;
    _rebuild();
    QPointer<LiveWorkspaceController> self(this);
    const QString meetingId = _args.meetingId;
    try {
        co_await _scope.read(meetingsRepositoryProvider)->respond(meetingId, u"accept"_s);
        diag(u"join"_s, u"rsvp.accepted"_s, u"meeting="_s + meetingId + u" → re-enter"_s);
        if (!self || !_alive())
            co_return;
        _s.accessDenied.reset();
        _s.accepting = false;
        // With the refusal gone and `synced` false, phase() reports loading until the join below
        // has answered.
        _s.synced = false;
        _rebuild();
        // The refusal had stopped the poll timer, so it is started anew here.
        startPolling();
        co_await refreshSnapshot(true);
        // The server may refuse again even after the acceptance. The refresh has then put the gate
        // back, and neither start nor audio may follow.
        if (!self || !_alive() || _s.accessDenied)
            co_return;
        co_await maybeAutoStartAsHost();
        if (self && _alive())
            maybeAutoJoinAudio();
    } catch (...) {
        if (self && _alive()) {
            _s.accepting = false;
            _rebuild();
            toast(L10n::f(u"Could not accept the invitation: {0}"_s,
                          {userErrorMessage(std::current_exception())}));
        }
    }
}

QCoro::Task<> LiveWorkspaceController::startSession()
{
    if (_s.starting || _disposed)
        co_return;
    QPointer<LiveWorkspaceController> self(this);
    _s.starting = true;
    _rebuild();
    const QString day = _s.snapshot ? _s.snapshot->sessionDayId : QString();
    try {
        co_await _repository->startSession(_args.meetingId, day);
        // The refresh comes before the presenting step, which reads the snapshot to see whether a
        // document is already shown.
        if (self && _alive())
            co_await refreshSnapshot();
        if (self && _alive())
            co_await _ensurePackPresented();
        if (self && _alive())
            toast(L10n::t(u"Meeting started"_s));
    } catch (...) {
        if (self && _alive())
            toast(userErrorMessage(std::current_exception()));
    }
    // Runs after success and failure alike, so the start button does not stay in its starting
    // state.
    if (self && _alive()) {
        _s.starting = false;
        _rebuild();
    }
}

// Presents the meeting's document pack if nothing is presented yet, and does so for the organizer
// alone. Errors are swallowed: the meeting runs without a presented document, so they must not
// look like a failed start.
QCoro::Task<> LiveWorkspaceController::_ensurePackPresented()
{
    QPointer<LiveWorkspaceController> self(this);
    const auto& snap = _s.snapshot;
    if (!snap || !snap->isOrganizer || snap->isEnded() || snap->hasPresentedDocument())
        co_return;
    // `snap` refers to the member that a refresh replaces, so the day is copied before the first
    // wait.
    const QString day = snap->sessionDayId;
    try {
        const QString documentId = co_await _scope.read(reviewPackRepositoryProvider)
                                       ->_resolveDocumentArchiveId(_args.meetingId, day);
        if (documentId.isEmpty() || !self || !_alive())
            co_return;
        co_await _repository->presentDocument(_args.meetingId, documentId, day);
        if (!self || !_alive())
            co_return;
        // Set without waiting for the server's word, so isPresenter() is true at once.
        // _applySnapshot() withdraws it if another session turns out to be in control.
        _s.presenting = true;
        co_await refreshSnapshot();
    } catch (...) {
    }
}

QCoro::Task<> LiveWorkspaceController::maybeAutoStartAsHost()
{
    const auto& snap = _s.snapshot;
    if (_disposed || _s.autoStartTried || !snap || !snap->isOrganizer || snap->isEnded() || snap->isStarted())
        co_return;
    // Set before the first wait, as poll ticks call this method too and would otherwise begin a
    // second round beside this one. It stays set, so after a failed round the start is left to the
    // button.
    _s.autoStartTried = true;
    const QString day = snap->sessionDayId;
    QPointer<LiveWorkspaceController> self(this);
    const std::shared_ptr<LiveRepository> repository = _repository;
    std::exception_ptr lastFailure;
    for (int attempt = 0; attempt < kAutoStartAttempts; ++attempt) {
        if (!self || !_alive())
            co_return;
        // Checked before each attempt, because the meeting may have been started or ended from
        // elsewhere during the pause.
        if (!_s.snapshot || _s.snapshot->isEnded() || _s.snapshot->isStarted())
            break;
        const QString meetingId = _args.meetingId;
        if (attempt == 0) {
            co_await repository->bootstrap(meetingId, day);
            if (!self || !_alive())
                co_return;
        }
        try {
            co_await repository->changeState(meetingId, u"start"_s, day, u"Started from mobile."_s);
        } catch (...) {
            // Not final yet: the refresh below decides whether the meeting runs, since a request
            // can fail here although the meeting has started.
            lastFailure = std::current_exception();
        }
        if (!self || !_alive())
            co_return;
        co_await refreshSnapshot();
        if (!self || !_alive())
            co_return;
        co_await _ensurePackPresented();
        if (!self || !_alive())
            co_return;
        if (_s.snapshot && _s.snapshot->isStarted())
            break;
        // No pause after the last attempt, where nothing is left to wait for.
        if (attempt + 1 < kAutoStartAttempts)
            co_await _clock->sleep(kAutoStartPause);
    }
    if (!self || !_alive())
        co_return;
    // Success is judged by the snapshot, not by lastFailure, which can still hold the error of an
    // earlier attempt after a later one worked.
    if (_s.snapshot && !_s.snapshot->isStarted() && !_s.snapshot->isEnded()) {
        toast(lastFailure ? L10n::f(u"Couldn't start the meeting: {0}"_s, {userErrorMessage(lastFailure)})
                          : L10n::t(u"The meeting didn't start — tap Start meeting to retry."_s));
    }
}

void LiveWorkspaceController::_ensureMediaProbed(const QString& sessionDayId)
{
    if (!_s.media || _s.mediaProbed)
        return;
    // The probe runs once, with the session day of the first snapshot. maybeAutoJoinAudio() waits
    // for this flag, so it cannot judge the media state before the probe was begun.
    _s.mediaProbed = true;
    _s.media->setSessionDayId(sessionDayId);
    spawn(liveWorkspaceQuietly(_s.media->probe()));
}

void LiveWorkspaceController::maybeAutoJoinAudio()
{
    if (_disposed || !_s.audio || !_s.snapshot || _s.audioAutoJoined || !_s.snapshot->isStarted() ||
        _s.snapshot->isEnded() || !_s.mediaProbed)
        return;
    // The audio service is the fallback for a meeting whose media is unavailable. In any other
    // state this returns without marking the join as done, so a later media change or poll tick
    // can still lead to it.
    if (_s.media && _s.media->state() != LiveMediaState::unavailable)
        return;
    _s.audioAutoJoined = true;
    spawn(liveWorkspaceQuietly(_s.audio->join(_args.meetingId, myDisplayName(), _s.snapshot->sessionDayId)));
}

// --- leaving and the end ------------------------------------------------------------------------------

void LiveWorkspaceController::leaveMeeting()
{
    // Comes before the disposed check, so the audio is left even when the page is already being
    // torn down.
    if (_s.audio)
        spawn(liveWorkspaceQuietly(_s.audio->leave()));
    if (_disposed)
        return;
    if (_args.onExit) {
        // Called through a copy, because the callback may destroy the controller and with it
        // `_args`.
        const auto onExit = _args.onExit;
        onExit();
    } else {
        Q_EMIT closeRequested();
    }
}

// The yes-or-no form of runHostReporting(): an empty failure text counts as success.
QCoro::Task<bool> LiveWorkspaceController::runHost(std::function<QCoro::Task<>()> action, QString successText)
{
    const QString failure = co_await runHostReporting(std::move(action), std::move(successText));
    co_return failure.isEmpty();
}

// Runs a host action with the busy state on, shows its result as a toast and returns the error
// text, empty on success. `action` is a parameter held in this coroutine's frame, so the captures
// of its lambda live until the awaited task is finished.
QCoro::Task<QString> LiveWorkspaceController::runHostReporting(std::function<QCoro::Task<>()> action,
                                                               QString successText)
{
    QPointer<LiveWorkspaceController> self(this);
    _s.busy = true;
    _rebuild();
    QString failure;
    try {
        co_await action();
        if (self && _alive())
            toast(successText);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
        if (self && _alive())
            toast(failure);
    }
    // Busy is cleared on both paths; a controller that went away during the action is not touched.
    if (self && _alive()) {
        _s.busy = false;
        _rebuild();
    }
    co_return failure;
}

QCoro::Task<> LiveWorkspaceController::endSessionNow()
{
    std::function<QCoro::Task<>()> steps = [this] { return _endSessionSteps(); };
    co_await runHost(std::move(steps), L10n::t(u"Meeting ended"_s));
}

// The result says whether the page may close. Plain leaving is allowed at once and keeps the
// meeting running; a choice that is neither leave nor end keeps the host on the page.
QCoro::Task<bool> LiveWorkspaceController::carryOutHostChoice(LiveHostLeaveChoice choice)
{
    if (choice == LiveHostLeaveChoice::leave)
        co_return true;
    if (choice != LiveHostLeaveChoice::end)
        co_return false;
    // The host leaves only once the meeting really ended; on a failure the error shows and the host
    // stays.
    const bool ended = co_await _endSessionReporting();
    co_return ended;
}

QCoro::Task<bool> LiveWorkspaceController::_endSessionReporting()
{
    std::function<QCoro::Task<>()> steps = [this] { return _endSessionSteps(); };
    const bool ok = co_await runHost(std::move(steps), L10n::t(u"Meeting ended"_s));
    co_return ok;
}

QCoro::Task<> LiveWorkspaceController::_endSessionSteps()
{
    QPointer<LiveWorkspaceController> self(this);
    const QString meetingId = _args.meetingId;
    const QString day = _s.snapshot ? _s.snapshot->sessionDayId : QString();
    const std::shared_ptr<LiveRepository> repository = _repository;
    // An exception here is not caught: it passes to runHostReporting(), which shows it and makes
    // the result a failure.
    co_await repository->endSession(meetingId, day);
    if (!self || !_alive())
        co_return;
    // The new snapshot normally shows the ended state, and _applySnapshot() then starts the exit
    // through handleEnded().
    co_await refreshSnapshot();
    if (!self || !_alive())
        co_return;
    // Reached when endSession() went through. After a failure the meeting lists are left as they
    // were, since the meeting is still running.
    _scope.invalidate(meetingsProvider);
    _scope.invalidate(myMeetingsFeedProvider);
    _scope.invalidate(allMeetingsFeedProvider);
}

void LiveWorkspaceController::handleEnded()
{
    if (_s.endHandled || _disposed)
        return;
    // The end can be reported by a room event and by a snapshot as well; this flag makes sure the
    // page is closed once.
    _s.endHandled = true;
    if (_s.pollTimer) {
        _s.pollTimer->stop();
        _s.pollTimer->deleteLater();
        _s.pollTimer = nullptr;
    }
    spawn(_exitAfterEnd(_args.onExit));
    _rebuild();
}

QCoro::Task<> LiveWorkspaceController::_exitAfterEnd(std::function<void()> onExit)
{
    QPointer<LiveWorkspaceController> self(this);
    QPointer<AudioMeetingService> audio = _s.audio;
    Clock* clock = _clock;
    // The recording's upload and the pause run side by side; the page stays for at least the pause.
    auto flushed = std::make_shared<bool>(!audio);
    if (audio) {
        // The flag is shared because either coroutine may finish first. It is set after a failed
        // upload too, so an error cannot hold the page open for good.
        spawn([](QPointer<AudioMeetingService> service, std::shared_ptr<bool> done) -> QCoro::Task<> {
            try {
                if (service)
                    co_await service->stopAndFlushRecording();
            } catch (...) {
            }
            *done = true;
        }(audio, flushed));
    }
    co_await clock->sleep(kEndedExitPause);
    // If the upload is still running after the pause, it is checked every 100 ms: one that ends
    // 250 ms later is noticed at 300 ms.
    while (self && !*flushed)
        co_await clock->sleep(std::chrono::milliseconds(100));
    if (!self)
        co_return;
    // Left after the recording has been flushed, and also when the page was disposed meanwhile, as
    // this needs just the audio object.
    if (audio)
        spawn(liveWorkspaceQuietly(audio->leave()));
    if (!_alive())
        co_return;
    // An open vote screen goes first, so that the page that closes next is the workspace.
    _voteFeed->setVote(std::nullopt);
    if (onExit)
        onExit();
    else
        Q_EMIT closeRequested();
}

// --- room events ------------------------------------------------------------------------------------------

void LiveWorkspaceController::applyRoomEvent(const LiveRoomEvent& event)
{
    if (!_alive())
        return;
    // Events that carry too little to update the page themselves; each is answered by fetching a
    // snapshot. Calls that come while one is loading are merged by refreshSnapshot().
    static const QSet<QString> refreshing{u"document.presented"_s,
                                          u"document.presentation.updated"_s,
                                          u"document.presentation.stopped"_s,
                                          u"meeting.state"_s,
                                          u"meeting.started"_s,
                                          u"participant.joined"_s,
                                          u"participant.left"_s,
                                          u"peer.joined"_s,
                                          u"peer.left"_s,
                                          u"hand.raised"_s,
                                          u"participant.mic.changed"_s,
                                          u"chat.new"_s};
    static const QSet<QString> packChanges{u"agendaattachmentadded"_s, u"agenda.attachment.added"_s,
                                           u"meeting.pack.updated"_s, u"pack.version.updated"_s};
    const QString& type = event.type;
    if (type == u"document.page.sync"_s || type == u"sync.state.updated"_s) {
        const int page = event.integer({u"documentPageNumber"_s, u"pageNo"_s, u"currentPageNo"_s});
        // The page number is used at once, so viewers turn the page without waiting for the
        // refresh. An event without a usable page still triggers the refresh.
        if (page > 0) {
            _s.followPage = page;
            _rebuild();
        }
        spawn(refreshSnapshot());
    } else if (refreshing.contains(type)) {
        spawn(refreshSnapshot());
    } else if (packChanges.contains(type)) {
        // The page reloads now, and taking over the new version as baseline keeps
        // pollPackVersion() from announcing the same change again.
        reloadLivePack();
        spawn(syncPackVersionBaseline());
    } else if (type.startsWith(u"annotation."_s) &&
               (type == u"annotation.new"_s || type == u"annotation.updated"_s ||
                type == u"annotation.deleted"_s)) {
        // The event's content is not used; the higher counter tells the page to load the
        // annotations again.
        ++_s.reloadAnnotationsSignal;
        _rebuild();
    } else if (type.startsWith(u"resolution.vote."_s) &&
               (type.endsWith(u".started"_s) || type.endsWith(u".updated"_s) ||
                type.endsWith(u".closed"_s))) {
        spawn(refreshResolution());
    } else if (type == u"agenda.timer.updated"_s) {
        _s.agendaTimer = LiveTimerState::fromEvent(event);
        _rebuild();
    } else if (type == u"participant.reaction"_s) {
        QString emoji = event.str({u"emoji"_s, u"reaction"_s});
        // A reaction without an emoji, or one sent by the name "thumbs-up", is shown as a thumb,
        // so the toast never starts with a blank or a word.
        if (emoji.isEmpty() || emoji == u"thumbs-up"_s)
            emoji = u"👍"_s;
        QString name = event.str({u"displayName"_s, u"participantName"_s, u"authorName"_s});
        if (name.isEmpty())
            name = L10n::t(u"Someone"_s);
        toast(emoji + u' ' + name, kReactionDuration);
    } else if (type == u"meeting.ended"_s || type == u"meeting.closed"_s) {
        toast(L10n::t(u"The meeting has ended."_s));
        // The exit starts from the event without waiting for a snapshot. If a snapshot reports the
        // end as well, that second call returns at once.
        handleEnded();
    }
}

void LiveWorkspaceController::closeChat()
{
    if (!_s.chatOpen)
        return;
    _s.chatOpen = false;
    // Messages up to the moment of closing count as seen, so the unread count starts from here.
    _s.chatSeenCount = int(_s.chatMessages.size());
    _rebuild();
}

void LiveWorkspaceController::leaveFullscreen()
{
    _s.docFullscreen = false;
    _rebuild();
}

// The controller shows nothing itself; it asks the page through a signal. After disposal the text
// is dropped.
void LiveWorkspaceController::toast(const QString& text, std::chrono::milliseconds duration)
{
    if (_alive())
        Q_EMIT toastRequested(text, duration);
}

} // namespace quorvel
