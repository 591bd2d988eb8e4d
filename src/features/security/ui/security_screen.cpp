/*
 * Shows three cards, for two-step verification, signed-in devices and trusted devices, and runs
 * the actions on them. The watched providers store their latest values in members and call
 * _render, which rebuilds all the cards from those members. Clicks spawn coroutines: actions that
 * need a question go through _confirmedRun to _run, which holds _busy, makes the request, shows a
 * message and reloads the cards. _issueCodes takes its own path because its answer has to be
 * displayed. A coroutine that has waited tests a QPointer before it touches the page again.
 */
#include "features/security/ui/security_screen.h"

#include "core/device/device_identity.h"
#include "core/device/device_identity_provider.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "features/security/security_providers.h"
#include "features/security/ui/backup_codes_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QMargins kSecurityPadding{Space::xl, Space::xl, Space::xl, Space::xxxl};
constexpr QRgb kAmber = 0xFFB26A00;

QColor greenColor()
{
    const QColor green = QColor::fromRgba(KitPalette::kGreen);
    // lighter(175) multiplies the brightness by 1.75, so a value of 100 becomes 175. The function
    // is passed as a tone and not as a finished colour, so the theme is looked up at each call.
    return AppTheme::isDark() ? green.lighter(175) : green;
}

// A card whose content is a column inside the card padding.
QWidget* paddedCard(const QString& objectName, QWidget* parent)
{
    auto* box = new KitCard(objectName, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(Space::mdPlus);
    return box;
}

// While a card's value loads: a card with a centred progress ring.
QWidget* cardShim(const QString& objectName, QWidget* parent)
{
    QWidget* box = paddedCard(objectName, parent);
    box->layout()->addWidget(new ProgressSpinner(28, box));
    // paddedCard puts a QVBoxLayout on the box; this cast and the same casts in the card builders
    // rely on that.
    static_cast<QVBoxLayout*>(box->layout())->setAlignment(Qt::AlignHCenter);
    return box;
}

// When a card's value failed: one grey line.
QWidget* cardError(const QString& objectName, const QString& message, QWidget* parent)
{
    QWidget* box = paddedCard(objectName, parent);
    KitText* line = new KitText(message, TextStyle::body, KitPalette::currentMuted, box);
    line->setObjectName(u"securityCardError"_s);
    box->layout()->addWidget(line);
    return box;
}

// The widgets belong to parent, but the row itself has no owner yet: the caller must add it to a
// layout. The title takes the free width, so anything added later, such as the button in
// _devicesCard, sits at the far end.
QHBoxLayout* header(AppIcon::Glyph glyph, std::function<QColor()> tone, const QString& title, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::mdPlus);
    row->addWidget(new AppIconView(glyph, IconSize::toolbar, std::move(tone), parent));
    KitText* heading = new KitText(title, TextStyle::subtitleBold, KitPalette::currentTitle, parent);
    heading->setHeading(true);
    row->addWidget(heading, 1);
    return row;
}

AppIcon::Glyph glyphOf(DevicePlatformIcon icon)
{
    switch (icon) {
    case DevicePlatformIcon::android:
    case DevicePlatformIcon::phone:
        return AppIcon::phone;
    case DevicePlatformIcon::windowsLaptop:
    case DevicePlatformIcon::macLaptop:
        return AppIcon::laptop;
    case DevicePlatformIcon::web:
        return AppIcon::globe;
    default:
        return AppIcon::devices;
    }
}

QString joined(const QStringList& parts)
{
    // Empty parts are dropped before joining, so no separator stands alone: "Windows", an empty
    // text and "active" give "Windows · active". Callers can therefore pass an empty string for a
    // detail they don't have.
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return ComposedText::join(kept, u" · "_s);
}

