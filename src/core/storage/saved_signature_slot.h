#pragma once

#include <QString>
#include <memory>

namespace quorvel {

class PreferenceStore;

// Where one user's saved signature lives: the plain preference store, under "saved_signature_v1" in
// the user's own scope (server and user). Without a scope there is no saved signature: a signature
// kept for one user is never offered to another who signs in on the same device.
struct SavedSignatureSlot {
    std::shared_ptr<PreferenceStore> store;
    QString scope;

    static constexpr const char* kKey = "saved_signature_v1";
    bool isUsable() const { return store && !scope.trimmed().isEmpty(); }
    // The preference key of this scope.
    QString key() const { return QString::fromLatin1(kKey) + u'/' + scope.trimmed(); }
};

} // namespace quorvel
