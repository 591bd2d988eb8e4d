/*
 * Turns one JSON object into TwoFaSettings, two switches and two backup code counts.
 */
#include "features/security/two_fa_settings.h"

#include "core/util/json_read.h"

namespace quorvel {

TwoFaSettings TwoFaSettings::fromJson(const QJsonObject& j)
{
    // The initializers must stay in the struct's field order; both counts use the same NumberText
    // mode.
    return {
        .twoFactorEnabled = json::flag(j, {"twoFactorEnabled"}),
        .fallbackEmailEnabled = json::flag(j, {"fallbackEmailEnabled"}),
        .backupCodesRemaining = json::integer(j, {"backupCodesRemaining"}, json::NumberText::Ignored),
        .backupCodesTotal = json::integer(j, {"backupCodesTotal"}, json::NumberText::Ignored),
    };
}

} // namespace quorvel
