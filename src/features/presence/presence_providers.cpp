/*
 * Builds the presence repository and the controller, and feeds the controller through two small
 * shared cells, one with the current repository and one with the signed-in flag. The listeners
 * write the cells and the service callbacks read them, so the controller sees changes without
 * being rebuilt.
 */
#include "features/presence/presence_providers.h"

#include "core/pip/pip_controller.h"
#include "features/auth/auth_providers.h"
#include "features/calls/busy_screens.h"
#include "session/dio_provider.h"
#include "session/session_clock_provider.h"

namespace quorvel {

namespace {

bool signedIn(const AsyncValue<AuthState>& session)
{
    // A session still loading or in error counts as signed out, whatever value it holds.
    if (session.isLoading() || session.hasError())
        return false;
    const AuthState* state = session.valueOrNull();
    return state && state->isAuthenticated();
}

} // namespace

const Provider<std::shared_ptr<PresenceRepository>> presenceRepositoryProvider([](Ref& ref) {
    return std::make_shared<PresenceRepository>(ref.watch(dioProvider));
});

const Provider<std::shared_ptr<PresenceController>> presenceControllerProvider([](Ref& ref) {
    // The controller outlives a change of organisation; each request goes to the one in use then.
    auto repository =
        std::make_shared<std::shared_ptr<PresenceRepository>>(ref.read(presenceRepositoryProvider));
    ref.listen(presenceRepositoryProvider,
               [repository](const std::shared_ptr<PresenceRepository>& current) { *repository = current; });
    // Filled before the controller is made, because its constructor beats at once and asks for
    // this flag.
    auto session = std::make_shared<bool>(signedIn(ref.read(authControllerProvider)));
    PresenceController::Services services{
        .repository = [repository] { return *repository; },
        .isActive = [session] { return *session; },
        .liveMeetingActive = [] { return PipController::instance().active(); },
        .busyScreens = [] { return busyScreens().value(); },
    };
    auto controller =
        std::make_shared<PresenceController>(std::move(services), ref.read(sessionClockProvider));
    // Weak, so that the listener does not keep the controller alive.
    const std::weak_ptr<PresenceController> weak = controller;
    ref.listen(authControllerProvider, [session, weak](const AsyncValue<AuthState>& value) {
        const bool now = signedIn(value);
        // Only the step from true to false clears the controller; a repeated signed-out value does
        // nothing more.
        const bool was = std::exchange(*session, now);
        // The controller outlives the session: the next user must not post the last one's "dnd".
        if (was && !now)
            if (const std::shared_ptr<PresenceController> controller = weak.lock())
                controller->forgetSession();
    });
    return controller;
});

} // namespace quorvel
