#pragma once

#include "core/state/provider.h"
#include "core/storage/secure_store.h"

namespace quorvel {

// The application's one secure store, over the credential-store plug-in the host registered.
extern const Provider<std::shared_ptr<SecureStore>> secureStoreProvider;

} // namespace quorvel
