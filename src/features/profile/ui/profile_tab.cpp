/*
 * Builds the scrolling profile page once, in the constructor, and afterwards only updates it. The
 * card builders create the widgets and keep the ones that change in members; the provider watches
 * set at the end of the constructor fill those members in when the session, server address, proxy,
 * feature switch, theme or language changes. The two choices also work the other way: a tap writes
 * to the provider's notifier, and the watch brings the resulting value back to the control. Entry
 * rows ask the screen registry for their page on each click and hand it to _open, which pushes or
 * deletes it.
 */
#include "features/profile/ui/profile_tab.h"

#include "core/config/api_base_url_provider.h"
#include "core/config/theme_mode_provider.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/network/proxy_config_provider.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "core/widgets/user_avatar.h"
#include "features/audiocheck/audio_check_route.h"
#include "features/auth/auth_providers.h"
#include "features/auth/auth_routes.h"
#include "features/live/live_routes.h"
#include "features/profile/profile_providers.h"
#include "features/profile/ui/board_identity_card.h"
#include "features/profile/ui/brand_user_header.h"
#include "features/profile/ui/profile_photo_avatar.h"
#include "features/qsign/qsign_routes.h"
#include "features/security/security_routes.h"
#include "router/screen_registry.h"
#include "session/settings_providers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The whole gap wanted below the sign-out button; the constructor subtracts the column's own
// spacing from it.
constexpr int kSignOutGap = Space::lg;

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(u"profileEntryDivider"_s);
    line->setFixedHeight(Size::divider);
    // HexArgb writes the alpha into the colour as #aarrggbb; the default format of name() would
    // drop it and with it any translucency of the tint.
    line->setStyleSheet(u"background: %1;"_s.arg(
        KitPalette::tint(KitPalette::current().outline, 0.35).name(QColor::HexArgb)));
    return line;
}

// One entry of the entries card: its title, an optional subtitle on one line and, when it opens a
// page, a forward chevron.
TapCard* entry(const QString& objectName, const QString& title, const QString& subtitle, bool opens,
               KitText** subtitleOut, QWidget* parent)
{
    // The row is the parent of the texts and the chevron made below, so they are deleted together
    // with it.
    auto* row = new TapCard(TapCard::Look::row, parent);
    row->setObjectName(objectName);
    row->setText(title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    layout->setSpacing(Space::lg);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    texts->addWidget(new KitText(
        title, TextStyle::bodyLargeMedium, [] { return KitPalette::current().title; }, row));
    // The label is made even for an empty subtitle and only hidden, so a caller that took it
    // through subtitleOut can fill it later. Such a caller must also show it, as _showServer does.
    auto* sub = new KitText(
        subtitle, TextStyle::label, [] { return KitPalette::current().muted; }, row);
    sub->setObjectName(objectName + u"Subtitle"_s);
    sub->setMaxLines(1);
    sub->setVisible(!subtitle.isEmpty());
    texts->addWidget(sub);
    if (subtitleOut)
        *subtitleOut = sub;
    layout->addLayout(texts, 1);
    // A row that opens nothing is the same kind of button as the others, so it gets the plain
    // arrow cursor in place of the chevron to keep it from looking clickable.
    if (opens)
        layout->addWidget(
            new AppIconView(
                AppIcon::chevronForward, IconSize::action, [] { return KitPalette::current().muted; }, row),
            0, Qt::AlignVCenter);
    else
        row->setCursor(Qt::ArrowCursor);
    return row;
}

// A card with a heading, its icon, a line of explanation and a segmented choice.
QWidget* choiceCard(const QString& objectName, AppIcon::Glyph glyph, const QString& heading,
                    const QString& text, AppSegmentedTabs* choice, QWidget* parent)
{
    QWidget* box = new KitCard(parent);
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Space::xl, Space::lgPlus, Space::xl, Space::lgPlus);
    column->setSpacing(Space::sm);
    auto* head = new QHBoxLayout;
    head->setSpacing(Space::mdPlus);
    head->addWidget(new AppIconView(
        glyph, IconSize::toolbar, [] { return KitPalette::current().primary; }, box));
    auto* title = new KitText(
        heading, TextStyle::subtitleBold, [] { return KitPalette::current().title; }, box);
    title->setHeading(true);
    head->addWidget(title, 1);
    column->addLayout(head);
    column->addWidget(new KitText(
        text, TextStyle::label, [] { return KitPalette::current().muted; }, box));
    // The caller makes the choice without a parent; from here on the box owns it.
    choice->setParent(box);
    column->addWidget(choice);
    return box;
}

} // namespace

// Only the host of a full URL is shown, without its scheme, port and path. An address typed as
// "localhost:8080" has no host for QUrl, which reads "localhost" as the scheme, so it is shown
// whole. With an active proxy on host "gate" and port 3128 the second half ends in "gate:3128".
QString ProfileTab::serverLine(const QString& address, const ProxyConfig& proxy)
{
    const QString host = QUrl(address).host();
    QString line = host.isEmpty() ? address : host;
    line += u" · "_s;
    if (proxy.isActive())
        line += L10n::t(u"via proxy"_s) + u' ' + proxy.host + u':' + QString::number(proxy.port);
    else
        line += L10n::t(u"Direct connection"_s);
    return line;
}