// The page's question before an action: "Cancel" and the confirming button, red in the danger style.
// Built outside the coroutine that asks it: g++ 12 mishandles braced lists inside coroutines.
ChoiceDialog* confirmDialog(const QString& title, const QString& body, const QString& confirmLabel,
                            bool danger, QWidget* parent)
{
    // Cancel carries false and the confirming button true, and _confirm passes that answer on as a
    // bool. The danger flag changes only the look of the second button.
    const QList<ChoiceDialog::Button> buttons{
        {.label = L10n::t(u"Cancel"_s),
         .answer = false,
         .look = ChoiceDialog::Look::text,
         .objectName = u"securityConfirmCancel"_s},
        {.label = confirmLabel,
         .answer = true,
         .look = danger ? ChoiceDialog::Look::destructive : ChoiceDialog::Look::filled,
         .objectName = u"securityConfirmOk"_s},
    };
    auto* dialog = new ChoiceDialog(title, body, buttons, parent);
    dialog->setObjectName(u"securityConfirm"_s);
    return dialog;
}

// Loads the three cards again.
void refreshCards(ProviderScope& scope)
{
    // The screen watches these same providers, so the new values come back through its watchers
    // and _render.
    scope.invalidate(twoFaProvider);
    scope.invalidate(trustedDevicesProvider);
    scope.invalidate(myDevicesProvider);
}

// Signs a device out; this device's session ends only once the server agreed, so a failed request
// leaves it signed in.
QCoro::Task<> signOutDevice(std::shared_ptr<SecurityRepository> repository, AuthController* auth, QString id,
                            bool current)
{
    // If the server refuses, this throws: the local sign-out below is skipped and _run shows the
    // error.
    co_await repository->signOutMyDevice(id);
    if (current)
        co_await auth->signOut();
}

// Erases a device. The server then asks this device to wipe itself; the check-in carries that out at
// once instead of at the next periodic one.
QCoro::Task<> eraseDevice(std::shared_ptr<SecurityRepository> repository,
                          std::shared_ptr<DeviceSecurity> security, QString id, bool current)
{
    // A throw here skips the check-in, so a refused erase triggers nothing on this device.
    co_await repository->eraseMyDevice(id);
    if (current)
        co_await security->checkin();
}

QPushButton* redTextButton(const QString& label, QWidget* parent)
{
    QPushButton* button = KitButton::text(label, parent);
    // name() writes the colour as #rrggbb, which style sheets accept. It is fixed when the button
    // is built.
    button->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(QColor::fromRgba(KitPalette::kRed).name()));
    return button;
}

} // namespace

DevicePlatformIcon devicePlatformIcon(const QString& platform)
{
    // The search is for parts of the lower-cased text, and the first match wins, so the order
    // counts: "Android WebView" holds both "android" and "web" and gives android. "iPadOS" does
    // not contain "ios", which is why "ipad" has its own test. An empty or unknown platform falls
    // through to generic.
    const QString p = platform.toLower();
    if (p.contains(u"android"_s))
        return DevicePlatformIcon::android;
    if (p.contains(u"ios"_s) || p.contains(u"iphone"_s) || p.contains(u"ipad"_s))
        return DevicePlatformIcon::phone;
    if (p.contains(u"windows"_s))
        return DevicePlatformIcon::windowsLaptop;
    if (p.contains(u"mac"_s))
        return DevicePlatformIcon::macLaptop;
    if (p.contains(u"web"_s))
        return DevicePlatformIcon::web;
    return DevicePlatformIcon::generic;
}

SecurityScreen::SecurityScreen(ProviderScope& scope, QWidget* parent)
    : PageScaffold(L10n::t(u"Security"_s), new KitScrollArea, {}, parent)
    , _scope(scope)
{
    setObjectName(u"securityScreen"_s);
    auto* content = new CenteredColumn(kMaxWidth, kSecurityPadding);
    static_cast<KitScrollArea*>(body())->setContent(content);
    _cards = content->column();
    _cards->setSpacing(Space::xl);

    // The value is stored as well as drawn, because _render rebuilds all three cards whichever
    // provider has reported. _cards must be set before the watches, since _render works on it.
    scope.watch(this, twoFaProvider, [this](const AsyncValue<TwoFaSettings>& v) {
        _twoFa = v;
        _render();
    });
    scope.watch(this, myDevicesProvider, [this](const AsyncValue<QList<MyDevice>>& v) {
        _myDevices = v;
        _render();
    });
    scope.watch(this, trustedDevicesProvider, [this](const AsyncValue<QList<TrustedDevice>>& v) {
        _trusted = v;
        _render();
    });
    // Runs beside the loading of the cards. Rows drawn before the fingerprint arrives carry no
    // "This device" tag; _readFingerprint renders once more to add it.
    spawn(_readFingerprint());
}

