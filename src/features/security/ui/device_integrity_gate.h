#pragma once

#include "features/security/device_integrity_service.h"

#include <QWidget>

namespace quorvel {

class ProviderScope;
struct SecuritySettings;

// The frame around every page. When the organisation's security settings ask for integrity checks it
// has the device evaluated after its first frame and again whenever those settings change; what it
// finds changes nothing that is shown: the page is always shown.
class DeviceIntegrityGate : public QWidget {
    Q_OBJECT
public:
    DeviceIntegrityGate(ProviderScope& scope, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    const DeviceIntegrityResult& result() const { return _result; }
    // How many evaluations were asked for (for tests of the settings rules).
    int evaluations() const { return _evaluations; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _onSettings(const SecuritySettings& settings);
    void _evaluateWhenShown();
    QCoro::Task<> _evaluate(bool checkScreenOverlay, bool checkRoot);

    ProviderScope& _scope;
    QWidget* _child;
    DeviceIntegrityResult _result;
    bool _firstFrameDone = false;
    bool _pending = false;
    int _evaluations = 0;
};

} // namespace quorvel
