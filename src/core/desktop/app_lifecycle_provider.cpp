#include "core/desktop/app_lifecycle_provider.h"

namespace quorvel {

const StateProvider<AppLifecycleState> appLifecycleProvider([](Ref&) { return AppLifecycleState::resumed; });

} // namespace quorvel
