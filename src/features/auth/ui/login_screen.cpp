/*
 * Builds the signed-out page as one scrolling column and runs its sign-in work in coroutines. The
 * watched organisations, server address and biometric settings, and the answers of a one-time
 * biometric probe, are copied into members, from which the _show methods redraw. A handler that
 * starts a sign-in sets the busy state, clears both message panels and then spawns a static
 * coroutine holding the page through a QPointer. After each wait that coroutine has to test the
 * pointer before it touches the page, while the scope reference it took at the start stays usable.
 */
#include "features/auth/ui/login_screen.h"

#include "core/config/api_base_url_provider.h"
#include "core/guide/guide_button.h"
#include "core/guide/guide_key.h"
#include "core/l10n/l10n.h"
#include "core/network/proxy_config_provider.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_mark.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_error_panel.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/organization_card.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/password_eye.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "features/auth/ui/device_approval_screen.h"
#include "features/auth/ui/guest_login_dialog.h"
#include "features/guest/guest_routes.h"
#include "features/organisation/organisation_providers.h"
#include "features/organisation/organisation_routes.h"
#include "features/settings/settings_routes.h"
#include "router/screen_registry.h"
#include "session/settings_providers.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kLoginMarkHeight = 64;
// An e-mail address of the kind people have, as the reset prompt's hint; an address, so not translated.
const QString kEmailExample = u"name@example.com"_s;

// Handed over as a function, not as a colour, so the palette is read when the colour is asked for
// and not when the widget is built.
QColor dangerColor()
{
    return KitPalette::current().danger;
}

// The blocked-device panel's background: pale red with a red edge.
class BlockedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Read at each paint, so a changed palette shows with the next repaint.
        const KitPalette& palette = KitPalette::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette.danger, 1.2));
        p.setBrush(palette.dangerContainer);
        // Inset by half the 1.2 pen width, so the edge is not clipped: in a panel 100 wide the
        // outline runs from 0.6 to 99.4 and its stroke covers 0 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), Radius::lg, Radius::lg);
    }
};

// The space under a part of the column that shows only now and then (the biometric button, the
// offer, the panels): it is there while the part is, so hidden parts leave no gaps that push the
// last links off a short window.
class LoginPartGap : public QWidget {
public:
    // The gap becomes a sibling of the part, so the part must already have its parent when this is
    // called.
    LoginPartGap(QWidget* part, int height) : QWidget(part->parentWidget())
    {
        setFixedHeight(height);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // isHidden tells the part's own state; isVisible would be false for every part as long as
        // the window itself is not on screen.
        setVisible(!part->isHidden());
        part->installEventFilter(this);
    }

protected:
    // The ToParent events follow the part's own show and hide calls, even while the page is off
    // screen, and do not come when only the window is hidden.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent)
            show();
        else if (event->type() == QEvent::HideToParent)
            hide();
        // The part still has to get the event itself, so it is never swallowed here.
        return false;
    }
};

// Adds the gap straight after the part, which puts it below; later changes of the part's
// visibility need no call here, as the gap follows them itself.
void addWithGap(QVBoxLayout* column, QWidget* part, int gap)
{
    column->addWidget(part);
    column->addWidget(new LoginPartGap(part, gap));
}

// Starts hidden, so the line takes no height in the column until showFieldError turns it on.
KitText* fieldError(const QString& objectName, QWidget* parent)
{
    auto* error = new KitText({}, TextStyle::caption, dangerColor, parent);
    error->setObjectName(objectName);
    error->setContentsMargins(Space::lg, Space::xs, Space::lg, 0);
    error->hide();
    return error;
}

// Sets text and visibility together; turning the mark off also empties the text, so no old word is
// left in the hidden label.
void showFieldError(KitText* error, bool shown)
{
    error->setText(shown ? L10n::t(u"Required"_s) : QString());
    error->setVisible(shown);
}

} // namespace

