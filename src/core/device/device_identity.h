#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class SecureStore;

// Where the device name comes from. Each source may throw or answer empty text.
struct DeviceNameSources {
    std::function<QString()> computerName;
    std::function<QString()> hostName;

    static DeviceNameSources system();
};

// The installation's stable identity: the fingerprint kept in the secure store, the device name and
// the application version text sent with requests, check-ins and error reports.
class DeviceIdentity {
public:
    static constexpr const char* kFallbackDeviceName = "Mobile device";
    static constexpr const char* kAppVersion = "1.0.0";

    explicit DeviceIdentity(std::shared_ptr<SecureStore> store,
                            DeviceNameSources sources = DeviceNameSources::system());

    // The stored fingerprint; made and stored first when missing or empty. Callers that ask at once
    // while it is being made all receive the one value made. A store failure reaches the caller.
    QCoro::Task<QString> fingerprint();
    // The remembered name, else the computer name (cleaned), else the fallback name; never fails.
    QCoro::Task<QString> resolveDeviceName();
    // The remembered name, else the fallback name (not remembered).
    QString deviceName() const;
    QString appVersion() const { return QString::fromLatin1(kAppVersion); }

    // 16 bytes from the system's secure random source as 32 lower-case hex digits.
    static QString generateFingerprint();
    // White-space runs become one blank; the result is trimmed.
    static QString clean(const QString& name);

private:
    QString _fallbackName() const;
    QString _computerOrFallbackName() const;

    std::shared_ptr<SecureStore> _store;
    DeviceNameSources _sources;
    QString _resolvedName;
    std::optional<QFuture<QString>> _making;
    quint64 _madeCount = 0;
    QString _lastMade;
};

} // namespace quorvel
