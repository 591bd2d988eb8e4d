/*
 * Shows three biometric switches as rows and keeps them in step with the stored preferences.
 * Watches and the device probe write into _facts, and _show redraws the rows from it. A click does
 * not change _facts itself: it starts a coroutine that marks the row busy, asks the user to
 * confirm or to enter a password, and writes the preference through its notifier. The changed
 * value then comes back through the watch. Each coroutine holds a QPointer to the card, because
 * the card may be destroyed while one is suspended.
 */
#include "features/auth/ui/app_lock_card.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "session/settings_providers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The device's prompt texts: not looked up.
constexpr const char* kVerifyFailed = "Couldn't verify your biometrics.";

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(Size::divider);
    // HexArgb keeps the colour's alpha in the style sheet; the default name format would drop it.
    line->setStyleSheet(u"background: %1;"_s.arg(
        KitPalette::tint(KitPalette::current().outline, 0.35).name(QColor::HexArgb)));
    return line;
}

} // namespace

AppLockCard::AppLockCard(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"appLockCard"_s);
    setProperty(AppThemeData::kRole, u"card"_s);
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xl, Space::md, Space::xl, Space::md);
    column->setSpacing(0);
    _lock = _row(u"appLock"_s, AppIcon::lock, u"App lock"_s, &AppLockCard::_flipLock);
    column->addWidget(divider(this));
    _login =
        _row(u"biometricLogin"_s, AppIcon::fingerprint, u"Biometric sign-in"_s, &AppLockCard::_flipLogin);
    column->addWidget(divider(this));
    _sign = _row(u"biometricSign"_s, AppIcon::shieldCheck, u"Require biometrics to sign"_s,
                 &AppLockCard::_flipSign);

    // The rows are built before these watches because every callback that calls _show touches all
    // three of them.
    scope.watch(this, biometricEnabledProvider, [this](bool on) {
        _facts.lockOn = on;
        _show();
    });
    scope.watch(this, biometricLoginEnabledProvider, [this](bool on) {
        _facts.loginOn = on;
        _show();
    });
    scope.watch(this, biometricSignRequiredProvider, [this](bool on) {
        _facts.signOn = on;
        _show();
    });
    // The organisation's setting hides the whole card and leaves the stored switches as they are.
    scope.watch(this, orgAllowsBiometricProvider, [this](bool allowed) { setVisible(allowed); });
    spawn(_probe());
}

// Builds one row and appends it to the card's column, so the constructor must have set the layout
// first. `name` is the stem of the object names: "appLock" gives appLockRow, appLockStatus and
// appLockSwitch. The returned Row points at widgets that the card owns through Qt's parent chain.
AppLockCard::Row AppLockCard::_row(const QString& name, AppIcon::Glyph glyph, const QString& title,
                                   void (AppLockCard::*flip)(bool))
{
    auto* line = new QWidget(this);
    line->setObjectName(name + u"Row"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, Space::mdPlus, 0, Space::mdPlus);
    row->setSpacing(Space::lg);
    row->addWidget(new AppIconView(
        glyph, IconSize::toolbar, [] { return KitPalette::current().primary; }, line));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* heading = new KitText(
        L10n::t(title), TextStyle::bodyLargeSemibold, [] { return KitPalette::current().title; }, line);
    texts->addWidget(heading);
    Row made;
    made.status = new KitText(
        {}, TextStyle::label, [] { return KitPalette::current().muted; }, line);
    made.status->setObjectName(name + u"Status"_s);
    texts->addWidget(made.status);
    row->addLayout(texts, 1);
    made.spinner = new ProgressSpinner(20, line);
    made.spinner->hide();
    row->addWidget(made.spinner);
    made.toggle = new QCheckBox(line);
    made.toggle->setObjectName(name + u"Switch"_s);
    made.toggle->setAccessibleName(L10n::t(title));
    // The clicked signal comes from the user's action, not from setChecked, so _show can set the
    // toggle without starting another flip.
    connect(made.toggle, &QCheckBox::clicked, this, flip);
    row->addWidget(made.toggle);
    layout()->addWidget(line);
    return made;
}

// Redraws every row from _facts and its busy flag. Since setChecked takes the stored value, this
// also puts back a toggle that the user clicked but whose change was cancelled or failed.
void AppLockCard::_show()
{
    const AppLockStatusLines lines = appLockStatusLines(_facts);
    const auto show = [this](Row& row, const QString& status, bool on) {
        row.status->setText(status);
        row.toggle->setChecked(on);
        // A toggle responds only once the probe has ended and found a usable prompt; with the base
        // BiometricService it stays disabled.
        row.toggle->setEnabled(!_facts.probing && _facts.supported);
        // The spinner takes the toggle's place while busy, which also keeps a second click from
        // starting the same change twice.
        row.toggle->setVisible(!row.busy);
        row.spinner->setVisible(row.busy);
    };
    show(_lock, lines.lock, _facts.lockOn);
    show(_login, lines.login, _facts.loginOn);
    show(_sign, lines.sign, _facts.signOn);
}