// The order is binding: first the widgets, then the guide keys, then the watches and last the
// probe. The callbacks write to widget pointers that have no initial value in the class, so no
// watch may be set up before the widgets it uses exist.
LoginScreen::LoginScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"loginScreen"_s);
    setProperty(AppThemeData::kRole, u"page"_s);
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // This row lies outside the scroll area, so the guide button stays in place while the column
    // scrolls.
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(Space::lg, Space::md, Space::lg, 0);
    topRow->addStretch(1);
    page->addLayout(topRow);
    // 16: the page guide, in the top end corner.
    // Made first, so that Tab reaches it before the column below it.
    GuideKey cardKey, signInKey, guestKey;
    // The steps point to keys because the card and the buttons do not exist yet; the lambda takes
    // its copies of the keys now, and attach binds them to the widgets at the end of the
    // constructor.
    _guideButton = new GuideButton([cardKey, signInKey, guestKey] {
        return QList<GuideStep>{
            {u"Your organization"_s,
             u"Pick your organization, or add one using the server address from your administrator. You can "
             "switch organizations here anytime."_s,
             cardKey, AppIcon::business},
            {u"Sign in"_s,
             u"Enter your username or email and password, then Sign In. You can enable biometrics to sign in "
             "faster next time."_s,
             signInKey, AppIcon::login},
            {u"Joining as a guest"_s,
             u"Invited to a single meeting? Tap “Sign in as guest” and use the email, security code and "
             "passcode from your invitation email."_s,
             guestKey, AppIcon::person},
        };
    });
    _guideButton->setObjectName(u"loginGuide"_s);
    topRow->addWidget(_guideButton);
    auto* scroll = new KitScrollArea(this);
    page->addWidget(scroll, 1);
    auto* content =
        new CenteredColumn(ContentWidth::signIn, QMargins(Space::xxxl, Space::md, Space::xxxl, Space::xxl));
    scroll->setContent(content);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();
    // No automatic spacing: every distance is added by hand, so that a hidden part can take its
    // gap away with it.
    column->setSpacing(0);

    // 1, 2: the mark and the titles.
    column->addWidget(new AppMark(kLoginMarkHeight, AppIcon::bank, host), 0, Qt::AlignHCenter);
    column->addSpacing(Space::lgPlus);
    auto* title = new KitText(
        u"Quorvel"_s, TextStyle::displayBold, [] { return KitPalette::current().title; }, host);
    title->setObjectName(u"loginTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(Space::xs);
    auto* subtitle = new KitText(
        L10n::t(u"Meeting & Committees Management"_s), TextStyle::body,
        [] { return KitPalette::current().muted; }, host);
    subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(subtitle);
    column->addSpacing(Space::xxxl);

    // 3: biometric sign-in.
    _biometric = KitButton::outlined(QString(), host);
    _biometric->setObjectName(u"biometricSignIn"_s);
    // _showBiometricControls tests this pointer to decide whether the face is still to be made, so
    // it needs a value before the first watch or the probe can call that method.
    _biometricFace = nullptr;
    connect(_biometric, &QPushButton::clicked, this, &LoginScreen::_biometricSignIn);
    _biometric->hide();
    addWithGap(column, _biometric, Space::lg);

    // 4: the organisation card.
    _card = new OrganizationCard(host);
    connect(_card, &QAbstractButton::clicked, this, &LoginScreen::_openChooser);
    column->addWidget(_card);
    column->addSpacing(Space::xs);

    // 5: the proxy entry, at the end of its line.
    _proxy = KitButton::text(QString(), host);
    _proxy->setObjectName(u"proxyEntry"_s);
    connect(_proxy, &QPushButton::clicked, this, &LoginScreen::_openProxySettings);
    column->addWidget(_proxy, 0, Qt::AlignTrailing);
    column->addSpacing(Space::mdPlus);

    // 6, 7: the fields.
    _userName = kitLineEdit(u"userName"_s, L10n::t(u"Username or email"_s),
                            Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText, host, AppIcon::person,
                            Size::controlLarge);
    column->addWidget(_userName);
    _userNameError = fieldError(u"userNameError"_s, host);
    column->addWidget(_userNameError);
    column->addSpacing(Space::lgPlus);
    _password = kitLineEdit(u"password"_s, L10n::t(u"Password"_s),
                            Qt::ImhSensitiveData | Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                Qt::ImhNoAutoUppercase,
                            host, AppIcon::lock, Size::controlLarge);
    _password->setEchoMode(QLineEdit::Password);
    _eye = addPasswordEye(_password, EyeStroke::whileHidden);
    _eye->setObjectName(u"passwordToggle"_s);
    column->addWidget(_password);
    _passwordError = fieldError(u"passwordError"_s, host);
    column->addWidget(_passwordError);
    // Return in the first field only moves on; Return in the second submits. setFocus has two
    // overloads, so the one without arguments has to be picked by qOverload.
    connect(_userName, &QLineEdit::returnPressed, _password, qOverload<>(&QWidget::setFocus));
    connect(_password, &QLineEdit::returnPressed, this, &LoginScreen::_submit);
    column->addSpacing(Space::mdPlus);

    // 8: the offer to use biometrics next time.
    _offer = new QCheckBox(host);
    _offer->setObjectName(u"biometricOffer"_s);
    _offer->hide();
    addWithGap(column, _offer, Space::mdPlus);

    // 9, 10: the panels.
    _blockedPanel = _buildBlockedPanel(host);
    addWithGap(column, _blockedPanel, Space::mdPlus);
    _errorPanel = new KitErrorPanel(host);
    _errorPanel->setObjectName(u"loginError"_s);
    addWithGap(column, _errorPanel, Space::mdPlus);

    // 11 to 15: the actions.
    const QString signInLabel = L10n::t(u"Sign In"_s);
    _signIn = KitButton::filled(signInLabel, host);
    _signIn->setObjectName(u"signIn"_s);
    _signInFace = new BusyButtonFace(_signIn, signInLabel);
    connect(_signIn, &QPushButton::clicked, this, &LoginScreen::_submit);
    column->addWidget(_signIn);
    column->addSpacing(Space::sm);
    _forgot = KitButton::text(L10n::t(u"Forgot password?"_s), host);
    _forgot->setObjectName(u"forgotPassword"_s);
    connect(_forgot, &QPushButton::clicked, this, &LoginScreen::_forgotPassword);
    column->addWidget(_forgot, 0, Qt::AlignHCenter);
    column->addSpacing(Space::mdPlus);
    _guest = KitButton::outlined(L10n::t(u"Sign in as guest"_s), host);
    _guest->setObjectName(u"guestSignIn"_s);
    _guest->setIcon(AppIcon::icon(AppIcon::person, [] { return KitPalette::current().primary; }));
    connect(_guest, &QPushButton::clicked, this, &LoginScreen::_openGuestDialog);
    column->addWidget(_guest);
    column->addSpacing(Space::sm);
    _joinCall = KitButton::text(L10n::t(u"Join a call with a code"_s), host);
    _joinCall->setObjectName(u"joinCallWithCode"_s);
    _joinCall->setIcon(AppIcon::icon(AppIcon::videocam, [] { return KitPalette::current().primary; }));
    connect(_joinCall, &QPushButton::clicked, this, &LoginScreen::_joinGuestCall);
    column->addWidget(_joinCall, 0, Qt::AlignHCenter);
    _room = KitButton::text(L10n::t(u"Set up as room screen"_s), host);
    _room->setObjectName(u"roomScreenSetUp"_s);
    _room->setIcon(AppIcon::icon(AppIcon::cast, [] { return KitPalette::current().primary; }));
    // The click is passed on as a signal of this screen; showing the pairing route is left to
    // whoever is connected.
    connect(_room, &QPushButton::clicked, this, &LoginScreen::roomScreenRequested);
    column->addWidget(_room, 0, Qt::AlignHCenter);
    // Room the window has to spare goes below the column, not between its items.
    column->addStretch(1);

    cardKey.attach(_card);
    signInKey.attach(_signIn);
    guestKey.attach(_guest);

    // Organisations and address come from separate sources and in no fixed order, so each callback
    // stores its own half and redraws the card from both members.
    scope.watch(this, organizationsProvider, [this](const QList<Organization>& saved) {
        _organizations = saved;
        _showOrganization();
    });
    scope.watch(this, apiBaseUrlProvider, [this](const QString& address) {
        _apiBaseUrl = address;
        _showOrganization();
    });
    scope.watch(this, proxyConfigProvider, &LoginScreen::_showProxy);
    scope.watch(this, orgAllowsBiometricProvider, [this](bool allowed) {
        _orgAllowsBiometric = allowed;
        _showBiometricControls();
    });
    scope.watch(this, biometricLoginEnabledProvider, [this](bool enabled) {
        _biometricLoginEnabled = enabled;
        _showBiometricControls();
    });
    // A QCoro task runs at once up to its first real wait, so part of the probe may run inside
    // this constructor; that is why it comes last.
    spawn(_probeBiometrics(this));
}

