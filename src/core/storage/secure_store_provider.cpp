/*
 * Supplies the store through SecureStore::fromPlatform(), so creating it opens no keyring.
 */
#include "core/storage/secure_store_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<SecureStore>> secureStoreProvider([](Ref&) {
    return SecureStore::fromPlatform();
});

} // namespace quorvel
