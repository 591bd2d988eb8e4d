/*
 * Reads the security settings from JSON, one key at a time, with the shared flag and number
 * readers. No field is checked against another.
 */
#include "domain/security_settings.h"

#include "domain/settings_read.h"

namespace quorvel {

SecuritySettings SecuritySettings::fromJson(const QJsonObject& j)
{
    using settings_read::flag;
    using settings_read::number;
    // Source of all the fallbacks; changing an initialiser in the struct also changes what a
    // missing key gives.
    const SecuritySettings d;
    // Numbers are not range-checked here: 2.9 for "minDigits" reads as 2 and -1 stays -1. Numeric
    // text is not accepted, so "12" for "minPasswordLength" gives the default 8.
    return {
        .autoDeleteLocalDataOnSignOut =
            flag(j, "autoDeleteLocalDataOnSignOut", d.autoDeleteLocalDataOnSignOut),
        .autoDeleteOfflineDataEnabled =
            flag(j, "autoDeleteOfflineDataEnabled", d.autoDeleteOfflineDataEnabled),
        .autoDeleteOfflineDataDays = number(j, "autoDeleteOfflineDataDays", d.autoDeleteOfflineDataDays),
        .enableBiometricAuthentication =
            flag(j, "enableBiometricAuthentication", d.enableBiometricAuthentication),
        .enableRootDetection = flag(j, "enableRootDetection", d.enableRootDetection),
        .enableScreenOverlayDetection =
            flag(j, "enableScreenOverlayDetection", d.enableScreenOverlayDetection),
        .minPasswordLength = number(j, "minPasswordLength", d.minPasswordLength),
        .minLetters = number(j, "minLetters", d.minLetters),
        .minLowerCase = number(j, "minLowerCase", d.minLowerCase),
        .minUpperCase = number(j, "minUpperCase", d.minUpperCase),
        .minDigits = number(j, "minDigits", d.minDigits),
        .minSpecialChars = number(j, "minSpecialChars", d.minSpecialChars),
        .disallowUsernameEmailAsPassword =
            flag(j, "disallowUsernameEmailAsPassword", d.disallowUsernameEmailAsPassword),
    };
}

} // namespace quorvel
