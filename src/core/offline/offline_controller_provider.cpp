/*
 * Passes status changes into the notifier's state: build registers the listener, then returns the
 * status held now.
 */
#include "core/offline/offline_controller_provider.h"

namespace quorvel {

const NotifierProvider<OfflineControllerNotifier> offlineControllerProvider;

OfflineGlobalStatus OfflineControllerNotifier::build()
{
    _controller.setStatusListener([this](const OfflineGlobalStatus& status) { setState(status); });
    return _controller.status();
}

} // namespace quorvel
