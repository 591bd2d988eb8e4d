/*
 * Covers the narrow frame with a dimming overlay and, on it, a panel of navigation entries.
 * Opening throws the previous panel away, builds a new one from the current feature switches, fits
 * it to the frame and shows it. A tap on an entry hides the overlay first and then hands the
 * navigation or the sign-out to the shell. Closing only hides, so the last panel lives on until
 * the next opening or the end of the drawer.
 */
#include "app/home/home_drawer.h"

#include "app/home/home_navigation.h"
#include "app/home/home_shell_host.h"
#include "app/home/home_side_nav.h"
#include "core/l10n/l10n.h"
#include "core/state/providers.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "features/profile/ui/brand_user_header.h"
#include "session/settings_providers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

HomeDrawer::HomeDrawer(ProviderScope& scope, HomeShellHost* shell, QWidget* overlaid)
    : QWidget(overlaid)
    , _scope(scope)
    , _shell(shell)
{
    setObjectName(u"homeDrawer"_s);
    overlaid->installEventFilter(this);
    hide();
}

// The panel must be built before it is placed, because _placePanel() uses _panel unchecked.
void HomeDrawer::open()
{
    _build();
    setGeometry(parentWidget()->rect());
    _placePanel();
    show();
    raise();
}

// Leaves a strip of at least 56 beside the panel to tap for closing: an overlay 320 wide gets a
// panel of 264, one 400 wide the full 304. Right to left, the latter starts at x = 96.
void HomeDrawer::_placePanel()
{
    const int width = std::min(kPanelWidth, this->width() - 56);
    const int x = isRightToLeft() ? this->width() - width : 0;
    _panel->setGeometry(x, 0, width, height());
}

void HomeDrawer::close()
{
    hide();
}

NavTile* HomeDrawer::entry(const QString& key) const
{
    NavTile* tile = findChild<NavTile*>(u"drawer_"_s + key);
    return tile && !tile->isHidden() ? tile : nullptr;
}

void HomeDrawer::_build()
{
    delete _panel;
    _panel = new QWidget(this);
    _panel->setObjectName(u"homeDrawerPanel"_s);
    _panel->setAttribute(Qt::WA_StyledBackground);
    _panel->setStyleSheet(
        u"#homeDrawerPanel { background: %1; }"_s.arg(KitPalette::theme().dialogBackground.name()));
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(0, 0, 0, Space::sm);
    column->setSpacing(0);
    column->addWidget(new BrandUserHeader(_scope, _panel));

    auto* scroll = new KitScrollArea(_panel);
    auto* list = new QWidget;
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, Space::md, 0, Space::md);
    entries->setSpacing(Space::xxs);
    auto* meetings = new NavTile(sectionIcon(home::meetingsSection), L10n::t(u"Meetings"_s), list);
    meetings->setObjectName(u"drawer_meetings"_s);
    connect(meetings, &QAbstractButton::clicked, this, [this] { _choose(QString()); });
    entries->addWidget(meetings);
    // The table entry is used without a null check, so a key added to drawerKeys() needs a row in
    // sideScreens() too.
    for (const QString& key : home::drawerKeys()) {
        const home::SideScreen* side = home::sideScreen(key);
        // The switches as they are now; the drawer is built anew each time it opens.
        if (!_scope.read(mobileFeatureProvider(side->featureSwitch)))
            continue;
        auto* tile = new NavTile(sideScreenIcon(key), L10n::t(side->label), list);
        tile->setObjectName(u"drawer_"_s + key);
        connect(tile, &QAbstractButton::clicked, this, [this, key] { _choose(key); });
        entries->addWidget(tile);
    }
    entries->addStretch(1);
    scroll->setContent(list);
    column->addWidget(scroll, 1);

    auto* divider = new QWidget(_panel);
    divider->setFixedHeight(Size::divider);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(u"background: %1;"_s.arg(KitPalette::current().outline.name()));
    column->addWidget(divider);
    auto* signOut = new NavTile(AppIcon::logout, L10n::t(u"Sign Out"_s), _panel);
    signOut->setObjectName(u"drawer_signOut"_s);
    signOut->setDestructive(true);
    connect(signOut, &QAbstractButton::clicked, this, [this] {
        close();
        _shell->signOutNow();
    });
    column->addWidget(signOut);
    column->addWidget(new PoweredByFooter(_panel));
}

// An empty key stands for Meetings. In the narrow layout goTab() replaces the frame that holds
// this drawer, so nothing here may rely on the drawer staying in use afterwards.
void HomeDrawer::_choose(const QString& key)
{
    close();
    if (key.isEmpty())
        _shell->goTab(home::meetingsSection);
    else
        _shell->pushFullPage(key);
}

bool HomeDrawer::eventFilter(QObject* watched, QEvent* event)
{
    // The frame may not be shown yet when the drawer opens: follow its size whenever it is open.
    if (watched == parent() && event->type() == QEvent::Resize && !isHidden()) {
        setGeometry(parentWidget()->rect());
        _placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

// Presses the panel does not handle arrive here as well, hence the check of its geometry: only
// those beside it close the drawer.
void HomeDrawer::mousePressEvent(QMouseEvent* event)
{
    if (_panel && !_panel->geometry().contains(event->position().toPoint()))
        close();
}

void HomeDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

} // namespace quorvel