ProfileTab::ProfileTab(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"profileTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new KitScrollArea(this);
    outer->addWidget(scroll);
    auto* content = new CenteredColumn(kMaxWidth, QMargins(Space::xl, Space::xl, Space::xl, Space::xl));
    scroll->setContent(content);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();
    column->setSpacing(Space::xl);

    // The cards are made with the tab as their parent; the layout reparents them when they are
    // added.
    column->addWidget(_userCard());
    column->addWidget(new BoardIdentityCard(scope, host));
    column->addWidget(_entriesCard());
    // The registry can return null for this card, and the column then goes straight on to the
    // appearance card.
    if (QWidget* signingIdentity = screenRegistry().build(scope, SigningIdentityCardRoute{host}))
        column->addWidget(signingIdentity);
    column->addWidget(_appearanceCard());
    column->addWidget(_languageCard());
    // This card may be null as well, so _appLock must be checked before use.
    _appLock = screenRegistry().build(scope, AppLockCardRoute{host});
    if (_appLock)
        column->addWidget(_appLock);

    _signOut = KitButton::filled(L10n::t(u"Sign Out"_s), host, AppIcon::logout);
    _signOut->setObjectName(u"profileSignOut"_s);
    // name() without a format gives #rrggbb, so the button's fill is opaque.
    _signOut->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
        " padding: 12px 20px; font-weight: bold; }"_s.arg(QColor::fromRgba(KitPalette::kRed).name()));
    connect(_signOut, &QPushButton::clicked, this, &ProfileTab::_signOutNow);
    column->addWidget(_signOut);
    // The column already spaces its items by Space::xl, so the spacer carries only the difference
    // that brings the gap to kSignOutGap.
    column->addSpacing(kSignOutGap - Space::xl);
    column->addWidget(new PoweredByFooter(host));
    column->addStretch(1);

    // The watches come after the cards because their callbacks dereference _name, _avatar,
    // _serverSubtitle, _diagnostics, _theme and _language, which are null until the card builders
    // have run.
    scope.watch(this, authControllerProvider, [this](const AsyncValue<AuthState>&) { _showSession(); });
    // The server line joins the address and the proxy, so a change of either one rebuilds the
    // whole line from both current values.
    scope.watch(this, apiBaseUrlProvider, [this](const QString&) { _showServer(); });
    scope.watch(this, proxyConfigProvider, [this](const ProxyConfig&) { _showServer(); });
    // The row and the line above it are switched together; hiding the row alone would leave a
    // divider hanging at the bottom of the card.
    scope.watch(this, mobileFeatureProvider(QString::fromLatin1(kDiagnosticsSwitch)), [this](bool on) {
        _diagnostics->setVisible(on);
        _diagnosticsDivider->setVisible(on);
    });
    // themeModeName has to give the ids used in _appearanceCard ("system", "light", "dark"), or no
    // segment matches the mode. The language watch depends in the same way on
    // LocaleController::code giving "en" or "ar".
    scope.watch(this, themeModeProvider,
                [this](ThemeMode mode) { _theme->setSelected(themeModeName(mode)); });
    scope.watch(this, localeControllerProvider,
                [this](AppLanguage language) { _language->setSelected(LocaleController::code(language)); });
}