// Returns the panel hidden and without its message; _setBlocked supplies the text and shows it.
// The heading and the closing advice are fixed.
QWidget* LoginScreen::_buildBlockedPanel(QWidget* host)
{
    auto* panel = new BlockedPanel(host);
    panel->setObjectName(u"blockedPanel"_s);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(Space::lgPlus, Space::lg, Space::lgPlus, Space::lg);
    row->setSpacing(Space::lg);
    row->addWidget(new AppIconView(AppIcon::shieldBlocked, IconSize::largePlus, dangerColor, panel), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::sm);
    auto* heading =
        new KitText(L10n::t(u"This device is blocked"_s), TextStyle::bodyLargeBold, dangerColor, panel);
    texts->addWidget(heading);
    _blockedText = new KitText(
        {}, TextStyle::body, [] { return KitPalette::current().title; }, panel);
    _blockedText->setObjectName(u"blockedText"_s);
    texts->addWidget(_blockedText);
    texts->addWidget(new KitText(
        L10n::t(
            u"Your administrator must restore access before you can sign in on this device. Signing in on a "
            "different device is not affected."_s),
        TextStyle::label, [] { return KitPalette::current().muted; }, panel));
    row->addLayout(texts, 1);
    panel->hide();
    return panel;
}

QString LoginScreen::errorText() const
{
    return _errorPanel->text();
}

