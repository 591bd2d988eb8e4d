#pragma once

#include "core/state/provider.h"
#include "features/messaging/chat_realtime.h"
#include "features/messaging/messaging_repository.h"
#include "features/messaging/messaging_watcher.h"

#include <memory>

namespace quorvel {

// The chat REST client over the shared HTTP client, which it follows: after a change of organisation
// no chat request goes to the previous server.
extern const Provider<std::shared_ptr<MessagingRepository>> messagingRepositoryProvider;

// The chat hub client of the selected organisation and the current session, made anew when either
// changes (the old one is disposed). It connects at once while the session is signed in and belongs to
// the selected organisation; otherwise it is disposed from the start, so a screen that asks it to
// connect after sign-out connects nowhere.
extern const Provider<std::shared_ptr<ChatRealtime>> chatRealtimeProvider;

extern const Provider<std::shared_ptr<MessagingWatcher>> messagingWatcherProvider;

} // namespace quorvel
