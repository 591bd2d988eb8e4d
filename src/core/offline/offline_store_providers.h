#pragma once

#include "core/offline/offline_crypto.h"
#include "core/offline/offline_meeting_download.h"
#include "core/offline/offline_store.h"
#include "core/offline/offline_sync_engine.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>
#include <memory>

namespace quorvel {

// One meeting session of the offline store: a meeting id and its session key (empty: the default one).
struct OfflineSessionKey {
    QString meetingId;
    QString sessionKey;

    bool operator==(const OfflineSessionKey&) const = default;
};

// The folder under which the offline store keeps "offline/<scope key>": the application's data folder.
extern const Provider<QString> offlineStoreFolderProvider;
// The payload cipher, its key in the application's secure store.
extern const Provider<std::shared_ptr<OfflineCrypto>> offlineCryptoProvider;
// The per-user offline store; bound to the signed-in user by the offline controller.
extern const Provider<std::shared_ptr<OfflineStore>> offlineStoreProvider;
// The engine that replays the queued changes and votes of the store.
extern const Provider<std::shared_ptr<OfflineSyncEngine>> offlineSyncEngineProvider;
// The meetings kept for offline reading, newest download first.
extern const FutureProvider<QList<OfflineMeetingDownload>> downloadedMeetingsProvider;
// How many documents of the meeting session are kept (0: not downloaded).
extern const FutureProvider<int>::Family<OfflineSessionKey> meetingDownloadedProvider;

} // namespace quorvel
