#pragma once

#include "core/state/async_value.h"
#include "core/widgets/page_scaffold.h"
#include "features/security/my_device.h"
#include "features/security/trusted_device.h"
#include "features/security/two_fa_settings.h"

#include <QCoroTask>

#include <functional>

class QVBoxLayout;

namespace quorvel {

class ProviderScope;

// Which icon a signed-in device's platform text gets, by the first word found in it (any case).
enum class DevicePlatformIcon { android, phone, windowsLaptop, macLaptop, web, generic };
DevicePlatformIcon devicePlatformIcon(const QString& platform);

// The "Security" page: two-step verification, the signed-in devices and the trusted devices. One busy
// flag keeps the whole page to one action at a time; every action reloads the cards.
class SecurityScreen : public PageScaffold {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1320;
    // How many characters of this device's fingerprint the device list compares.
    static constexpr int kFingerprintTail = 6;

    explicit SecurityScreen(ProviderScope& scope, QWidget* parent = nullptr);

    bool isBusy() const { return _busy; }
    QString thisDeviceTail() const { return _thisDeviceTail; }

private:
    void _render();
    QWidget* _twoFaCard(const TwoFaSettings& settings);
    QWidget* _myDevicesCard(const QList<MyDevice>& devices);
    QWidget* _myDeviceRow(const MyDevice& device, QWidget* parent);
    QWidget* _devicesCard(const QList<TrustedDevice>& devices);
    QWidget* _deviceRow(const TrustedDevice& device, QWidget* parent);
    void _setBusy(bool busy);
    // The row's fingerprint tail is this device's, ignoring case.
    bool _isThisDevice(const MyDevice& device) const;

    using Action = std::function<QCoro::Task<>()>;
    // Coroutines await these with named values only: g++ 12 mishandles temporaries in the arguments
    // of an awaited call.
    QCoro::Task<bool> _confirm(QString title, QString body, QString confirmLabel, bool danger);
    QCoro::Task<> _run(Action action, QString successMessage);
    // Asks first; runs the action only when confirmed and the page is still there.
    QCoro::Task<> _confirmedRun(QString title, QString body, QString confirmLabel, bool danger, Action action,
                                QString successMessage);

    // By id and shown name: coroutines take no records by value (g++ 12 copies them wrongly). These
    // are not coroutines themselves: they hand their texts and action to _confirmedRun.
    QCoro::Task<> _signOutMyDevice(QString id, QString name, bool current);
    QCoro::Task<> _eraseMyDevice(QString id, QString name, bool current);
    QCoro::Task<> _revoke(QString id);
    QCoro::Task<> _signOutOthers();
    QCoro::Task<> _enable();
    QCoro::Task<> _regenerate();
    QCoro::Task<> _disable();
    QCoro::Task<> _setFallbackEmail(bool enabled);
    QCoro::Task<> _issueCodes(bool enabling);
    QCoro::Task<> _readFingerprint();

    ProviderScope& _scope;
    bool _busy = false;
    QString _thisDeviceTail;
    AsyncValue<TwoFaSettings> _twoFa;
    AsyncValue<QList<MyDevice>> _myDevices;
    AsyncValue<QList<TrustedDevice>> _trusted;
    QVBoxLayout* _cards;
};

} // namespace quorvel