bool SecurityScreen::_isThisDevice(const MyDevice& device) const
{
    // Until the fingerprint is known the tail is empty, and an empty tail must match nothing;
    // otherwise a device whose own fingerprintTail is empty would be taken for this one. Upper and
    // lower case count as equal.
    return !_thisDeviceTail.isEmpty() &&
           _thisDeviceTail.compare(device.fingerprintTail, Qt::CaseInsensitive) == 0;
}

QCoro::Task<> SecurityScreen::_readFingerprint()
{
    const QPointer<SecurityScreen> self(this);
    const std::shared_ptr<DeviceIdentity> identity = _scope.read(deviceIdentityProvider);
    QString fingerprint;
    try {
        fingerprint = co_await identity->fingerprint();
    } catch (...) {
        // Without it no row is marked as this device.
        co_return;
    }
    if (!self || fingerprint.isEmpty())
        co_return;
    // Only the end of the fingerprint is kept, to be compared with the tail in each device entry.
    // The comparison is for equality, so both tails need the same length.
    _thisDeviceTail = fingerprint.right(kFingerprintTail);
    _render();
}

void SecurityScreen::_render()
{
    QWidget* host = _cards->parentWidget();
    // takeAt hands the layout item over, so it is deleted here along with the stretch, which has
    // no widget. The widgets are hidden at once but deleted later: a click on one of their buttons
    // can lead here through _setBusy, and deleting the button inside its own signal would crash.
    while (QLayoutItem* item = _cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto place = [&](const auto& value, const QString& name, const QString& failure, auto build) {
        QWidget* shown = nullptr;
        // An error wins even when a value is present, and with neither the card is still loading.
        // The error and loading cards get the name that the finished card gives itself, so a card
        // is found under one name in all its states.
        if (value.hasValue() && !value.error())
            shown = build(value.value());
        else if (value.error())
            shown = cardError(name, L10n::t(failure), host);
        else
            shown = cardShim(name, host);
        _cards->addWidget(shown);
    };
    place(_twoFa, u"twoFaCard"_s, u"Could not load two-step settings."_s,
          [this](const TwoFaSettings& s) { return _twoFaCard(s); });
    place(_myDevices, u"myDevicesCard"_s, u"Could not load your devices."_s,
          [this](const QList<MyDevice>& d) { return _myDevicesCard(d); });
    place(_trusted, u"trustedDevicesCard"_s, u"Could not load devices."_s,
          [this](const QList<TrustedDevice>& d) { return _devicesCard(d); });
    _cards->addStretch(1);
}

void SecurityScreen::_setBusy(bool busy)
{
    // Buttons read _busy only when they are built, so a change has to render again to enable or
    // disable them. An unchanged value skips that rebuild.
    if (_busy == busy)
        return;
    _busy = busy;
    _render();
}

// --- two-step verification --------------------------------------------------------------------------

QWidget* SecurityScreen::_twoFaCard(const TwoFaSettings& s)
{
    QWidget* box = paddedCard(u"twoFaCard"_s, _cards->parentWidget());
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    const bool on = s.twoFactorEnabled;
    // Naming std::function here gives both arms of the choice one type, to which the lambda
    // converts.
    column->addLayout(header(
        on ? AppIcon::shieldCheck : AppIcon::shieldQuestion,
        on ? std::function<QColor()>(greenColor) : [] { return QColor::fromRgba(kAmber); },
        L10n::t(u"Two-step verification"_s), box));
    KitText* status = new KitText(
        on ? L10n::t(
                 u"On. Sign-ins from a new device need approval from a trusted device or an email code."_s)
           : L10n::t(u"Off. Anyone with your password can sign in from any device."_s),
        TextStyle::body, KitPalette::currentMuted, box);
    status->setObjectName(u"twoFaStatus"_s);
    column->addWidget(status);
    // While verification is off the card ends with the enable button; the fallback box, the code
    // count and the other two buttons exist only when it is on.
    if (!on) {
        QPushButton* enable =
            KitButton::filled(L10n::t(u"Enable two-step verification"_s), box, AppIcon::shieldCheck);
        enable->setObjectName(u"twoFaEnable"_s);
        enable->setEnabled(!_busy);
        connect(enable, &QPushButton::clicked, this, [this] { spawn(_enable()); });
        column->addWidget(enable, 0, Qt::AlignLeading);
        return box;
    }
    auto* fallback = new QCheckBox(L10n::t(u"Allow an email code as a fallback"_s), box);
    fallback->setObjectName(u"twoFaEmailFallback"_s);
    fallback->setChecked(s.fallbackEmailEnabled);
    fallback->setEnabled(!_busy);
    // Connected after setChecked on purpose: toggled fires for changes made in code too, so
    // connecting earlier would send a request whenever a card with the fallback on is drawn.
    connect(fallback, &QCheckBox::toggled, this, [this](bool checked) { spawn(_setFallbackEmail(checked)); });
    column->addWidget(fallback);
    // With 7 codes left of 10 this reads "Backup codes: 7 of 10 remaining".
    KitText* codes =
        new KitText(L10n::f(u"Backup codes: {0} of {1} remaining"_s,
                            {QString::number(s.backupCodesRemaining), QString::number(s.backupCodesTotal)}),
                    TextStyle::body, KitPalette::currentTitle, box);
    codes->setObjectName(u"twoFaBackupCodes"_s);
    column->addWidget(codes);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::mdPlus);
    QPushButton* regenerate = KitButton::outlined(L10n::t(u"New backup codes"_s), box);
    regenerate->setObjectName(u"twoFaNewCodes"_s);
    regenerate->setIcon(AppIcon::icon(AppIcon::lock, [] { return KitPalette::current().primary; }));
    regenerate->setEnabled(!_busy);
    connect(regenerate, &QPushButton::clicked, this, [this] { spawn(_regenerate()); });
    buttons->addWidget(regenerate);
    QPushButton* disable = KitButton::outlined(L10n::t(u"Disable"_s), box);
    disable->setObjectName(u"twoFaDisable"_s);
    disable->setIcon(AppIcon::icon(AppIcon::shieldBlocked, QColor::fromRgba(KitPalette::kRed)));
    disable->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(QColor::fromRgba(KitPalette::kRed).name()));
    disable->setEnabled(!_busy);
    connect(disable, &QPushButton::clicked, this, [this] { spawn(_disable()); });
    buttons->addWidget(disable);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return box;
}

