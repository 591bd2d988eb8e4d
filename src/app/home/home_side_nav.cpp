#include "app/home/home_side_nav.h"

#include "app/home/home_navigation.h"
#include "app/home/home_shell_host.h"
#include "core/l10n/l10n.h"
#include "core/state/providers.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/organisation/organisation_providers.h"
#include "features/profile/ui/brand_user_header.h"
#include "session/settings_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kHomeSideNavTileHeight = 44;
constexpr int kHomeSideNavIconSize = 21;

QString sectionName(int section)
{
    return u"section"_s + QString::number(section);
}

} // namespace

AppIcon::Glyph sectionIcon(int section)
{
    switch (section) {
    case home::surveysSection:
        return AppIcon::checklist;
    case home::announcementsSection:
        return AppIcon::broadcast;
    case home::resolutionsSection:
        return AppIcon::ballot;
    case home::profileSection:
        return AppIcon::person;
    default:
        return AppIcon::calendar;
    }
}

AppIcon::Glyph sideScreenIcon(const QString& key)
{
    static const QHash<QString, AppIcon::Glyph> icons{
        {u"actions"_s, AppIcon::doneAll},
        {u"agendareview"_s, AppIcon::eventNote},
        {u"signtasks"_s, AppIcon::signature},
        {u"sharedwithme"_s, AppIcon::group},
        {u"reviewrooms"_s, AppIcon::bank},
        {u"doccenter"_s, AppIcon::folder},
        {u"search"_s, AppIcon::search},
        {u"chats"_s, AppIcon::chat},
        {u"calls"_s, AppIcon::call},
        {u"help"_s, AppIcon::help},
        {u"assistant"_s, AppIcon::smartToy},
        {u"offline"_s, AppIcon::download},
        {u"notifications"_s, AppIcon::notifications},
    };
    return icons.value(key, AppIcon::info);
}

NavTile::NavTile(AppIcon::Glyph icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kHomeSideNavTileHeight);
}

void NavTile::setSelected(bool selected)
{
    _selected = selected;
    update();
}

void NavTile::setDestructive(bool destructive)
{
    _destructive = destructive;
    update();
}

QSize NavTile::sizeHint() const
{
    return {240, kHomeSideNavTileHeight};
}

void NavTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KitPalette& palette = KitPalette::current();
    const QRectF box = QRectF(rect()).adjusted(10, 2, -10, -2);
    QPainterPath shape;
    shape.addRoundedRect(box, Radius::lg, Radius::lg);
    if (_selected)
        painter.fillPath(shape, KitPalette::tint(palette.primary, 0.14));
    else if (underMouse() || hasFocus())
        painter.fillPath(shape, KitPalette::tint(palette.primary, 0.05));
    const QColor color = _destructive ? palette.danger : _selected ? palette.primary : palette.title;
    const bool rtl = isRightToLeft();
    const double iconX = rtl ? box.right() - 14 - kHomeSideNavIconSize : box.left() + 14;
    AppIcon::paint(
        painter,
        QRectF(iconX, (height() - kHomeSideNavIconSize) / 2.0, kHomeSideNavIconSize, kHomeSideNavIconSize),
        _icon, color, rtl);
    QFont f = font();
    f.setPixelSize(FontSize::body);
    f.setWeight(_selected ? QFont::Bold : QFont::DemiBold);
    painter.setFont(f);
    painter.setPen(color);
    const double textStart = 14 + kHomeSideNavIconSize + 14;
    const QRectF textBox = rtl ? QRectF(box.left() + 8, 0, box.width() - textStart - 8, height())
                               : QRectF(box.left() + textStart, 0, box.width() - textStart - 8, height());
    painter.drawText(textBox, Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading),
                     QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

