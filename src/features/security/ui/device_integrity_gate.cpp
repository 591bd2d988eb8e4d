/*
 * Times the device's integrity evaluations and keeps the last result. A settings change sets
 * _pending and the first event-loop turn after showing sets _firstFrameDone; an evaluation needs
 * both, so changes that come before the first frame end in a single one.
 */
#include "features/security/ui/device_integrity_gate.h"

#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "features/security/security_providers.h"
#include "session/settings_providers.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

DeviceIntegrityGate::DeviceIntegrityGate(ProviderScope& scope, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _child(child)
{
    setObjectName(QStringLiteral("deviceIntegrityGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_child)
        layout->addWidget(_child);
    scope.watch(this, effectiveSecuritySettingsProvider, &DeviceIntegrityGate::_onSettings);
}

void DeviceIntegrityGate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_firstFrameDone)
        return;
    // The first frame is drawn in the event-loop turn after the gate is shown.
    QTimer::singleShot(0, this, [this] {
        _firstFrameDone = true;
        _evaluateWhenShown();
    });
}

void DeviceIntegrityGate::_onSettings(const SecuritySettings&)
{
    _pending = true;
    if (_firstFrameDone)
        _evaluateWhenShown();
}

void DeviceIntegrityGate::_evaluateWhenShown()
{
    // Takes the request as it tests it: if the gate was shown twice before the first timer ran,
    // the second timer finds false and does nothing.
    if (!std::exchange(_pending, false))
        return;
    const SecuritySettings settings = _scope.read(effectiveSecuritySettingsProvider);
    // With both checks off the request is dropped and the earlier result stays.
    if (!settings.enableRootDetection && !settings.enableScreenOverlayDetection)
        return;
    ++_evaluations;
    spawn(_evaluate(settings.enableScreenOverlayDetection, settings.enableRootDetection));
}

QCoro::Task<> DeviceIntegrityGate::_evaluate(bool checkScreenOverlay, bool checkRoot)
{
    // The gate may be destroyed during the wait; the service is held here until the answer comes.
    const QPointer<DeviceIntegrityGate> self(this);
    const std::shared_ptr<DeviceIntegrityService> service = _scope.read(deviceIntegrityServiceProvider);
    const DeviceIntegrityResult found = co_await service->evaluate(checkScreenOverlay, checkRoot);
    if (self)
        self->_result = found;
}

} // namespace quorvel
