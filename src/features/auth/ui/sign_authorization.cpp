/*
 * Decides whether a signature may go ahead, asking for a biometric check only when both settings
 * are on and handing the prompt's answer back unchanged.
 */
#include "features/auth/ui/sign_authorization.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/widgets/bottom_message_host.h"
#include "features/auth/auth_providers.h"
#include "session/settings_providers.h"

using namespace Qt::StringLiterals;

namespace quorvel::signing {

QCoro::Task<bool> ensureSignAuthorized(ProviderScope& scope, QPointer<QWidget> context)
{
    if (!scope.read(orgAllowsBiometricProvider) || !scope.read(biometricSignRequiredProvider))
        co_return true;
    const std::shared_ptr<BiometricService> biometrics = scope.read(biometricServiceProvider);
    const QString reason = L10n::t(u"Verify it is you to sign"_s);
    const bool verified = co_await biometrics->authenticate(reason);
    // The widget may have gone during the wait, so it is tested only now; it affects the message,
    // never the answer.
    if (!verified && context && context->isVisible())
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Biometric verification required to sign."_s));
    co_return verified;
}

} // namespace quorvel::signing