QCoro::Task<> SecurityScreen::_enable()
{
    // Turning verification on asks no question first, unlike new codes and turning it off.
    return _issueCodes(true);
}

QCoro::Task<> SecurityScreen::_regenerate()
{
    const QPointer<SecurityScreen> self(this);
    const QString title = L10n::t(u"Generate new backup codes?"_s);
    const QString body = L10n::t(u"Any previously-issued codes will stop working."_s);
    const QString confirmLabel = L10n::t(u"Generate"_s);
    const bool confirmed = co_await _confirm(title, body, confirmLabel, false);
    // The page can disappear while the question is open, so a yes alone is not enough to go on.
    if (!confirmed || !self)
        co_return;
    co_await _issueCodes(false);
}

QCoro::Task<> SecurityScreen::_issueCodes(bool enabling)
{
    // _busy is not held while _regenerate asks its question, so another action may have started by
    // now; this one is then dropped without a message.
    if (_busy)
        co_return;
    const QPointer<SecurityScreen> self(this);
    _setBusy(true);
    const std::shared_ptr<SecurityRepository> repository = _scope.read(securityRepositoryProvider);
    // Unset means the request failed, while an empty list is a success without codes, which the
    // dialog shows as such.
    std::optional<QStringList> codes;
    QString failure;
    try {
        if (enabling)
            codes = co_await repository->enableTwoFa();
        else
            codes = co_await repository->regenerateBackupCodes();
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // Three outcomes: codes and a living page open the dialog, a failure shows its message even
    // when the page is gone, and codes without a page show nothing. _busy stays set while the
    // dialog is open, so the card's buttons remain disabled until it closes.
    if (codes && self) {
        const QStringList shown = *codes;
        co_await showBackupCodes(this, shown, enabling);
    } else if (!codes) {
        rootScaffoldMessengerKey.showMessage(failure);
    }
    // A page that went meanwhile may have taken its scope with it; nobody shows the card then.
    if (!self)
        co_return;
    _setBusy(false);
    // Reloaded after a failure too, so the card shows what the server holds now. The device lists
    // are left as they are.
    _scope.invalidate(twoFaProvider);
}

QCoro::Task<> SecurityScreen::_disable()
{
    // Read before the question and captured by value. The action lives in the frames of
    // _confirmedRun and _run, so the repository stays alive until the request is over, even if the
    // page goes meanwhile.
    const std::shared_ptr<SecurityRepository> repository = _scope.read(securityRepositoryProvider);
    return _confirmedRun(
        L10n::t(u"Turn off two-step verification?"_s),
        L10n::t(u"Anyone with your password will be able to sign in from any device."_s),
        L10n::t(u"Disable"_s), true, [repository] { return repository->disableTwoFa(); },
        L10n::t(u"Two-step verification turned off"_s));
}

QCoro::Task<> SecurityScreen::_setFallbackEmail(bool enabled)
{
    const std::shared_ptr<SecurityRepository> repository = _scope.read(securityRepositoryProvider);
    // No question is asked for this switch. The render that _run starts puts the box back to the
    // stored value, so the new state shows only once the reloaded settings confirm it, and a
    // refused change leaves no wrong tick behind.
    return _run([repository, enabled] { return repository->setFallbackEmail(enabled); },
                L10n::t(u"Email fallback updated"_s));
}

// --- signed-in devices ------------------------------------------------------------------------------

QWidget* SecurityScreen::_myDevicesCard(const QList<MyDevice>& devices)
{
    QWidget* box = paddedCard(u"myDevicesCard"_s, _cards->parentWidget());
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    column->addLayout(header(
        AppIcon::devices, [] { return KitPalette::current().primary; }, L10n::t(u"Signed-in devices"_s),
        box));
    column->addWidget(new KitText(
        L10n::t(u"If you lose a device, sign it out to end its session — or erase it to also wipe "
                "its offline copies."_s),
        TextStyle::label, KitPalette::currentMuted, box));
    // An empty list is a valid answer and gets its own line; a failed load is drawn by _render as
    // an error card instead.
    if (devices.isEmpty()) {
        KitText* none =
            new KitText(L10n::t(u"No devices yet."_s), TextStyle::body, KitPalette::currentMuted, box);
        none->setObjectName(u"myDevicesEmpty"_s);
        column->addWidget(none);
    }
    for (const MyDevice& device : devices)
        column->addWidget(_myDeviceRow(device, box));
    return box;
}

QWidget* SecurityScreen::_myDeviceRow(const MyDevice& device, QWidget* parent)
{
    // Decides more than the tag: it also travels with the menu actions, where it makes a sign-out
    // end the local session and an erase start the check-in.
    const bool current = _isThisDevice(device);
    auto* row = new QWidget(parent);
    row->setObjectName(u"myDeviceRow"_s);
    row->setProperty("deviceId", device.id);
    row->setProperty("thisDevice", current);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, Space::md, 0, Space::md);
    layout->setSpacing(Space::lg);
    layout->addWidget(new AppIconView(
        glyphOf(devicePlatformIcon(device.platform)), IconSize::large,
        [] { return KitPalette::current().primary; }, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(Space::md);
    KitText* name =
        new KitText(device.deviceName.isEmpty() ? L10n::t(u"Unknown device"_s) : device.deviceName,
                    TextStyle::bodyLargeSemibold, KitPalette::currentTitle, row);
    name->setMaxLines(1);
    nameLine->addWidget(name, 1);
    if (current) {
        auto* tag = new QLabel(L10n::t(u"This device"_s), row);
        tag->setObjectName(u"thisDeviceTag"_s);
        // HexArgb keeps the alpha of the tinted background, which a plain name() would drop. The
        // six texts fill %1 to %6 in order.
        tag->setStyleSheet(
            u"QLabel { color: %1; background: %2; border-radius: %3px; padding: %4px %5px; font-size: %6px;"
            " font-weight: 600; }"_s.arg(
                KitPalette::current().primary.name(),
                KitPalette::tint(KitPalette::current().primary, 0.12).name(QColor::HexArgb),
                QString::number(Radius::md), QString::number(Space::xxs), QString::number(Space::md),
                QString::number(FontSize::overline)));
        nameLine->addWidget(tag);
    }
    texts->addLayout(nameLine);
    // A missing last-seen time becomes an empty string, which joined leaves out together with its
    // separator.
    KitText* details =
        new KitText(joined({device.platform,
                            device.lastSeenUtc.isValid()
                                ? ComposedText::date(device.lastSeenUtc, u"d MMM yyyy • h:mm AP"_s)
                                : QString(),
                            device.status}),
                    TextStyle::label, KitPalette::currentMuted, row);
    details->setObjectName(u"myDeviceDetails"_s);
    texts->addWidget(details);
    layout->addLayout(texts, 1);

    auto* more = new QToolButton(row);
    more->setObjectName(u"myDeviceMenu"_s);
    more->setAccessibleName(L10n::t(u"More"_s));
    more->setIcon(AppIcon::icon(AppIcon::moreVert, [] { return KitPalette::current().muted; }));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setEnabled(!_busy);
    // setMenu does not take ownership, so the button is made the menu's parent; the menu then goes
    // with its row at the next render.
    auto* menu = new QMenu(more);
    QAction* signOut = menu->addAction(
        AppIcon::icon(AppIcon::logout, [] { return KitPalette::current().title; }), L10n::t(u"Sign out"_s));
    signOut->setObjectName(u"signout"_s);
    QAction* erase = menu->addAction(
        AppIcon::icon(AppIcon::deleteOutline, QColor::fromRgba(KitPalette::kRed)), L10n::t(u"Erase"_s));
    erase->setObjectName(u"erase"_s);
    // Copies for the lambdas: device refers into a list that is replaced when the provider reports
    // again, possibly while the menu is still open.
    const QString id = device.id;
    const QString shownName = device.deviceName.isEmpty() ? L10n::t(u"this device"_s) : device.deviceName;
    connect(signOut, &QAction::triggered, this,
            [this, id, shownName, current] { spawn(_signOutMyDevice(id, shownName, current)); });
    connect(erase, &QAction::triggered, this,
            [this, id, shownName, current] { spawn(_eraseMyDevice(id, shownName, current)); });
    more->setMenu(menu);
    layout->addWidget(more, 0, Qt::AlignVCenter);
    return row;
}

QCoro::Task<> SecurityScreen::_signOutMyDevice(QString id, QString name, bool current)
{
    const std::shared_ptr<SecurityRepository> repository = _scope.read(securityRepositoryProvider);
    AuthController* auth = &_scope.read(authControllerProvider.notifier);
    // For this device the question warns that the user will be signed out here; for another one it
    // shows that device's name.
    return _confirmedRun(
        L10n::t(u"Sign out this device?"_s),
        current ? L10n::t(u"You will be signed out on this device."_s) : name, L10n::t(u"Sign out"_s), false,
        [repository, auth, id, current] { return signOutDevice(repository, auth, id, current); },
        L10n::t(u"Device signed out."_s));
}

QCoro::Task<> SecurityScreen::_eraseMyDevice(QString id, QString name, bool current)
{
    const std::shared_ptr<SecurityRepository> repository = _scope.read(securityRepositoryProvider);
    // Fetched now for the same reason as the repository: the check-in runs after the erase
    // request, when the page may no longer exist.
    const std::shared_ptr<DeviceSecurity> security = _scope.read(deviceSecurityProvider);
    return _confirmedRun(
        L10n::t(u"Erase this device?"_s),
        name + u'\n' + L10n::t(u"Its offline copies will be wiped and the session ended."_s),
        L10n::t(u"Erase"_s), true,
        [repository, security, id, current] { return eraseDevice(repository, security, id, current); },
        L10n::t(u"Device erased."_s));
}

// --- trusted devices --------------------------------------------------------------------------------

QWidget* SecurityScreen::_devicesCard(const QList<TrustedDevice>& devices)
{
    QWidget* box = paddedCard(u"trustedDevicesCard"_s, _cards->parentWidget());
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    QHBoxLayout* head = header(
        AppIcon::shieldCheck, [] { return KitPalette::current().primary; }, L10n::t(u"Trusted devices"_s),
        box);
    // The button needs at least two entries, and revoked ones count as well. It is added to the
    // header row at its far end, after the title.
    if (devices.size() >= 2) {
        QPushButton* others = redTextButton(L10n::t(u"Sign out others"_s), box);
        others->setObjectName(u"signOutOthers"_s);
        others->setEnabled(!_busy);
        connect(others, &QPushButton::clicked, this, [this] { spawn(_signOutOthers()); });
        head->addWidget(others);
    }
    column->addLayout(head);
    if (devices.isEmpty()) {
        KitText* none = new KitText(
            L10n::t(u"No trusted devices yet — they're added automatically the first time you sign in."_s),
            TextStyle::body, KitPalette::currentMuted, box);
        none->setObjectName(u"trustedDevicesEmpty"_s);
        column->addWidget(none);
    }
    for (const TrustedDevice& device : devices)
        column->addWidget(_deviceRow(device, box));
    return box;
}

QWidget* SecurityScreen::_deviceRow(const TrustedDevice& device, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(u"trustedDeviceRow"_s);
    row->setProperty("deviceId", device.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, Space::md, 0, Space::md);
    layout->setSpacing(Space::lg);
    const bool revoked = device.isRevoked;
    // A revoked device stays in the list, with a crossed-out look: another glyph, and muted
    // colours for icon and name.
    layout->addWidget(new AppIconView(
        revoked ? AppIcon::phoneOff : AppIcon::devices, IconSize::large,
        revoked ? std::function<QColor()>(KitPalette::currentMuted)
                : [] { return KitPalette::current().primary; },
        row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    KitText* name = new KitText(
        device.deviceName.isEmpty() ? L10n::t(u"Device"_s) : device.deviceName, TextStyle::bodyLargeSemibold,
        revoked ? std::function<QColor()>(KitPalette::currentMuted) : KitPalette::currentTitle, row);
    texts->addWidget(name);
    // The "v" is added only to a known version: "2.1" shows as "v2.1", while an empty one must
    // stay empty, or joined would keep a lone "v".
    const QString details =
        joined({device.operatingSystem, device.appVersion.isEmpty() ? QString() : u"v"_s + device.appVersion,
                device.lastSeenOnUtc.isValid() ? ComposedText::date(device.lastSeenOnUtc, u"d MMM yyyy"_s)
                                               : QString(),
                device.lastSeenIp, device.isCurrent ? L10n::t(u"This device"_s) : QString(),
                revoked ? L10n::t(u"Revoked"_s) : QString()});
    KitText* detailLine = new KitText(details, TextStyle::label, KitPalette::currentMuted, row);
    detailLine->setObjectName(u"trustedDeviceDetails"_s);
    texts->addWidget(detailLine);
    layout->addLayout(texts, 1);
    // Revoke is offered only for other devices that are still trusted; the current device and one
    // already revoked get a row without a button.
    if (!device.isCurrent && !revoked) {
        QPushButton* revoke = redTextButton(L10n::t(u"Revoke"_s), row);
        revoke->setObjectName(u"revokeDevice"_s);
        revoke->setEnabled(!_busy);
        const QString id = device.id;
        connect(revoke, &QPushButton::clicked, this, [this, id] { spawn(_revoke(id)); });
        layout->addWidget(revoke, 0, Qt::AlignVCenter);
    }
    return row;
}

QCoro::Task<> SecurityScreen::_revoke(QString id)
{
    const std::shared_ptr<SecurityRepository> repository = _scope.read(securityRepositoryProvider);
    // The id is captured by value, since the action runs only after the question and outlives this
    // call.
    return _confirmedRun(
        L10n::t(u"Revoke this device?"_s),
        L10n::t(u"It will need to be approved again next time it signs in."_s), L10n::t(u"Revoke"_s), true,
        [repository, id] { return repository->revokeDevice(id); }, L10n::t(u"Device revoked"_s));
}

QCoro::Task<> SecurityScreen::_signOutOthers()
{
    const std::shared_ptr<SecurityRepository> repository = _scope.read(securityRepositoryProvider);
    // Asked in the plain style, with danger false, while revoking a single device is asked in red.
    return _confirmedRun(
        L10n::t(u"Sign out other devices?"_s),
        L10n::t(u"They'll each need to be approved again at next sign-in."_s), L10n::t(u"Sign out"_s), false,
        [repository] { return repository->signOutOtherDevices(); }, L10n::t(u"Other devices signed out"_s));
}

// --- shared steps -------------------------------------------------------------------------------------

QCoro::Task<bool> SecurityScreen::_confirm(QString title, QString body, QString confirmLabel, bool danger)
{
    // The dialog's parent is the window and not the page. Nothing of the page is used after the
    // wait, so no QPointer is needed here; callers must test the page themselves.
    ChoiceDialog* dialog = confirmDialog(title, body, confirmLabel, danger, window());
    const bool answer = co_await askChoice(this, dialog);
    co_return answer;
}

QCoro::Task<> SecurityScreen::_confirmedRun(QString title, QString body, QString confirmLabel, bool danger,
                                            Action action, QString successMessage)
{
    const QPointer<SecurityScreen> self(this);
    const bool confirmed = co_await _confirm(title, body, confirmLabel, danger);
    // Cancelling ends here without a message or a reload. _busy is still unset while the question
    // is open; _run takes it.
    if (!confirmed || !self)
        co_return;
    co_await _run(action, successMessage);
}

QCoro::Task<> SecurityScreen::_run(Action action, QString successMessage)
{
    // An action that arrives during another one is dropped. No wait lies between this test and
    // _setBusy(true), so two actions cannot both pass.
    if (_busy)
        co_return;
    const QPointer<SecurityScreen> self(this);
    _setBusy(true);
    // Starts as the success text and is replaced when the action throws, so comparing it with
    // successMessage below tells the two outcomes apart.
    QString message = successMessage;
    try {
        co_await action();
    } catch (...) {
        message = userErrorMessage(std::current_exception());
    }
    // With the page gone a success stays silent but a failure is still shown. Signing out this
    // device can remove the page, and then "Device signed out." does not appear.
    if (self || message != successMessage)
        rootScaffoldMessengerKey.showMessage(message);
    // A page that went meanwhile (this device signed out) may have taken its scope with it.
    if (!self)
        co_return;
    // Unlocks the buttons first, then reloads all three cards, after a failure as well, because
    // the server's state may differ from what is drawn.
    _setBusy(false);
    refreshCards(_scope);
}

} // namespace quorvel