// Goes by the panel's own hidden state, so the answer is right even when the page is not on
// screen. The two field error getters below do the same.
QString LoginScreen::blockedText() const
{
    return _blockedPanel->isHidden() ? QString() : _blockedText->text();
}

QString LoginScreen::userNameError() const
{
    return _userNameError->isHidden() ? QString() : _userNameError->text();
}

QString LoginScreen::passwordError() const
{
    return _passwordError->isHidden() ? QString() : _passwordError->text();
}

void LoginScreen::_showOrganization()
{
    _card->present(_organizations, _apiBaseUrl);
}

// With host "gate" and port 8080 an active proxy reads "Proxy · gate:8080" beside the filled lock;
// otherwise the plain label and the open-style icon are restored, so the entry can change back and
// forth.
void LoginScreen::_showProxy(const ProxyConfig& proxy)
{
    const bool active = proxy.isActive();
    _proxy->setText(active ? L10n::f(u"Proxy · {0}"_s, {proxy.host + u':' + QString::number(proxy.port)})
                           : L10n::t(u"Network proxy"_s));
    _proxy->setIcon(AppIcon::icon(active ? AppIcon::lockFilled : AppIcon::lock,
                                  [] { return KitPalette::current().primary; }));
}

void LoginScreen::_showBiometricControls()
{
    // The button needs all four conditions, the offer needs the last one to be off, so the two are
    // never shown together. With biometric sign-in enabled but nothing saved, neither appears.
    const bool button = _biometricsSupported && _savedSignIn && _orgAllowsBiometric && _biometricLoginEnabled;
    const bool offer = _biometricsSupported && _orgAllowsBiometric && !_biometricLoginEnabled;
    // The watches can call this before the probe has answered. Support is still false then, so no
    // face is made and the label is not fixed too early.
    if (!_biometricFace) {
        // Made once the label is known; the probe runs once per opening.
        const QString label = _biometricLabel.isEmpty() ? L10n::t(u"Sign in with biometrics"_s)
                                                        : L10n::f(u"Sign in with {0}"_s, {_biometricLabel});
        if (_biometricsSupported)
            _biometricFace = new BusyButtonFace(_biometric, label, AppIcon::fingerprint);
    }
    _biometric->setVisible(button);
    _offer->setText(_biometricLabel.isEmpty()
                        ? L10n::t(u"Use biometrics to sign in next time"_s)
                        : L10n::f(u"Use {0} to sign in next time"_s, {_biometricLabel}));
    _offer->setVisible(offer);
}

