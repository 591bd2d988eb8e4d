/*
 * Builds the top bars of the wide and the narrow home shell, with their buttons and count badges.
 * Buttons made by barAction() call the shell when clicked, while the bell pushes its own page on
 * the nearest page navigator. Counts, feature switches and company names come from watched
 * providers or the messaging watcher, so the bars follow changes without being rebuilt. The badge
 * is an overlay outside any layout and places itself from its button's events.
 */
#include "app/home/home_bars.h"

#include "app/home/home_navigation.h"
#include "app/home/home_shell_host.h"
#include "core/l10n/l10n.h"
#include "core/state/providers.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/text_style.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_watcher.h"
#include "features/notifications/notifications_providers.h"
#include "features/notifications/ui/notifications_screen.h"
#include "features/offline/ui/offline_status_chip.h"
#include "features/organisation/organisation_providers.h"
#include "session/settings_providers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kHomeBarsBadgeHeight = 16;
constexpr int kBadgeInset = Space::xxsPlus;

// Passed on as a function, not called for a fixed colour, so whoever asks again gets the palette
// of that moment.
QColor barForeground()
{
    return KitPalette::current().title;
}

// Shows `widget` only while the feature switch is on, following changes of the settings.
void showWithSwitch(ProviderScope& scope, QWidget* widget, const QString& featureSwitch)
{
    scope.watch(widget, mobileFeatureProvider(featureSwitch), [widget](bool on) { widget->setVisible(on); });
}

} // namespace

CountBadge::CountBadge(QWidget* button) : QWidget(button)
{
    setObjectName(u"countBadge"_s);
    // Mouse events go to the button beneath, so the corner under the badge still hovers and clicks
    // as part of it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout moves the badge, so it has to watch the button's size and direction itself.
    button->installEventFilter(this);
    hide();
}

void CountBadge::setCount(int count)
{
    // Visibility hangs on the label alone: which counts show a badge, and how they are shortened,
    // is decided in home::badgeLabel().
    _label = home::badgeLabel(count);
    setAccessibleName(_label);
    setVisible(!_label.isEmpty());
    // A new label can need another width. The explicit update() covers the other case, such as 3
    // becoming 4 at the same size, where no resize would cause a repaint.
    _place();
    update();
}

QSize CountBadge::sizeHint() const
{
    // Size and weight must match the font set in paintEvent(), or the measured width would not fit
    // the drawn text.
    QFont f = font();
    f.setPixelSize(FontSize::badge);
    f.setBold(true);
    const int text = QFontMetrics(f).horizontalAdvance(_label);
    // Leaves 8 pixels beside the text and is never narrower than high. Text 6 wide gives 14,
    // raised to 16, a circle; text 14 wide gives 22, a pill.
    return {std::max(kHomeBarsBadgeHeight, text + 8), kHomeBarsBadgeHeight};
}

bool CountBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        _place();
    // The base filter lets the event through, so the button still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void CountBadge::_place()
{
    auto* button = parentWidget();
    const QSize size = sizeHint();
    // Sits in the top trailing corner, mirrored for right-to-left. With an inset of 3, a button 40
    // wide and a badge 16 wide, x is 21, or 3 when mirrored.
    const int x = button->isRightToLeft() ? kBadgeInset : button->width() - size.width() - kBadgeInset;
    setGeometry(x, kBadgeInset, size.width(), size.height());
    raise();
}

void CountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // A radius of half the height makes the ends semicircles: 8 for a badge 16 high.
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QColor fill = KitPalette::current().danger;
    painter.fillPath(pill, fill);
    QFont f = font();
    f.setPixelSize(FontSize::badge);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(KitPalette::contentOn(fill));
    painter.drawText(rect(), Qt::AlignCenter, _label);
}

QToolButton* barAction(AppIcon::Glyph icon, const QString& tooltip, std::function<QColor()> color,
                       QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcon::icon(icon, std::move(color)));
    button->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip text is also what assistive tools read out.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(Size::iconButton, Size::iconButton);
    return button;
}

NotifBell::NotifBell(ProviderScope& scope, QWidget* parent) : QToolButton(parent), _scope(scope)
{
    setObjectName(u"notificationBell"_s);
    setIcon(AppIcon::icon(AppIcon::notifications, barForeground));
    setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    setToolTip(L10n::t(u"Notifications"_s));
    setAccessibleName(toolTip());
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(Size::iconButton, Size::iconButton);
    // Must exist before the watch below, whose callback writes to it.
    _badge = new CountBadge(this);
    // A count that is loading or failed shows no badge.
    scope.watch(this, unreadCountProvider, [this](const AsyncValue<int>& count) {
        // The error is tested first, so a value held beside an error is not shown; no value counts
        // as 0.
        const int* value = count.hasError() ? nullptr : count.valueOrNull();
        _badge->setCount(value ? *value : 0);
    });
    connect(this, &QToolButton::clicked, this, &NotifBell::open);
}