SideNav::SideNav(ProviderScope& scope, HomeShellHost* shell, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _shell(shell)
{
    setObjectName(u"sideNav"_s);
    setFixedWidth(home::kSideNavWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, Space::sm);
    column->setSpacing(0);
    column->addWidget(new BrandUserHeader(scope, this));

    // The company card.
    auto* card = new TapCard(TapCard::Look::card, this);
    card->setObjectName(u"companyCard"_s);
    // Read as the company it shows, described as the company choice.
    card->setAccessibleDescription(L10n::t(u"Company"_s));
    _companyButton = card;
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    cardRow->setSpacing(Space::mdPlus);
    const auto accent = [] { return KitPalette::current().primary; };
    const auto muted = [] { return KitPalette::current().muted; };
    cardRow->addWidget(new AppIconView(AppIcon::business, IconSize::toolbar, accent, card));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Space::hairline);
    lines->addWidget(new KitText(L10n::t(u"Company"_s), TextStyle::footnote, muted, card));
    _companyName = new KitText(
        {}, TextStyle::bodyBold, [] { return KitPalette::current().title; }, card);
    _companyName->setObjectName(u"companyCardName"_s);
    _companyName->setMaxLines(1);
    lines->addWidget(_companyName);
    cardRow->addLayout(lines, 1);
    cardRow->addWidget(new AppIconView(AppIcon::expandMore, IconSize::action, muted, card));
    connect(card, &QAbstractButton::clicked, shell, &HomeShellHost::openCompanySwitcher);
    _companyCard = new QWidget(this);
    auto* cardMargin = new QVBoxLayout(_companyCard);
    cardMargin->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::xs);
    cardMargin->addWidget(card);
    column->addWidget(_companyCard);

    // The entries.
    auto* scroll = new KitScrollArea(this);
    auto* list = new QWidget;
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, Space::md, 0, Space::md);
    entries->setSpacing(Space::xxs);
    for (const home::NavEntry& entry : home::sideNavEntries()) {
        if (entry.kind == home::NavEntry::Kind::divider) {
            auto* divider = new QWidget(list);
            divider->setFixedHeight(Size::divider);
            divider->setAttribute(Qt::WA_StyledBackground);
            divider->setStyleSheet(
                u"background: %1; margin: 0 16px;"_s.arg(KitPalette::current().outline.name()));
            entries->addSpacing(Space::sm);
            entries->addWidget(divider);
            entries->addSpacing(Space::sm);
            continue;
        }
        if (entry.kind == home::NavEntry::Kind::section) {
            const int section = entry.section;
            auto* tile = new NavTile(sectionIcon(section), L10n::t(home::sections().at(section).title), list);
            tile->setObjectName(u"nav_"_s + sectionName(section));
            connect(tile, &QAbstractButton::clicked, shell, [shell, section] { shell->goTab(section); });
            entries->addWidget(tile);
            continue;
        }
        const home::SideScreen* side = home::sideScreen(entry.sideKey);
        auto* tile = new NavTile(sideScreenIcon(side->key), L10n::t(side->label), list);
        tile->setObjectName(u"nav_"_s + side->key);
        connect(tile, &QAbstractButton::clicked, shell, [shell, key = side->key] { shell->goScreen(key); });
        scope.watch(tile, mobileFeatureProvider(side->featureSwitch),
                    [tile](bool on) { tile->setVisible(on); });
        entries->addWidget(tile);
    }
    entries->addStretch(1);
    scroll->setContent(list);
    column->addWidget(scroll, 1);

    scope.watch(this, myCompaniesProvider, [this](const QList<CompanyBranding>&) { _showCompanies(); });
    scope.watch(this, focusedCompanyProvider,
                [this](const std::optional<CompanyBranding>&) { _showCompanies(); });
}

NavTile* SideNav::tile(const QString& name) const
{
    bool isSection = false;
    const int section = name.toInt(&isSection);
    return findChild<NavTile*>(u"nav_"_s + (isSection ? sectionName(section) : name));
}

QWidget* SideNav::companyCard() const
{
    return _companyCard->isHidden() ? nullptr : _companyCard;
}

void SideNav::highlight(int section, const QString& sideKey)
{
    for (NavTile* tile : findChildren<NavTile*>()) {
        const QString name = tile->objectName().mid(4);
        tile->setSelected(sideKey.isEmpty() ? name == sectionName(section) : name == sideKey);
    }
}

void SideNav::_showCompanies()
{
    const QList<CompanyBranding> companies = _scope.read(myCompaniesProvider);
    const std::optional<CompanyBranding> focused = _scope.read(focusedCompanyProvider);
    _companyCard->setVisible(companies.size() > 1);
    _companyName->setText(focused ? focused->shortLabel() : L10n::t(u"All companies"_s));
    _companyButton->setAccessibleName(_companyName->text());
}

} // namespace quorvel
