/*
 * Sets a text preference and flushes the store straight away, turning a flush that answers false
 * into an exception.
 */
#include "core/config/preference_writes.h"

#include "core/platform/preference_store.h"

#include <stdexcept>

namespace quorvel {

void storeText(PreferenceStore& store, const QString& key, const QString& value)
{
    store.setString(key, value);
    if (!store.flush())
        throw std::runtime_error("The preference \"" + key.toStdString() + "\" could not be saved");
}

} // namespace quorvel
