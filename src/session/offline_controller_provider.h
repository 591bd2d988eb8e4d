#pragma once

#include "core/offline/offline_controller.h"
#include "core/state/notifier_provider.h"

namespace quorvel {

// Holds the application's offline controller; its state is the global offline status. Callers reach
// the controller at call time: `ref.read(offlineControllerProvider.notifier).controller()`.
class OfflineControllerNotifier : public Notifier<OfflineGlobalStatus> {
public:
    OfflineGlobalStatus build() override;
    OfflineController& controller() { return _controller; }

private:
    OfflineController _controller;
};

// Defined in dio_provider.cpp, with the shared client that queues through it.
extern const NotifierProvider<OfflineControllerNotifier> offlineControllerProvider;

} // namespace quorvel
