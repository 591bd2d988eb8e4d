/*
 * Turns links that arrive from outside into pages on the root navigator. init() subscribes to the
 * link source, then sends the starting link down the same path as later ones: _onUri() filters it
 * and tries it first as a guest call, then as a meeting. A meeting id that cannot be opened yet is
 * held in _pendingMeetingId, which onAuthenticated() empties when the provider below sees a
 * member's session. The handler's coroutines check a QPointer to it after an await, before they
 * touch its members.
 */
#include "app/deep_link_handler.h"

#include "core/config/shared_preferences_provider.h"
#include "core/platform/app_links.h"
#include "core/platform/platform_registry.h"
#include "core/platform/preference_store.h"
#include "core/util/async.h"
#include "core/util/meeting_link.h"
#include "features/auth/auth_providers.h"
#include "features/calling/ui/meet_guest_screen.h"
#include "features/guest/guest_providers.h"
#include "features/guest/ui/guest_join_screen.h"
#include "features/meetings/ui/meeting_link_resolver_screen.h"
#include "router/app_redirect.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"

#include <QPointer>
#include <QTimer>

namespace quorvel {

namespace {

// Keeps the repository alive while its request runs.
QCoro::Task<std::optional<HostSession>> resumeWith(std::shared_ptr<GuestHostRepository> repository,
                                                   QString code)
{
    // Both parameters are taken by value, so they live in the coroutine's frame until the reply
    // has come.
    co_return co_await repository->resumeByCode(std::move(code));
}

// A page for the root navigator, built in its scope; none while the navigator does not exist.
template <class Make> bool pushOnRoot(Make make)
{
    RouterView* navigator = rootNavigatorKey.currentState();
    if (!navigator)
        return false;
    // The page is built only once the navigator is known to exist, so a failed attempt leaves no
    // widget behind.
    navigator->push(make(navigator->scope()));
    return true;
}

// The root navigator may not exist yet while the program starts: try once more after the next frame,
// then drop the page.
template <class Make> void pushOnRootOrRetryOnce(QObject* context, Make make)
{
    if (pushOnRoot(make))
        return;
    // With `context` as the receiver the retry is dropped if that object goes first. `make` is
    // copied and runs later, so it must own what it captures.
    QTimer::singleShot(0, context, [make] { pushOnRoot(make); });
}

} // namespace

DeepLinkHandler::DeepLinkHandler(Services services) : _services(std::move(services))
{
}

DeepLinkHandler::~DeepLinkHandler() = default;

bool DeepLinkHandler::isMemberSignedIn(const AsyncValue<AuthState>& session)
{
    return isSignedIn(session) && !session.value().isGuest;
}

bool DeepLinkHandler::_memberSignedIn() const
{
    return _services.session && isMemberSignedIn(_services.session());
}

QCoro::Task<> DeepLinkHandler::init()
{
    // The flag is set before the first await, so a second call made while the first is suspended
    // also returns.
    if (std::exchange(_started, true))
        co_return;
    const QPointer<DeepLinkHandler> self(this);
    std::shared_ptr<AppLinks> links;
    try {
        links = _services.appLinks ? _services.appLinks() : nullptr;
    } catch (...) {
    }
    if (links) {
        // Connected before the await below, so a link that arrives while the starting one is being
        // fetched is still handled.
        connect(links.get(), &AppLinks::linkReceived, this, &DeepLinkHandler::_onUri);
        std::optional<QUrl> initial;
        try {
            initial = co_await links->initialLink();
        } catch (...) {
        }
        if (!self)
            co_return;
        if (initial)
            _onUri(*initial);
    }
    _checkDeferredOnce();
}

void DeepLinkHandler::_checkDeferredOnce()
{
    try {
        const std::shared_ptr<PreferenceStore> preferences =
            _services.preferences ? _services.preferences() : nullptr;
        if (!preferences)
            return;
        const QString key = QString::fromLatin1(kDeferredCheckedKey);
        if (preferences->getBool(key).value_or(false))
            return;
        preferences->setBool(key, true);
    } catch (...) {
    }
}

void DeepLinkHandler::_onUri(const QUrl& link)
{
    // Links come from outside the program: only the forms it opens go further.
    if (!acceptedAppLink(link.toString(QUrl::FullyEncoded)))
        return;
    // A guest call ends the handling here. The link is copied into the coroutine's parameter,
    // because this local is gone before the coroutine finishes.
    if (std::optional<GuestCallLink> call = parseGuestCallLink(link)) {
        spawn(_openCallLink(*call));
        return;
    }
    if (std::optional<QString> meetingId = parseMeetingIdFromLink(link))
        _route(*meetingId);
}

void DeepLinkHandler::_route(const QString& meetingId)
{
    if (_memberSignedIn()) {
        // An older waiting id is dropped: with A waiting and B arriving for a signed-in member,
        // only B opens.
        _pendingMeetingId.reset();
        _open(meetingId);
        return;
    }
    _pendingMeetingId = meetingId;
}

void DeepLinkHandler::_open(const QString& meetingId)
{
    const auto resolver = [meetingId](ProviderScope& scope) {
        return new MeetingLinkResolverScreen(scope, meetingId);
    };
    if (pushOnRoot(resolver))
        return;
    // Stored before the retry, which reads the id when it runs instead of capturing it. A newer
    // link that replaced it is then the one opened, and an id already taken by onAuthenticated()
    // is not opened twice.
    _pendingMeetingId = meetingId;
    QTimer::singleShot(0, this, [this] {
        if (!rootNavigatorKey.currentState() || !_pendingMeetingId)
            return; // it waits for the next sign-in
        const QString id = *std::exchange(_pendingMeetingId, std::nullopt);
        pushOnRoot([id](ProviderScope& scope) { return new MeetingLinkResolverScreen(scope, id); });
    });
}

void DeepLinkHandler::onAuthenticated()
{
    if (!_pendingMeetingId)
        return;
    // Emptied before _open(), which may store the id again when there is no navigator; clearing
    // afterwards would lose it.
    const QString id = *std::exchange(_pendingMeetingId, std::nullopt);
    _open(id);
}

QCoro::Task<> DeepLinkHandler::_openCallLink(GuestCallLink link)
{
    const QPointer<DeepLinkHandler> self(this);
    if (_memberSignedIn() && !link.code.isEmpty() && _services.resumeByCode) {
        std::optional<HostSession> session;
        try {
            session = co_await _services.resumeByCode(link.code);
        } catch (...) {
        }
        // The handler may have been destroyed during the request, and both ways on from here use
        // it.
        if (!self)
            co_return;
        if (session) {
            _pushHostResume(*session);
            co_return;
        }
    }
    // Reached by guests, by links without a code, and when resuming gave no session or threw.
    _openGuestCall(link);
}

void DeepLinkHandler::_openGuestCall(const GuestCallLink& link)
{
    pushOnRootOrRetryOnce(this, [link](ProviderScope& scope) { return new GuestJoinScreen(scope, link); });
}

void DeepLinkHandler::_pushHostResume(const HostSession& session)
{
    pushOnRootOrRetryOnce(this, [session](ProviderScope& scope) {
        return new MeetGuestScreen(scope, {.resumeCode = session.invite.linkCode, .presetSession = session});
    });
}

const Provider<std::shared_ptr<DeepLinkHandler>> deepLinkHandlerProvider([](Ref& ref) {
    auto handler = std::make_shared<DeepLinkHandler>(DeepLinkHandler::Services{
        .session = [&ref] { return ref.read(authControllerProvider); },
        .preferences = [&ref] { return ref.read(sharedPreferencesProvider); },
        .resumeByCode =
            [&ref](QString code) { return resumeWith(ref.read(guestHostRepositoryProvider), code); },
        .appLinks = [] { return PlatformRegistry::instance().get<AppLinks>(); },
    });
    // Held weakly, so the listener does not keep the handler alive.
    const std::weak_ptr<DeepLinkHandler> weak = handler;
    // Changes only: the session of the moment the handler is made does not open anything.
    ref.listen(authControllerProvider, [weak](const AsyncValue<AuthState>& session) {
        const std::shared_ptr<DeepLinkHandler> live = weak.lock();
        if (!live || !DeepLinkHandler::isMemberSignedIn(session))
            return;
        // After the router has followed the same change, so the page lands on the member's pages.
        QTimer::singleShot(0, live.get(), [weak] {
            // Locked again, because the handler may have been released since the timer was set;
            // the strong reference holds it through the call.
            if (const std::shared_ptr<DeepLinkHandler> still = weak.lock())
                still->onAuthenticated();
        });
    });
    return handler;
});

} // namespace quorvel