void AppLockCard::_setBusy(Row& row, bool busy)
{
    row.busy = busy;
    _show();
}

QCoro::Task<> AppLockCard::_probe()
{
    const QPointer<AppLockCard> self(this);
    // The shared pointer keeps the service alive across the awaits, even if the card goes away
    // meanwhile.
    const std::shared_ptr<BiometricService> biometrics = _scope.read(biometricServiceProvider);
    const bool supported = co_await biometrics->isSupported();
    QList<BiometricKind> kinds;
    // An unsupported device is not asked for its kinds, so the list and the label made from it
    // stay empty.
    if (supported)
        kinds = co_await biometrics->availableMethods();
    if (!self)
        co_return;
    _facts.supported = supported;
    _facts.label = biometricMethodsLabel(kinds);
    _facts.probing = false;
    _show();
}

void AppLockCard::_flipLock(bool on)
{
    const QString reason = on ? u"Confirm to turn on app lock"_s : u"Confirm to turn off app lock"_s;
    spawn(_toggleConfirmed(&_lock, reason, on, true));
}

void AppLockCard::_flipSign(bool on)
{
    const QString reason = on ? u"Confirm to require biometrics to sign"_s : u"Confirm to turn this off"_s;
    spawn(_toggleConfirmed(&_sign, reason, on, false));
}

void AppLockCard::_flipLogin(bool on)
{
    spawn(_toggleLogin(on));
}

// Changes the lock or the signing switch after the user passes the prompt, for turning off as well
// as on. `lockSwitch` picks the preference. `row` points to a member of the card, so it may be
// used only while `self` is set.
QCoro::Task<> AppLockCard::_toggleConfirmed(Row* row, QString reason, bool on, bool lockSwitch)
{
    const QPointer<AppLockCard> self(this);
    _setBusy(*row, true);
    const std::shared_ptr<BiometricService> biometrics = _scope.read(biometricServiceProvider);
    const bool verified = co_await biometrics->authenticate(reason);
    if (!self)
        co_return;
    try {
        if (!verified) {
            _toast(QString::fromLatin1(kVerifyFailed));
        } else if (lockSwitch) {
            co_await _scope.read(biometricEnabledProvider.notifier).set(on);
        } else {
            co_await _scope.read(biometricSignRequiredProvider.notifier).set(on);
        }
    } catch (...) {
        // After a failed prompt or write the preference was not published, so clearing the busy
        // mark below returns the toggle to its old position.
        reportSilently(std::current_exception());
    }
    if (self)
        _setBusy(*row, false);
}

// Turning on stores the user name and a password entered now, then sets the preference; turning
// off clears the stored credentials first. In both directions an exception from the credential
// store skips the preference write, so the switch keeps its previous value.
QCoro::Task<> AppLockCard::_toggleLogin(bool on)
{
    const QPointer<AppLockCard> self(this);
    _setBusy(_login, true);
    try {
        const std::shared_ptr<SecureStore> store = _scope.read(secureStoreProvider);
        if (on) {
            const AsyncValue<AuthState> session = _scope.read(authControllerProvider);
            const AuthState* state = session.valueOrNull();
            QString userName;
            if (state && state->user)
                userName = state->user->userName.isEmpty() ? state->user->email : state->user->userName;
            if (userName.isEmpty()) {
                _toast(L10n::t(u"Could not determine your username."_s));
            } else {
                PromptTextOptions options;
                options.label = L10n::t(u"Password"_s);
                options.obscureText = true;
                options.okLabel = L10n::t(u"Enable"_s);
                const QString title = L10n::t(u"Confirm your password"_s);
                const std::optional<QString> password = co_await promptText(this, title, options);
                // A cancelled prompt or an empty password writes nothing, and the row goes back to
                // off.
                if (self && password && !password->isEmpty()) {
                    co_await store->writeBiometricCredentials(userName, *password);
                    // The card may have gone during the write, and _scope is reached through it,
                    // so `self` is tested again.
                    if (self) {
                        co_await _scope.read(biometricLoginEnabledProvider.notifier).set(true);
                        _toast(L10n::t(u"Biometric sign-in enabled."_s));
                    }
                }
            }
        } else {
            co_await store->clearBiometricCredentials();
            if (self) {
                co_await _scope.read(biometricLoginEnabledProvider.notifier).set(false);
                _toast(L10n::t(u"Biometric sign-in turned off."_s));
            }
        }
    } catch (...) {
        reportSilently(std::current_exception());
    }
    if (self) {
        _setBusy(_login, false);
    }
}

void AppLockCard::_toast(const QString& text)
{
    // isVisible is also false when a parent is hidden, so a result that arrives after the user has
    // left the page shows no message.
    if (isVisible())
        rootScaffoldMessengerKey.showMessage(text);
}

} // namespace quorvel
