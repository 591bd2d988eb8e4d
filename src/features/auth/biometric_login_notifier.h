#pragma once

#include "core/state/notifier_provider.h"

#include <QCoroTask>

namespace quorvel {

// The per-device biometric switches, one value per preference store (false when missing).
inline constexpr const char* kBiometricLockEnabledKey = "biometric_lock_enabled";
inline constexpr const char* kBiometricLoginEnabledKey = "biometric_login_enabled";
inline constexpr const char* kBiometricSignRequiredKey = "biometric_sign_required";

// One switch as stored.
class BiometricSwitchNotifier : public Notifier<bool> {
public:
    bool build() override;
    // Writes the value, then publishes it; a failed write reaches the caller and publishes nothing.
    QCoro::Task<> set(bool enabled);

protected:
    explicit BiometricSwitchNotifier(const char* key) : _key(key) {}

private:
    const char* _key;
};

// App lock: the gate covers the home shell until the biometric prompt passes.
class BiometricEnabledNotifier : public BiometricSwitchNotifier {
public:
    BiometricEnabledNotifier() : BiometricSwitchNotifier(kBiometricLockEnabledKey) {}
};

// The sign-in screen offers biometric sign-in with the saved sign-in.
class BiometricLoginNotifier : public BiometricSwitchNotifier {
public:
    BiometricLoginNotifier() : BiometricSwitchNotifier(kBiometricLoginEnabledKey) {}
};

// Adding a signature first asks for the biometric prompt.
class BiometricSignRequiredNotifier : public BiometricSwitchNotifier {
public:
    BiometricSignRequiredNotifier() : BiometricSwitchNotifier(kBiometricSignRequiredKey) {}
};

} // namespace quorvel
