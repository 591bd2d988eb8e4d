#pragma once

#include "core/state/future_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_repository.h"
#include "features/auth/biometric_login_notifier.h"
#include "features/auth/biometric_service.h"

#include <memory>

namespace quorvel {

extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

// The session: loading until the restore at start has finished, then the current AuthState. Read
// `.notifier` for the sign-in and sign-out operations.
extern const NotifierProvider<AuthController> authControllerProvider;

// The biometric prompt; on this build one that is never possible.
extern const Provider<std::shared_ptr<BiometricService>> biometricServiceProvider;

// The biometric sign-in switch ("biometric_login_enabled").
extern const NotifierProvider<BiometricLoginNotifier> biometricLoginEnabledProvider;
// The app lock switch ("biometric_lock_enabled").
extern const NotifierProvider<BiometricEnabledNotifier> biometricEnabledProvider;
// Whether signing asks for the biometric prompt first ("biometric_sign_required").
extern const NotifierProvider<BiometricSignRequiredNotifier> biometricSignRequiredProvider;

// The controller's services, reached through `ref` (the controller's own, which lives as long as it).
AuthServices authServicesFrom(Ref& ref);

} // namespace quorvel
