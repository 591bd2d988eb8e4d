/*
 * Wires the offline store together: the crypto is built on the secure store, the store on the
 * crypto and a folder, and the sync engine on the store. The two auto-disposed providers then ask
 * that same store for its downloaded meetings and for one session's document count.
 */
#include "core/offline/offline_store_providers.h"

#include "core/storage/app_folders.h"
#include "core/storage/secure_store_provider.h"

namespace quorvel {

const Provider<QString> offlineStoreFolderProvider([](Ref&) { return AppFolders::data(); });

const Provider<std::shared_ptr<OfflineCrypto>> offlineCryptoProvider([](Ref& ref) {
    return std::make_shared<OfflineCrypto>(ref.watch(secureStoreProvider));
});

const Provider<std::shared_ptr<OfflineStore>> offlineStoreProvider([](Ref& ref) {
    return std::make_shared<OfflineStore>(ref.watch(offlineCryptoProvider),
                                          ref.watch(offlineStoreFolderProvider));
});

const Provider<std::shared_ptr<OfflineSyncEngine>> offlineSyncEngineProvider([](Ref& ref) {
    return std::make_shared<OfflineSyncEngine>(ref.watch(offlineStoreProvider));
});

const FutureProvider<QList<OfflineMeetingDownload>>
    downloadedMeetingsProvider(autoDispose, [](Ref& ref) -> QCoro::Task<QList<OfflineMeetingDownload>> {
        // This local pointer keeps the store alive while the query waits.
        const std::shared_ptr<OfflineStore> store = ref.watch(offlineStoreProvider);
        co_return co_await store->listDownloadedMeetings();
    });

const FutureProvider<int>::Family<OfflineSessionKey>
    meetingDownloadedProvider(autoDispose, [](Ref& ref, OfflineSessionKey key) -> QCoro::Task<int> {
        const std::shared_ptr<OfflineStore> store = ref.watch(offlineStoreProvider);
        const QString meetingId = key.meetingId;
        // An optional built from a QString always holds a value, so normSession in the store
        // decides what an empty key means.
        const std::optional<QString> sessionKey = key.sessionKey;
        co_return co_await store->downloadedDocCount(meetingId, sessionKey);
    });

} // namespace quorvel
