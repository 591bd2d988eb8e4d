#pragma once

#include <QString>

namespace quorvel {

class PreferenceStore;

// Writes one text preference through to disk; throws std::runtime_error when the store cannot be
// written, so callers never report a setting as saved that a restart would lose.
void storeText(PreferenceStore& store, const QString& key, const QString& value);

} // namespace quorvel
