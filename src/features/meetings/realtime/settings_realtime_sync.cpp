#include "features/meetings/realtime/settings_realtime_sync.h"

#include "core/state/providers.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "session/settings_providers.h"

namespace quorvel {

const Provider<int> settingsRealtimeSyncProvider(autoDispose, [](Ref& ref) {
    const std::shared_ptr<MeetingRealtimeService> service = ref.watch(meetingRealtimeServiceProvider);
    auto lastSeen = std::make_shared<int>(0);
    const QMetaObject::Connection connection =
        QObject::connect(service.get(), &MeetingRealtimeService::changed, service.get(),
                         [&ref, service = service.get(), lastSeen] {
                             const int count = service->settingsTick();
                             if (count == *lastSeen)
                                 return;
                             *lastSeen = count;
                             try {
                                 ref.invalidate(generalSettingsProvider);
                                 ref.invalidate(meetingSettingsProvider);
                                 ref.invalidate(resolutionSettingsProvider);
                                 ref.invalidate(reviewRoomSettingsProvider);
                                 ref.invalidate(documentSettingsProvider);
                                 ref.invalidate(securitySettingsProvider);
                             } catch (const StaleProviderError&) {
                                 // The listener is being replaced; the new one reloads on the next notice.
                             }
                         });
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return 0;
});

} // namespace quorvel