void NotifBell::open()
{
    PageNavigator* navigator = PageNavigator::of(this);
    // A bell that is not inside a page navigator does nothing when clicked.
    if (!navigator)
        return;
    auto* page = new NotificationsScreen(_scope);
    ProviderScope* scope = &_scope;
    // The count and the list are fetched again once the page has gone: on the next turn, because the
    // page watches both and must not hear of the change while it is being destroyed.
    connect(page, &QObject::destroyed, this, [this, scope] {
        // The bell is the receiver of both the connection and the timer, so if it goes first
        // nothing is refreshed.
        QTimer::singleShot(0, this, [scope] {
            scope->invalidate(unreadCountProvider);
            scope->invalidate(notificationsProvider);
        });
    });
    navigator->push(page);
}

CountBadge* addChatUnreadBadge(ProviderScope& scope, QToolButton* button)
{
    auto* badge = new CountBadge(button);
    const std::shared_ptr<MessagingWatcher> watcher = scope.read(messagingWatcherProvider);
    // The signal reports only later changes, so the present count is set by hand. The badge is the
    // receiver, and the connection ends with it.
    badge->setCount(watcher->unreadCount());
    QObject::connect(watcher.get(), &MessagingWatcher::unreadCountChanged, badge, &CountBadge::setCount);
    return badge;
}

QWidget* offlineStatusChipSlot(ProviderScope& scope, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(u"offlineStatusChipSlot"_s);
    auto* layout = new QHBoxLayout(slot);
    // Without margins the slot takes just the room the chip asks for.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OfflineStatusChip(scope, slot));
    return slot;
}

ContentTopBar::ContentTopBar(ProviderScope& scope, HomeShellHost* shell, const QString& title,
                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"contentTopBar"_s);
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::xxl, 0, Space::sm, 0);
    row->setSpacing(Space::xxs);
    auto* heading = new KitText(title, TextStyle::titleLargeBold, barForeground, this);
    heading->setObjectName(u"contentTopBarTitle"_s);
    heading->setMaxLines(1);
    // The stretch gives the title the spare width, which keeps the buttons together at the far
    // end.
    row->addWidget(heading, 1, Qt::AlignVCenter);

    QToolButton* help = barAction(AppIcon::help, L10n::t(u"Help on this page"_s), barForeground, this);
    help->setObjectName(u"topBarHelp"_s);
    QObject::connect(help, &QToolButton::clicked, shell, &HomeShellHost::startPageGuide);
    row->addWidget(help);
    row->addWidget(offlineStatusChipSlot(scope, this));

    auto* bell = new NotifBell(scope, this);
    showWithSwitch(scope, bell, u"notifications"_s);
    row->addWidget(bell);

    QToolButton* chats = barAction(AppIcon::chat, L10n::t(u"Chats"_s), barForeground, this);
    chats->setObjectName(u"topBarChats"_s);
    addChatUnreadBadge(scope, chats);
    showWithSwitch(scope, chats, u"messaging"_s);
    // The shell is the receiver as well as the captured pointer, so the lambda cannot run after
    // the shell is gone. The same holds for the buttons below.
    QObject::connect(chats, &QToolButton::clicked, shell, [shell] { shell->goScreen(u"chats"_s); });
    row->addWidget(chats);

    QToolButton* assistant = barAction(AppIcon::smartToy, L10n::t(u"Help Assistant"_s), barForeground, this);
    assistant->setObjectName(u"topBarAssistant"_s);
    showWithSwitch(scope, assistant, u"assistant"_s);
    QObject::connect(assistant, &QToolButton::clicked, shell, [shell] { shell->goScreen(u"assistant"_s); });
    row->addWidget(assistant);

    QToolButton* offline = barAction(AppIcon::download, L10n::t(u"Offline Meetings"_s), barForeground, this);
    offline->setObjectName(u"topBarOffline"_s);
    showWithSwitch(scope, offline, u"offlineMeetings"_s);
    QObject::connect(offline, &QToolButton::clicked, shell, [shell] { shell->goScreen(u"offline"_s); });
    row->addWidget(offline);

    // Worked out once, while the bar is built: the highlight shows the shell's state at that
    // moment. A side screen open over the profile section does not count as the profile.
    const bool onProfile =
        shell->selectedSection() == home::profileSection && shell->openSideScreen().isEmpty();
    QToolButton* profile = barAction(
        AppIcon::person, L10n::t(u"My Profile"_s),
        onProfile ? std::function<QColor()>([] { return KitPalette::current().primary; }) : barForeground,
        this);
    profile->setObjectName(u"topBarProfile"_s);
    // A button that opens the profile, drawn in the primary colour while the profile is open; not a
    // toggle, which assistive tools would offer to switch off.
    QObject::connect(profile, &QToolButton::clicked, shell, [shell] { shell->goTab(home::profileSection); });
    row->addWidget(profile);

    QToolButton* signOut = barAction(
        AppIcon::logout, L10n::t(u"Sign Out"_s), [] { return KitPalette::current().danger; }, this);
    signOut->setObjectName(u"topBarSignOut"_s);
    QObject::connect(signOut, &QToolButton::clicked, shell, &HomeShellHost::confirmSignOut);
    row->addWidget(signOut);
}