// Makes the name and e-mail labels blank and the avatar without a name; _showSession supplies all
// three from the session.
QWidget* ProfileTab::_userCard()
{
    QWidget* box = new KitCard(this);
    box->setObjectName(u"profileUserCard"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    row->setSpacing(Space::xl);
    _avatar = new ProfilePhotoAvatar(_scope, QString(), box);
    row->addWidget(_avatar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xs);
    _name = new KitText(
        {}, TextStyle::headlineBold, [] { return KitPalette::current().title; }, box);
    _name->setObjectName(u"profileName"_s);
    texts->addWidget(_name);
    _email = new KitText(
        {}, TextStyle::body, [] { return KitPalette::current().muted; }, box);
    _email->setObjectName(u"profileEmail"_s);
    texts->addWidget(_email);
    row->addLayout(texts, 1);
    return box;
}

QWidget* ProfileTab::_entriesCard()
{
    QWidget* box = new KitCard(this);
    box->setObjectName(u"profileEntries"_s);
    auto* column = new QVBoxLayout(box);
    // No side margins here: each entry brings its own Space::xl, so the dividers between them can
    // run the full width of the card.
    column->setContentsMargins(0, Space::xs, 0, Space::xs);
    column->setSpacing(0);

    TapCard* password =
        entry(u"profileChangePassword"_s, L10n::t(u"Change password"_s), {}, true, nullptr, box);
    // The page is built on the click and not with the tab. Whatever the registry returns, null
    // included, goes to _open, which takes charge of it.
    connect(password, &QAbstractButton::clicked, this,
            [this] { _open(screenRegistry().build(_scope, ChangePasswordRoute{})); });
    column->addWidget(password);
    column->addWidget(divider(box));
    TapCard* security = entry(u"profileSecurity"_s, L10n::t(u"Security & devices"_s),
                              L10n::t(u"Two-step verification, trusted devices"_s), true, nullptr, box);
    connect(security, &QAbstractButton::clicked, this,
            [this] { _open(screenRegistry().build(_scope, SecurityRoute{})); });
    column->addWidget(security);
    column->addWidget(divider(box));
    // The subtitle is a single space because entry() hides an empty one; the line thus keeps its
    // height until _showServer writes the real text.
    column->addWidget(entry(u"profileServer"_s, L10n::t(u"Server"_s), u" "_s, false, &_serverSubtitle, box));
    column->addWidget(divider(box));
    TapCard* audio = entry(u"profileAudioCheck"_s, L10n::t(u"Test microphone & speaker"_s),
                           L10n::t(u"Check your audio before joining a meeting"_s), true, nullptr, box);
    connect(audio, &QAbstractButton::clicked, this,
            [this] { _open(screenRegistry().build(_scope, AudioCheckRoute{})); });
    column->addWidget(audio);
    // Kept in a member, unlike the other dividers, because the diagnostics switch has to hide it
    // along with its row.
    _diagnosticsDivider = divider(box);
    column->addWidget(_diagnosticsDivider);
    _diagnostics = entry(u"profileDiagnostics"_s, L10n::t(u"Diagnostics"_s),
                         L10n::t(u"Live event log (join, laser, audio, chat)"_s), true, nullptr, box);
    connect(_diagnostics, &QAbstractButton::clicked, this,
            [this] { _open(screenRegistry().build(_scope, DiagnosticsRoute{})); });
    column->addWidget(_diagnostics);
    return box;
}

QWidget* ProfileTab::_appearanceCard()
{
    // "system" is only the starting selection; the watch on themeModeProvider sets the stored
    // mode. The ids are also what parseThemeMode receives on a tap, so renaming one means changing
    // both directions.
    _theme = new AppSegmentedTabs(
        {{u"system"_s, L10n::t(u"System"_s)},
         {u"light"_s, L10n::t(u"Light"_s)},
         {u"dark"_s, L10n::t(u"Dark"_s)}},
        u"system"_s,
        [this](const QString& value) {
            spawn(_scope.read(themeModeProvider.notifier).set(parseThemeMode(value)));
        },
        QMargins());
    _theme->setObjectName(u"profileThemeChoice"_s);
    return choiceCard(u"profileAppearance"_s, AppIcon::darkMode, L10n::t(u"Appearance"_s),
                      L10n::t(u"Follow your device, or choose a theme"_s), _theme, this);
}

QWidget* ProfileTab::_languageCard()
{
    // The two names are shown as they are in every language.
    _language = new AppSegmentedTabs(
        {{u"en"_s, u"English"_s}, {u"ar"_s, u"العربية"_s}}, u"en"_s,
        [this](const QString& value) {
            // "ar" alone selects Arabic and any other id falls to English, so a third language
            // needs its own case here besides a new segment.
            spawn(_scope.read(localeControllerProvider.notifier)
                      .set(value == u"ar" ? AppLanguage::arabic : AppLanguage::english));
        },
        QMargins());
    _language->setObjectName(u"profileLanguageChoice"_s);
    return choiceCard(u"profileLanguage"_s, AppIcon::translate, L10n::t(u"Language"_s),
                      L10n::t(u"Switches the app language and layout (RTL for Arabic)."_s), _language, this);
}

// Rereads the session and rewrites name, avatar and e-mail together, so nothing of an earlier user
// stays behind after a sign-out.
void ProfileTab::_showSession()
{
    // Held in a local so that the pointer taken from it on the next line stays valid to the end of
    // the method.
    const AsyncValue<AuthState> session = _scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    // Empty in two cases: the session has no value, or it has one without a user. Both show the
    // general word "User".
    const std::optional<UserSummary> user = state ? state->user : std::nullopt;
    QString name = L10n::t(u"User"_s);
    if (user)
        name = !user->fullName.isEmpty() ? user->fullName : user->userName;
    _name->setText(name);
    // The avatar gets the same text as the label, including the general word when nobody is signed
    // in.
    _avatar->avatar()->setName(name);
    const QString email = user ? user->email : QString();
    _email->setText(email);
    // Without an address the label is hidden, so it takes no room under the name.
    _email->setVisible(!email.isEmpty());
}

void ProfileTab::_showServer()
{
    _serverSubtitle->setText(serverLine(_scope.read(apiBaseUrlProvider), _scope.read(proxyConfigProvider)));
    _serverSubtitle->setVisible(true);
}

// Takes over a page that nobody owns yet. It is either pushed or, when the tab has no navigator
// around it, deleted so that it does not leak. A null page also ends in the delete, which does
// nothing for null.
void ProfileTab::_open(QWidget* page)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (navigator && page)
        navigator->push(page);
    else
        delete page;
}

// Starts the sign-out without waiting for it. Nothing on the page is changed here; the new session
// state arrives through the watch on authControllerProvider.
void ProfileTab::_signOutNow()
{
    spawn(_scope.read(authControllerProvider.notifier).signOut());
}

} // namespace quorvel
