/*
 * Starts both the provider and the observer object as resumed; a report stores the new state
 * before signalling, so directly connected slots already read it from state().
 */
#include "core/desktop/app_lifecycle_provider.h"

namespace quorvel {

const StateProvider<AppLifecycleState> appLifecycleProvider([](Ref&) { return AppLifecycleState::resumed; });

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

void AppLifecycle::report(AppLifecycleState state)
{
    if (state == _state)
        return;
    _state = state;
    Q_EMIT changed(state);
}

} // namespace quorvel
