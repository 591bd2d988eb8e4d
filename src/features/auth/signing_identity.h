#pragma once

#include "core/storage/saved_signature_slot.h"

#include <QString>

namespace quorvel {

class ProviderScope;

// Who signs on this device, for every screen that signs: the pack reader, minutes and sign-offs.
namespace signing {

// The signed-in user's e-mail, trimmed and lower-cased; empty when no user is known.
QString myEmail(ProviderScope& scope);
// The signed-in user's full name, empty when there is none.
QString signerName(ProviderScope& scope);
// Whether `email` names the signed-in user (letter case and surrounding blanks aside).
bool isMe(ProviderScope& scope, const QString& email);
// The signed-in user's saved signature: the preference store in the scope of this server and user.
// Without a signed-in user it has no scope, and so no saved signature.
SavedSignatureSlot savedSignatureSlot(ProviderScope& scope);

} // namespace signing

} // namespace quorvel