// Static, with the page as a QPointer parameter: the coroutine can outlast the screen, and a
// member function would be left with a dangling this. The page is read before the first wait, so
// the caller must pass a live one.
QCoro::Task<> LoginScreen::_probeBiometrics(QPointer<LoginScreen> page)
{
    // The scope outlives the screens it holds.
    ProviderScope& scope = page->_scope;
    // The shared pointer is kept in the coroutine, so the service lives through both waits.
    const std::shared_ptr<BiometricService> service = scope.read(biometricServiceProvider);
    const bool supported = co_await service->isSupported();
    QString label;
    if (supported)
        label = biometricMethodsLabel(co_await service->availableMethods());
    std::optional<BiometricCredentials> saved;
    try {
        saved = co_await scope.read(secureStoreProvider)->readBiometricCredentials();
    } catch (...) {
        // A keyring that cannot be reached leaves no saved sign-in to offer.
    }
    if (!page)
        co_return;
    // All three answers are stored before the one redraw, which makes the button's face with the
    // final label. Without support the methods are never asked for and the label stays empty.
    page->_biometricsSupported = supported;
    page->_biometricLabel = label;
    page->_savedSignIn = saved.has_value();
    page->_showBiometricControls();
    emit page->biometricProbeFinished();
}

// Disables the controls that start something or change the server. The two text fields are not in
// the list, so Return in the password field still reaches _submit, which has to test _busy itself.
void LoginScreen::_setBusy(bool busy)
{
    _busy = busy;
    const QList<QWidget*> controls{_biometric, _card,  _proxy,    _offer, _signIn,
                                   _forgot,    _guest, _joinCall, _room};
    for (QWidget* control : controls)
        control->setEnabled(!busy);
    _signInFace->setBusy(busy);
}

void LoginScreen::_setError(const QString& text)
{
    _errorPanel->setText(text);
}

// An empty text hides the panel, so calling this with {} is also the way to clear it.
void LoginScreen::_setBlocked(const QString& text)
{
    _blockedText->setText(text);
    _blockedPanel->setHidden(text.isEmpty());
}

// Both fields are checked before the answer is given, so two missing entries are marked in one go
// and a mark that no longer applies is removed. A user name of three blanks counts as missing; a
// password of three blanks does not, as blanks may belong to it.
bool LoginScreen::_validate()
{
    const bool userNameMissing = _userName->text().trimmed().isEmpty();
    const bool passwordMissing = _password->text().isEmpty();
    showFieldError(_userNameError, userNameMissing);
    showFieldError(_passwordError, passwordMissing);
    return !userNameMissing && !passwordMissing;
}

// Taken from the field's echo mode, so there is no second flag to keep in step with the eye.
bool LoginScreen::isPasswordHidden() const
{
    return _password->echoMode() == QLineEdit::Password;
}

void LoginScreen::_openChooser()
{
    if (_busy)
        return;
    // The chooser keeps these callbacks and may call them after this screen is gone, so they
    // capture a guarded pointer and not this.
    const QPointer<LoginScreen> self(this);
    screenRegistry().open(this, _scope,
                          OrganizationChooserRoute{.onChosen =
                                                       [self](const Organization& organization) {
                                                           if (self)
                                                               spawn(_select(self, organization));
                                                       },
                                                   .onAddRequested =
                                                       [self] {
                                                           if (self)
                                                               self->_addOrganization();
                                                       }});
}

