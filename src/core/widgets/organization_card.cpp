/*
 * Makes one large button out of icons and two lines of text. present() chooses the texts and
 * records whether a saved organization matched; the title's colour function reads that record when
 * it is asked for a colour. The button draws only its border and background, and the child widgets
 * draw the rest over it. They let the mouse through, so a press anywhere lands on the button.
 */
#include "core/widgets/organization_card.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

OrganizationCard::OrganizationCard(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(u"organizationCard"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::lgPlus, Space::lg, Space::lg, Space::lg);
    row->setSpacing(Space::lg);
    row->addWidget(
        new AppIconView(
            AppIcon::business, IconSize::large, [] { return KitPalette::current().primary; }, this),
        0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    // Captures `this` and not a colour, so the title follows both `_chosen` and the current
    // palette without being rebuilt.
    _title = new KitText(
        {}, TextStyle::bodyLargeSemibold,
        [this] { return _chosen ? KitPalette::current().title : KitPalette::current().muted; }, this);
    _title->setObjectName(u"organizationCardTitle"_s);
    _title->setMaxLines(1);
    _subtitle = new KitText(
        {}, TextStyle::label, [] { return KitPalette::current().muted; }, this);
    _subtitle->setObjectName(u"organizationCardSubtitle"_s);
    _subtitle->setMaxLines(1);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(
        new AppIconView(
            AppIcon::expandMore, IconSize::toolbar, [] { return KitPalette::current().muted; }, this),
        0, Qt::AlignVCenter);
    // Runs after all the parts exist, since it reaches only the children present now. A part added
    // later needs the same attribute, or presses on it would not reach the button directly.
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OrganizationCard::present(const QList<Organization>& saved, const QString& apiBaseUrl)
{
    // Three outcomes: a match shows its name and host; an address without a match shows as direct;
    // a blank address shows the hint to add an organization.
    const Organization* current = currentOrganization(saved, apiBaseUrl);
    _chosen = current != nullptr;
    if (current) {
        _title->setText(current->displayName());
        _subtitle->setText(current->host());
    } else {
        _title->setText(L10n::t(u"Select organization"_s));
        const QString address = apiBaseUrl.trimmed();
        if (address.isEmpty()) {
            _subtitle->setText(L10n::t(u"Add your organization to continue"_s));
        } else {
            const QString host = addressHost(address);
            // When no host can be taken from the address, the trimmed address itself is shown, so
            // the line never ends after the separator.
            _subtitle->setText(L10n::f(u"Direct · {0}"_s, {host.isEmpty() ? address : host}));
        }
    }
    // The button has no text of its own, so its accessible name and description are copied from
    // the labels. Setting the texts anywhere but here would leave these stale.
    setAccessibleName(_title->text());
    setAccessibleDescription(_subtitle->text());
    // The labels are separate widgets; this repaints the card itself.
    update();
}

QString OrganizationCard::title() const
{
    return _title->text();
}

QString OrganizationCard::subtitle() const
{
    return _subtitle->text();
}

// The row layout installed in the constructor determines the size, so the icons, texts and margins
// all count.
QSize OrganizationCard::sizeHint() const
{
    return layout()->sizeHint();
}

void OrganizationCard::paintEvent(QPaintEvent*)
{
    const AppThemeData& theme = KitPalette::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge = hasFocus() ? KitPalette::current().primary : theme.cardBorder;
    p.setPen(QPen(edge, hasFocus() ? 2 : theme.cardBorderWidth));
    QColor fill = theme.cardBackground;
    if (isDown())
        fill = KitPalette::tint(KitPalette::current().primary, 0.08);
    // The opacity affects only what this painter draws, the border and the background; the icons
    // and texts paint themselves.
    if (!isEnabled())
        p.setOpacity(0.5);
    p.setBrush(fill);
    // A pen is centred on its path, so the focus border of width 2 reaches 1 pixel outwards. With
    // the inset of 1, a card 300 wide has its path from 1 to 299 and the stroke ends exactly at
    // the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), theme.cardRadius, theme.cardRadius);
}

} // namespace quorvel
