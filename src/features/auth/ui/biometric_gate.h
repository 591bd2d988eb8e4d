#pragma once

#include "core/desktop/app_lifecycle_provider.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class QPushButton;

namespace quorvel {

class ProviderScope;
class ProviderSubscription;

// Covers its child (the home shell) with a lock screen until the biometric prompt passes: at start for a
// session read back from storage, and whenever the application comes back after it went out of sight.
// Only while the organisation allows biometrics and the app lock switch is on, and never during a live
// meeting with picture-in-picture. The child keeps working underneath; one prompt at a time.
class BiometricGate : public QWidget {
    Q_OBJECT
public:
    // The prompt's reason, the operating system's text rather than ours: not looked up.
    static constexpr const char* kUnlockReason = "Unlock Quorvel";

    BiometricGate(ProviderScope& scope, QWidget* child, QWidget* parent = nullptr);
    ~BiometricGate() override;

    bool locked() const { return _locked; }
    bool authenticating() const { return _authenticating; }
    bool lockScreenShown() const;

private:
    void _onLifecycle(AppLifecycleState state);
    void _update();
    void _unlock();
    void _signOutInstead();
    QCoro::Task<> _authenticate();
    bool _lockAllowed() const;

    ProviderScope& _scope;
    QWidget* _lockScreen;
    std::unique_ptr<ProviderSubscription> _lifecycle;
    bool _locked = false;
    bool _authenticating = false;
};

} // namespace quorvel