NarrowAppBar::NarrowAppBar(ProviderScope& scope, HomeShellHost* shell, const QString& title, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _shell(shell)
{
    setObjectName(u"narrowAppBar"_s);
    setProperty(AppThemeData::kRole, u"topBar"_s);
    // A QWidget subclass without paint code of its own needs this attribute for a style sheet
    // background to be drawn.
    setAttribute(Qt::WA_StyledBackground);
    // The height and the title's pixel size are read once here, while the colours are passed as
    // functions.
    setFixedHeight(KitPalette::theme().topBarHeight);
    const auto foreground = [] { return KitPalette::theme().topBarForeground; };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::xs, 0, Space::xs, 0);
    row->setSpacing(Space::xxs);

    QToolButton* menu = barAction(AppIcon::menu, L10n::t(u"Menu"_s), foreground, this);
    menu->setObjectName(u"appBarMenu"_s);
    QObject::connect(menu, &QToolButton::clicked, shell, &HomeShellHost::openDrawer);
    row->addWidget(menu);

    _titleBox = new QWidget(this);
    _titleBox->setObjectName(u"narrowTitle"_s);
    // A plain widget has no clicked signal, so the bar watches the title's mouse events in
    // eventFilter().
    _titleBox->installEventFilter(this);
    auto* titleRow = new QHBoxLayout(_titleBox);
    titleRow->setContentsMargins(Space::md, 0, 0, 0);
    titleRow->setSpacing(Space::xs);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    auto* heading = new KitText(
        title, {.pixelSize = double(KitPalette::theme().topBarTitlePixelSize), .weight = QFont::DemiBold},
        foreground, _titleBox);
    heading->setObjectName(u"narrowTitleText"_s);
    heading->setMaxLines(1);
    lines->addWidget(heading);
    _companyLine = new KitText(
        {}, TextStyle::caption,
        [] {
            QColor c = KitPalette::theme().topBarForeground;
            // The company line uses the title's colour at 72 percent opacity, so it follows the
            // theme yet stays quieter than the title.
            c.setAlphaF(0.72f);
            return c;
        },
        _titleBox);
    _companyLine->setObjectName(u"narrowCompanyLine"_s);
    _companyLine->setMaxLines(1);
    lines->addWidget(_companyLine);
    titleRow->addLayout(lines, 1);
    _expand = new AppIconView(AppIcon::expandMore, IconSize::medium, foreground, _titleBox);
    titleRow->addWidget(_expand, 0, Qt::AlignVCenter);
    row->addWidget(_titleBox, 1);

    QToolButton* help = barAction(AppIcon::help, L10n::t(u"Help on this page"_s), foreground, this);
    help->setObjectName(u"topBarHelp"_s);
    QObject::connect(help, &QToolButton::clicked, shell, &HomeShellHost::startPageGuide);
    row->addWidget(help);
    row->addWidget(offlineStatusChipSlot(scope, this));

    QToolButton* chats = barAction(AppIcon::chat, L10n::t(u"Chats"_s), foreground, this);
    chats->setObjectName(u"topBarChats"_s);
    addChatUnreadBadge(scope, chats);
    showWithSwitch(scope, chats, u"messaging"_s);
    // Here the chats open as a full page, where the wide bar switches the shell to a screen.
    QObject::connect(chats, &QToolButton::clicked, shell, [shell] { shell->pushFullPage(u"chats"_s); });
    row->addWidget(chats);

    // The narrow bar always has the bell, whatever the switch says.
    row->addWidget(new NotifBell(scope, this));
    row->addSpacing(Space::xs);

    // The line depends on both providers, so a change of either reads both again and the delivered
    // value is ignored. The watches come last because _showCompanies() uses the widgets made
    // above.
    scope.watch(this, myCompaniesProvider, [this](const QList<CompanyBranding>&) { _showCompanies(); });
    scope.watch(this, focusedCompanyProvider,
                [this](const std::optional<CompanyBranding>&) { _showCompanies(); });
}

KitText* NarrowAppBar::companyLine() const
{
    // isHidden() tells only whether the line itself was hidden; isVisible() would also be false
    // while the bar is not yet on screen.
    return _companyLine->isHidden() ? nullptr : _companyLine;
}

void NarrowAppBar::_showCompanies()
{
    const QList<CompanyBranding> companies = _scope.read(myCompaniesProvider);
    const std::optional<CompanyBranding> focused = _scope.read(focusedCompanyProvider);
    _switchable = companies.size() > 1;
    // One company and no focus: no second line. One company in focus: its label, without the
    // arrow. Three companies and no focus: "All companies" with the arrow, and the title can be
    // clicked.
    const bool twoLines = focused || _switchable;
    _companyLine->setVisible(twoLines);
    _companyLine->setText(focused ? focused->shortLabel() : L10n::t(u"All companies"_s));
    _expand->setVisible(_switchable);
    _titleBox->setCursor(_switchable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool NarrowAppBar::eventFilter(QObject* watched, QEvent* event)
{
    // With fewer than two companies there is nothing to switch to, so the release passes on
    // unhandled; otherwise it is consumed here.
    if (watched == _titleBox && event->type() == QEvent::MouseButtonRelease && _switchable) {
        _shell->openCompanySwitcher();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