// The page must be alive at the call, since its scope is read before anything else; both callers
// test it just before.
QCoro::Task<> LoginScreen::_select(QPointer<LoginScreen> page, Organization organization)
{
    ProviderScope& scope = page->_scope;
    // The address is switched first and the organisation is marked as used after that. Both go
    // through the scope, so they complete even if the page closes in between.
    co_await scope.read(apiBaseUrlProvider.notifier).setBaseUrl(organization.apiUrl);
    co_await scope.read(organizationsProvider.notifier).markUsed(organization.apiUrl);
    if (!page)
        co_return;
    // Messages on show came from a sign-in before this choice, so they are removed.
    page->_setError({});
    page->_setBlocked({});
}

void LoginScreen::_addOrganization()
{
    const QPointer<LoginScreen> self(this);
    screenRegistry().push(this, _scope,
                          AddOrganizationRoute{.onConfirmed = [self](const Organization& organization) {
                              if (self)
                                  spawn(_add(self, organization));
                          }});
}

// Saves first, then selects. The selection uses the entry that upsert returns, not the one passed
// in. If the page closes during the save, the organisation stays saved but is not selected.
QCoro::Task<> LoginScreen::_add(QPointer<LoginScreen> page, Organization organization)
{
    if (!page)
        co_return;
    const Organization stored =
        co_await page->_scope.read(organizationsProvider.notifier).upsert(organization);
    if (page)
        co_await _select(page, stored);
}

void LoginScreen::_openProxySettings()
{
    screenRegistry().push(this, _scope, ProxySettingsRoute{});
}

// The busy test comes first, so a second Return during a running sign-in does not even touch the
// field marks.
void LoginScreen::_submit()
{
    if (_busy || !_validate())
        return;
    _setBusy(true);
    _setError({});
    _setBlocked({});
    // The texts are copied into the coroutine; the fields stay editable during the request, and
    // later typing must not change what is sent or saved.
    spawn(_runSignIn(this, _userName->text(), _password->text()));
}

QCoro::Task<> LoginScreen::_runSignIn(QPointer<LoginScreen> page, QString userName, QString password)
{
    ProviderScope& scope = page->_scope;
    const SignInResult result =
        co_await scope.read(authControllerProvider.notifier).signIn(userName, password);
    if (!page)
        co_return;
    // Ended before the result is looked at, so that every outcome, success included, leaves the
    // controls enabled.
    page->_setBusy(false);
    if (!result.isSuccess()) {
        page->_showResult(result);
        co_return;
    }
    if (page->_offer->isChecked() && page->_biometricsSupported) {
        // The credentials are written before the setting is turned on, so a failed write does not
        // leave biometric sign-in enabled with nothing saved. The page is not used after this
        // point and needs no further test.
        co_await scope.read(secureStoreProvider)->writeBiometricCredentials(userName.trimmed(), password);
        co_await scope.read(biometricLoginEnabledProvider.notifier).set(true);
    }
}

// The cases are tried in order and only the first match is shown. A pending approval wins over a
// block, and a block over a plain message, so the message of a blocked device appears in the
// blocked panel and not in the error panel. A result with none of these shows nothing.
void LoginScreen::_showResult(const SignInResult& result)
{
    if (result.pendingApprovalId) {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->push(new DeviceApprovalScreen(_scope, *result.pendingApprovalId,
                                                     result.registrationRefNo.value_or(QString())));
    } else if (result.deviceBlocked) {
        _setBlocked(result.message.value_or(QString()));
        _setError({});
    } else if (result.message) {
        _setError(*result.message);
    }
}

void LoginScreen::_biometricSignIn()
{
    if (_busy)
        return;
    _setBusy(true);
    _setError({});
    _setBlocked({});
    spawn(_runBiometricSignIn(this));
}

