#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

namespace quorvel {

enum class BiometricKind { face, fingerprint, iris, strong, weak };

// The one wrapper of the operating system's prompt that verifies the user (Windows Hello). This build
// has no such prompt: the platform layer that would show it does not exist yet, so the service answers
// that no prompt is possible and never verifies anyone. A platform prompt comes in as a subclass.
class BiometricService {
public:
    virtual ~BiometricService() = default;

    // Whether a prompt is possible on this device; any error gives false.
    virtual QCoro::Task<bool> isSupported();
    // The enrolled kinds; any error gives none.
    virtual QCoro::Task<QList<BiometricKind>> availableMethods();
    // True only when the user was verified; cancel, failure and any error give false.
    virtual QCoro::Task<bool> authenticate(QString reason);
};

// Names the enrolled kinds for the sentences that carry them: "Face", "Fingerprint" and "Iris" in that
// order, else "Biometric" for strong or weak; joined as "Face, Fingerprint & Iris"; empty for none.
// The words are not looked up.
QString biometricMethodsLabel(const QList<BiometricKind>& kinds);

} // namespace quorvel
