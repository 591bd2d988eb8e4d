#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace quorvel {

class ProviderScope;

namespace signing {

// The identity gate before adding a signature (also the route SignAuthorizationRoute). When the organisation
// allows biometrics and the user asked that signing needs a biometric check, the prompt's answer decides, and
// a refusal shows "Biometric verification required to sign." while `context` is still shown. Otherwise it
// answers true without asking.
QCoro::Task<bool> ensureSignAuthorized(ProviderScope& scope, QPointer<QWidget> context);

} // namespace signing

} // namespace quorvel