// Two steps, the prompt and then the sign-in with the saved credentials, which are not read here.
// Only a failure of the second step can remove those credentials.
QCoro::Task<> LoginScreen::_runBiometricSignIn(QPointer<LoginScreen> page)
{
    ProviderScope& scope = page->_scope;
    const bool verified = co_await scope.read(biometricServiceProvider)
                              ->authenticate(L10n::t(QString::fromLatin1(kBiometricReason)));
    // A refused or cancelled prompt just gives the controls back: no message, and the saved
    // sign-in is kept.
    if (!verified) {
        if (page)
            page->_setBusy(false);
        co_return;
    }
    const SignInResult result =
        co_await scope.read(authControllerProvider.notifier).signInWithBiometricCredentials();
    if (!page)
        co_return;
    page->_setBusy(false);
    if (result.isSuccess())
        co_return;
    if (result.deviceBlocked || result.pendingApprovalId || result.serverUnreachable) {
        // Nothing was decided against the saved sign-in: it stays for the next try.
        page->_showResult(result);
        co_return;
    }
    // Reached only when the server could be reached and neither a block nor a pending approval
    // explains the failure. The saved credentials are then taken as outdated and removed before
    // the setting is turned off; both happen through the scope, whether or not the page is still
    // there.
    co_await scope.read(secureStoreProvider)->clearBiometricCredentials();
    co_await scope.read(biometricLoginEnabledProvider.notifier).set(false);
    if (!page)
        co_return;
    // The probe does not run again during this opening, so its answer is corrected by hand;
    // otherwise the member would still claim a saved sign-in.
    page->_savedSignIn = false;
    page->_showBiometricControls();
    page->_setError(result.message.value_or(
        L10n::t(u"Your saved sign-in is out of date. Please sign in with your password."_s)));
}

// The only test is for an @, so "a@" passes and "anna" gives an empty text. The result merely
// prefills the reset prompt and the guest dialog, where it can still be edited.
QString LoginScreen::_emailFromUserName() const
{
    const QString typed = _userName->text().trimmed();
    return typed.contains(u'@') ? typed : QString();
}

void LoginScreen::_forgotPassword()
{
    if (_busy)
        return;
    spawn(_runPasswordReset(this));
}

// Does not set the busy state; the prompt, the request and the closing message simply follow one
// another, and the page is tested after the first two.
QCoro::Task<> LoginScreen::_runPasswordReset(QPointer<LoginScreen> page)
{
    PromptTextOptions options;
    options.label = L10n::t(u"Account email"_s);
    options.hint = kEmailExample;
    options.initial = page->_emailFromUserName();
    options.keyboardType = PromptKeyboard::email;
    options.okLabel = L10n::t(u"Send link"_s);
    const auto answer = co_await promptText(page, L10n::t(u"Reset password"_s), std::move(options));
    // A cancelled prompt and a text without an @ both end here silently, with no request sent.
    if (!answer || !answer->trimmed().contains(u'@') || !page)
        co_return;
    const int status = co_await page->_scope.read(authRepositoryProvider)->forgotPassword(answer->trimmed());
    if (!page)
        co_return;
    QString message;
    // Any status of the 2xx range counts as sent, so 204 does as well as 200. Status 0 stands for
    // no answer at all, and 404 ends in the last branch with "HTTP 404" in its text.
    if (status >= 200 && status <= 299)
        message = L10n::t(
            u"If an account exists for that email, a password-reset link is on its way. The link expires in 24 hours."_s);
    else if (status == 0)
        message = L10n::t(u"Couldn't reach the server. Check the API URL and try again."_s);
    else
        message =
            L10n::f(u"Password reset is unavailable on this server (HTTP {0})."_s, QVariantList() << status);
    co_await showMessageDialog(page, L10n::t(u"Check your email"_s), message, L10n::t(u"OK"_s));
}

void LoginScreen::_openGuestDialog()
{
    if (_busy)
        return;
    // Its parent is the window and not this page, so the dialog is not destroyed along with the
    // page.
    auto* dialog = new GuestLoginDialog(_scope, _emailFromUserName(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the dialog has to live on the heap and deletes itself on closing
    // by the attribute set above.
    dialog->open();
}

// Has no busy test of its own; it relies on _setBusy disabling the button, as the proxy entry
// does.
void LoginScreen::_joinGuestCall()
{
    screenRegistry().push(this, _scope, GuestJoinRoute{});
}

} // namespace quorvel
