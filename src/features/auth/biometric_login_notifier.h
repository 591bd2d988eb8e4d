#pragma once

#include "core/state/notifier_provider.h"

#include <QCoroTask>

namespace quorvel {

// The per-device switch that lets the sign-in screen offer biometric sign-in with the saved sign-in.
inline constexpr const char* kBiometricLoginEnabledKey = "biometric_login_enabled";

// The biometric sign-in switch as stored (false when missing).
class BiometricLoginNotifier : public Notifier<bool> {
public:
    bool build() override;
    // Writes the value, then publishes it; a failed write reaches the caller and publishes nothing.
    QCoro::Task<> set(bool enabled);
};

} // namespace quorvel
