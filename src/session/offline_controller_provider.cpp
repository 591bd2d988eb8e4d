#include "session/offline_controller_provider.h"

#include "core/offline/connectivity_stream.h"
#include "core/offline/offline_store_backend.h"
#include "core/offline/offline_store_providers.h"
#include "session/dio_provider.h"

namespace quorvel {

const NotifierProvider<OfflineControllerNotifier> offlineControllerProvider;

OfflineGlobalStatus OfflineControllerNotifier::build()
{
    // Read, not watched: the controller and the store it opened stay for the container's life.
    _controller.setBackend(std::make_shared<OfflineStoreBackend>(ref().read(offlineStoreProvider),
                                                                 ref().read(offlineSyncEngineProvider)));
    // A pass uses the shared client current at the time of the pass.
    _controller.setHttpClientSource([this] { return ref().read(dioProvider); });
    _controller.setStatusListener([this](const OfflineGlobalStatus& status) { setState(status); });
    _controller.followTransport(ref().read(connectivityStreamProvider));
    return _controller.status();
}

} // namespace quorvel
