#include "features/auth/biometric_service.h"

namespace quorvel {

QCoro::Task<bool> BiometricService::isSupported()
{
    co_return false;
}

QCoro::Task<QList<BiometricKind>> BiometricService::availableMethods()
{
    co_return QList<BiometricKind>{};
}

QCoro::Task<bool> BiometricService::authenticate(QString)
{
    co_return false;
}

} // namespace quorvel
