/*
 * Stacks an opaque lock screen over the child and decides from one flag, _locked, when it shows.
 * The flag is set at construction for a restored session or when the application pauses, and a
 * verified prompt clears it. _update shows the cover only if the flag is set and both settings
 * permit it, so whatever changes the flag calls _update next, except the constructor, which does
 * so at its end. Start, resume and the Unlock button all lead to _authenticate, which lets one
 * prompt run at a time.
 */
#include "features/auth/ui/biometric_gate.h"

#include "core/l10n/l10n.h"
#include "core/pip/pip_controller.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/app_assets.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "session/settings_providers.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kIconHeight = 84;
constexpr int kFallbackIconSize = 72;

QWidget* appIcon(QWidget* parent)
{
    // The image is scaled in device pixels and then tagged with the ratio, which keeps it sharp at
    // a constant logical height: at ratio 1.5 it becomes 126 pixels high and still takes up 84 in
    // the layout. An image that can't be loaded gives the lock icon instead.
    const QPixmap image(AppAssets::path(u"assets/images/quorvel-icon.png"_s));
    if (image.isNull())
        return new AppIconView(
            AppIcon::lock, kFallbackIconSize, [] { return KitPalette::current().primary; }, parent);
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap scaled = image.scaledToHeight(qRound(kIconHeight * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    auto* label = new QLabel(parent);
    label->setPixmap(scaled);
    return label;
}

} // namespace

BiometricGate::BiometricGate(ProviderScope& scope, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    setObjectName(u"biometricGate"_s);
    auto* layers = new QStackedLayout(this);
    // StackAll keeps both layers visible at once, so the child stays shown beneath and hiding the
    // lock screen is enough to reveal it.
    layers->setStackingMode(QStackedLayout::StackAll);
    layers->setContentsMargins(0, 0, 0, 0);

    _lockScreen = new QWidget(this);
    _lockScreen->setObjectName(u"lockScreen"_s);
    // A plain child widget paints no background of its own; without this the covered content would
    // show through.
    _lockScreen->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(_lockScreen);
    column->setContentsMargins(Space::section, Space::section, Space::section, Space::section);
    column->setSpacing(Space::xl);
    column->addStretch(1);
    column->addWidget(appIcon(_lockScreen), 0, Qt::AlignHCenter);
    auto* title = new KitText(
        L10n::t(u"Quorvel is locked"_s), TextStyle::headlineLargeBold,
        [] { return KitPalette::current().title; }, _lockScreen);
    title->setHeading(true);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* hint = new KitText(
        L10n::t(u"Unlock with your fingerprint or face to continue."_s), TextStyle::body,
        [] { return KitPalette::current().muted; }, _lockScreen);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    QPushButton* unlock = KitButton::filled(L10n::t(u"Unlock"_s), _lockScreen, AppIcon::fingerprint);
    unlock->setObjectName(u"unlockButton"_s);
    connect(unlock, &QPushButton::clicked, this, &BiometricGate::_unlock);
    column->addWidget(unlock, 0, Qt::AlignHCenter);
    column->addStretch(1);
    QPushButton* signOut = KitButton::text(L10n::t(u"Sign out instead"_s), _lockScreen);
    signOut->setObjectName(u"signOutInsteadButton"_s);
    connect(signOut, &QPushButton::clicked, this, &BiometricGate::_signOutInstead);
    column->addWidget(signOut, 0, Qt::AlignHCenter);

    layers->addWidget(_lockScreen);
    layers->addWidget(child);
    layers->setCurrentWidget(_lockScreen);

    // Locking at start: only a session read back from storage, never one opened in this run.
    const AsyncValue<AuthState> session = scope.read(authControllerProvider);
    // The session is read once, not watched. If the lock is not allowed at this moment, _locked
    // stays false, and turning the switch on later covers nothing until the next pause.
    const AuthState* state = session.valueOrNull();
    if (state && state->restored && _lockAllowed()) {
        _locked = true;
        // After the first frame, so the lock screen is what the prompt opens over.
        QTimer::singleShot(0, this, [this] { spawn(_authenticate()); });
    }
    scope.watch(this, orgAllowsBiometricProvider, [this](bool) { _update(); });
    scope.watch(this, biometricEnabledProvider, [this](bool) { _update(); });
    _lifecycle = scope.container().listen(appLifecycleProvider,
                                          [this](AppLifecycleState state) { _onLifecycle(state); });
    // The lock screen was made the current layer above, so an unlocked start has to hide it here.
    _update();
}

// Defined here because the header only forward-declares ProviderSubscription, which the unique_ptr
// member needs complete to delete it.
BiometricGate::~BiometricGate() = default;

bool BiometricGate::lockScreenShown() const
{
    // isHidden looks at this widget's own state; isVisible would also be false while a parent
    // window is not shown yet.
    return !_lockScreen->isHidden();
}

bool BiometricGate::_lockAllowed() const
{
    return _scope.read(orgAllowsBiometricProvider) && _scope.read(biometricEnabledProvider);
}

void BiometricGate::_update()
{
    // The locked state outlives the switches: turned back on before an unlock, the lock returns.
    const bool cover = _locked && _lockAllowed();
    _lockScreen->setVisible(cover);
    if (cover)
        _lockScreen->raise();
}

void BiometricGate::_onLifecycle(AppLifecycleState state)
{
    // A live meeting with picture-in-picture is never locked or interrupted by the prompt.
    if (!_lockAllowed() || PipController::instance().active())
        return;
    if (state == AppLifecycleState::paused) {
        // A pause during a running prompt doesn't lock again, so a prompt that itself sends the
        // application to the background can't undo its own success.
        if (_authenticating || _locked)
            return;
        _locked = true;
        _update();
    } else if (state == AppLifecycleState::resumed && _locked) {
        spawn(_authenticate());
    }
}

void BiometricGate::_unlock()
{
    spawn(_authenticate());
}

QCoro::Task<> BiometricGate::_authenticate()
{
    if (_authenticating)
        co_return;
    _authenticating = true;
    const QPointer<BiometricGate> self(this);
    // The local shared_ptr keeps the service alive across the wait, even if the gate is destroyed
    // meanwhile.
    const std::shared_ptr<BiometricService> biometrics = _scope.read(biometricServiceProvider);
    const QString reason = QString::fromLatin1(kUnlockReason);
    bool verified = false;
    try {
        // An exception leaves verified false, so an error counts as a refused prompt: the lock
        // stays and the button can start another.
        verified = co_await biometrics->authenticate(reason);
    } catch (...) {
    }
    // The gate may have been destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    _authenticating = false;
    if (verified) {
        _locked = false;
        _update();
    }
}

void BiometricGate::_signOutInstead()
{
    _locked = false;
    _update();
    spawn(_scope.read(authControllerProvider.notifier).signOut());
}

} // namespace quorvel
