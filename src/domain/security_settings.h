/*
 * Holds the security settings as plain values that fromJson also uses as fallbacks.
 */
#pragma once

#include <QJsonObject>

namespace quorvel {

// The organisation's security settings: local data rules, biometrics, integrity checks and the
// password policy.
struct SecuritySettings {
    static constexpr const char* kPath = "/api/security-settings";
    static constexpr const char* kGroupName = "security";

    bool autoDeleteLocalDataOnSignOut = false;
    bool autoDeleteOfflineDataEnabled = false;
    // Read independently of the switch above, so it may hold a number while that switch is off.
    qint64 autoDeleteOfflineDataDays = 0;
    bool enableBiometricAuthentication = true;
    bool enableRootDetection = true;
    bool enableScreenOverlayDetection = false;
    // When the server sends no policy, the values are 8 characters, one letter and one digit.
    qint64 minPasswordLength = 8;
    qint64 minLetters = 1;
    qint64 minLowerCase = 0;
    qint64 minUpperCase = 0;
    qint64 minDigits = 1;
    qint64 minSpecialChars = 0;
    bool disallowUsernameEmailAsPassword = false;

    static SecuritySettings fromJson(const QJsonObject& j);

    bool operator==(const SecuritySettings&) const = default;
};

} // namespace quorvel
