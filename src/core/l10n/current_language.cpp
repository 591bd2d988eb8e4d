/*
 * Keeps the interface language in one process-wide variable that starts as English and changes
 * through set.
 */
#include "core/l10n/current_language.h"

namespace quorvel {

namespace {
AppLanguage g_language = AppLanguage::english;
} // namespace

AppLanguage CurrentLanguage::get()
{
    return g_language;
}

void CurrentLanguage::set(AppLanguage language)
{
    g_language = language;
}

} // namespace quorvel
