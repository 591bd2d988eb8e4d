/*
 * Shows the brand and the signed-in member from two providers, whose changes both lead to the same
 * _render. The constructor builds the fixed widgets with empty texts, and _render reads both
 * providers afresh and fills them in, so the order in which session and brand arrive does not
 * matter. The logo is the one part that is replaced, and just when its address changes. A separate
 * footer with the application's icon and name is built once and has no state.
 */
#include "features/profile/ui/brand_user_header.h"

#include "core/l10n/l10n.h"
#include "core/state/providers.h"
#include "core/theme/app_metrics.h"
#include "core/util/app_assets.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/logo_image.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "features/organisation/organisation_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kLogoSide = 40;
constexpr int kAvatarSide = 38;
const QString kAppIcon = u"assets/images/quorvel-icon.png"_s;

void paintAppIcon(QPainter& painter, const QRect& rect)
{
    // The white ground covers the whole square, and the icon keeps a margin of 5 pixels on it.
    painter.fillRect(rect, Qt::white);
    const QPixmap icon(AppAssets::path(kAppIcon));
    const QRect inner = rect.adjusted(5, 5, -5, -5);
    // Scaled to twice the size it is drawn at, which leaves spare pixels for high-density screens:
    // a square of 40 has an inner side of 30, and the icon is fitted into 60 by 60.
    painter.drawPixmap(inner, icon.scaled(inner.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The circle with the member's initial.
class InitialAvatar : public QWidget {
public:
    // Keeps a pointer to the owner's string, not a copy, so that string must outlive the painting.
    // A change to it causes no repaint by itself; the owner has to call update().
    InitialAvatar(QString* initial, QWidget* parent) : QWidget(parent), _initial(initial)
    {
        setFixedSize(kAvatarSide, kAvatarSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 56));
        painter.drawEllipse(rect());
        QFont f = font();
        f.setPixelSize(FontSize::subtitle);
        f.setBold(true);
        painter.setFont(f);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, *_initial);
    }

private:
    QString* _initial;
};

} // namespace

BrandUserHeader::BrandUserHeader(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"brandUserHeader"_s);
    setAttribute(Qt::WA_StyledBackground);
    // The rule matches the object name set above, so both must change together. It keeps the
    // colour off the child widgets.
    setStyleSheet(u"#brandUserHeader { background: %1; }"_s.arg(KitPalette::current().primary.name()));
    const auto onBrand = [] { return QColor(Qt::white); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xl, Space::xlPlus, Space::xl, Space::xl);
    column->setSpacing(Space::lgPlus);

    auto* brandRow = new QHBoxLayout;
    brandRow->setSpacing(Space::lg);
    _logoHost = new QWidget(this);
    _logoHost->setFixedSize(kLogoSide, kLogoSide);
    // The layout installs itself on the host and starts empty; _render relies on that to notice
    // that no logo has been made yet.
    new QHBoxLayout(_logoHost);
    _logoHost->layout()->setContentsMargins(0, 0, 0, 0);
    brandRow->addWidget(_logoHost, 0, Qt::AlignTop);
    _brand = new KitText({}, TextStyle::titlePlusBold, onBrand, this);
    _brand->setObjectName(u"brandTitle"_s);
    _brand->setMaxLines(2);
    brandRow->addWidget(_brand, 1, Qt::AlignVCenter);
    column->addLayout(brandRow);

    auto* userRow = new QHBoxLayout;
    userRow->setSpacing(Space::lg);
    _avatar = new InitialAvatar(&_initial, this);
    _avatar->setObjectName(u"userInitial"_s);
    userRow->addWidget(_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(Space::hairline);
    _name = new KitText({}, TextStyle::bodyPlusBold, onBrand, this);
    _name->setObjectName(u"userDisplayName"_s);
    _name->setMaxLines(1);
    names->addWidget(_name);
    _email = new KitText(
        {}, TextStyle::captionLarge, [] { return QColor(255, 255, 255, 210); }, this);
    _email->setObjectName(u"userEmail"_s);
    _email->setMaxLines(1);
    names->addWidget(_email);
    userRow->addLayout(names, 1);
    column->addLayout(userRow);

    // Watched last, when all the widgets that _render writes to exist. The delivered values are
    // ignored because _render needs both providers whichever of them changed.
    scope.watch(this, authControllerProvider, [this](const AsyncValue<AuthState>&) { _render(); });
    scope.watch(this, menuBrandCompanyProvider, [this](const std::optional<CompanyBranding>&) { _render(); });
}

QString BrandUserHeader::brandTitle() const
{
    return _brand->text();
}

QString BrandUserHeader::displayName() const
{
    return _name->text();
}

void BrandUserHeader::_render()
{
    // `state` points into `session`, so the value is kept in a named variable; a pointer taken
    // from a temporary would dangle on the next line.
    const AsyncValue<AuthState> session = _scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    const std::optional<UserSummary> user = state ? state->user : std::nullopt;
    // Stays "User" when nobody is signed in or the session has no value. A member without a full
    // name is shown by user name.
    QString display = u"User"_s;
    if (user)
        display = user->fullName.isEmpty() ? user->userName : user->fullName;
    _name->setText(display);
    _email->setText(user ? user->email : QString());
    // A hidden label takes no room in the layout, so without an e-mail the name stands alone
    // beside the avatar.
    _email->setVisible(user && !user->email.isEmpty());
    const QString trimmed = display.trimmed();
    // Trimmed first, so leading blanks never become the initial: "  anna" gives "A", and a name of
    // blanks alone gives "?".
    _initial = trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
    _avatar->update();

    const std::optional<CompanyBranding> brand = _scope.read(menuBrandCompanyProvider);
    _brand->setText(brand ? brand->name() : u"Quorvel"_s);
    const QString address = brand && brand->hasLogo ? brand->logoUrl : QString();
    // The count matters on the first run: without a brand logo the address is empty and equals the
    // initial _logoAddress, so the comparison alone would never create a logo. Later runs with the
    // same address keep the existing widget.
    if (address != _logoAddress || _logoHost->layout()->count() == 0) {
        _logoAddress = address;
        // takeAt hands over the layout item but does not delete its widget, so both are deleted
        // here. Without the first delete the old logo would remain a child of the host.
        while (QLayoutItem* item = _logoHost->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* logo =
            new LogoImage(_scope, workspaceLogoProvider, address, kLogoSide, &paintAppIcon, _logoHost);
        logo->setObjectName(u"brandLogo"_s);
        logo->setTint(Qt::white);
        logo->setCornerRadius(9);
        _logoHost->layout()->addWidget(logo);
    }
}

PoweredByFooter::PoweredByFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"poweredByFooter"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, Space::md, 0, Space::md);
    row->setSpacing(Space::sm);
    // This stretch and the equal one at the end share the spare width and so centre the row.
    row->addStretch(1);
    const auto muted = [] { return KitPalette::current().muted; };
    row->addWidget(new KitText(L10n::t(u"Powered by"_s), TextStyle::caption, muted, this));
    auto* icon = new QLabel(this);
    icon->setPixmap(
        QPixmap(AppAssets::path(kAppIcon)).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setFixedSize(IconSize::small, IconSize::small);
    row->addWidget(icon);
    row->addWidget(new KitText(u"Quorvel"_s, TextStyle::captionBold, muted, this));
    row->addStretch(1);
}

} // namespace quorvel
