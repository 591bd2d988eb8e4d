/*
 * Derives the signer's e-mail, name and saved-signature scope from the current session. Each call
 * reads the session afresh through currentUser, so nothing is cached here across a change of user.
 * Without a user the texts are empty, isMe is false and the slot has no scope.
 */
#include "features/auth/signing_identity.h"

#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/offline/offline_store.h"
#include "core/state/provider_scope.h"
#include "features/auth/auth_providers.h"

using namespace Qt::StringLiterals;

namespace quorvel::signing {

namespace {

std::optional<UserSummary> currentUser(ProviderScope& scope)
{
    // The local must outlive `state`, which points into it; the user is returned as a copy.
    const AsyncValue<AuthState> session = scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    return state ? state->user : std::nullopt;
}

} // namespace

QString myEmail(ProviderScope& scope)
{
    const std::optional<UserSummary> user = currentUser(scope);
    return user ? user->email.trimmed().toLower() : QString();
}

QString signerName(ProviderScope& scope)
{
    const std::optional<UserSummary> user = currentUser(scope);
    return user ? user->fullName.trimmed() : QString();
}

bool isMe(ProviderScope& scope, const QString& email)
{
    const QString mine = myEmail(scope);
    // The empty check matters: with nobody signed in, an empty `email` would otherwise match.
    return !mine.isEmpty() && mine == email.trimmed().toLower();
}

SavedSignatureSlot savedSignatureSlot(ProviderScope& scope)
{
    SavedSignatureSlot slot;
    slot.store = scope.read(sharedPreferencesProvider);
    const std::optional<UserSummary> user = currentUser(scope);
    // The user name is the fallback for an account with an empty e-mail.
    const QString userKey = !user ? QString() : user->email.isEmpty() ? user->userName : user->email;
    if (!userKey.trimmed().isEmpty())
        slot.scope = OfflineStore::scopeKeyFor(scope.read(apiBaseUrlProvider), userKey);
    return slot;
}

} // namespace quorvel::signing
