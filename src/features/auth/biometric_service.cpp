/*
 * Turns the enrolled biometric kinds into a label, and gives the base service's answers, which
 * complete at once without showing a prompt.
 */
#include "features/auth/biometric_service.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

QString biometricMethodsLabel(const QList<BiometricKind>& kinds)
{
    QStringList words;
    if (kinds.contains(BiometricKind::face))
        words << u"Face"_s;
    if (kinds.contains(BiometricKind::fingerprint))
        words << u"Fingerprint"_s;
    if (kinds.contains(BiometricKind::iris))
        words << u"Iris"_s;
    // The general word stands in when no specific kind was found: fingerprint with strong gives
    // "Fingerprint", strong alone gives "Biometric".
    if (words.isEmpty() && (kinds.contains(BiometricKind::strong) || kinds.contains(BiometricKind::weak)))
        words << u"Biometric"_s;
    // value(0) yields an empty string for an empty list, where indexing would be out of range.
    if (words.size() <= 1)
        return words.value(0);
    const QString last = words.takeLast();
    return words.join(u", "_s) + u" & "_s + last;
}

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
