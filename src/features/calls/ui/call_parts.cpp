/*
 * Draws and lays out the small pieces the call screens share: the round action button, the company
 * mark and the footer line. The button paints itself from its stored glyph and fill, while the
 * mark leaves the drawing to a LogoImage and gives it a fallback painter for the letters. The
 * footer composes its text once, when it is built.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/logo_image.h"
#include "core/widgets/text_style.h"
#include "features/calls/ui/call_action_button.h"
#include "features/calls/ui/call_company_mark.h"
#include "features/calls/ui/call_secured_footer.h"
#include "features/organisation/organisation_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

CallActionButton::CallActionButton(AppGlyph glyph, QColor fill, int side, const QString& label,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , _glyph(glyph)
    , _fill(fill)
    , _side(side)
{
    KitAccessibility::install();
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    // Half the side makes the focus ring round like the button.
    KitFocusRing::setRadius(this, side / 2.0);
}

void CallActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = _fill;
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(108);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    // A button of side 68 gets a glyph box of 28.56, placed 19.72 from each edge.
    const double glyph = _side * 0.42;
    const QRectF box((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph);
    // Turns about the centre of the box; without the two shifts the rotation would swing the glyph
    // around the widget's corner.
    if (_laidDown) {
        painter.translate(box.center());
        painter.rotate(135);
        painter.translate(-box.center());
    }
    // The glyph colour comes from the resting fill, so it does not change while the button is
    // hovered or pressed.
    AppIcon::paint(painter, box, _glyph, KitPalette::contentOn(_fill));
}

CallCompanyMark::CallCompanyMark(ProviderScope& scope, const CompanyBranding& company, int side,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"callCompanyMark"_s);
    const QString text = letters(company);
    const QString address = company.hasLogo ? company.logoUrl : QString();
    // The letters are captured by value, since the painter can be called after this constructor
    // has returned.
    _logo = new LogoImage(
        scope, workspaceLogoProvider, address, side,
        [text](QPainter& painter, const QRect& box) {
            const QColor accent = KitPalette::current().primary;
            painter.fillRect(box, accent);
            QFont font = painter.font();
            // A box 28 high gives int(11.76) = 11 pixels; the lower bound of 1 is there because Qt
            // does not accept a pixel size of 0.
            font.setPixelSize(qMax(1, int(box.height() * 0.42)));
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(KitPalette::contentOn(accent));
            painter.drawText(box, Qt::AlignCenter, text);
        },
        this);
    _logo->setTint(Qt::white);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_logo);
    // The company's name stands beside it.
    KitAccessibility::setDecorative(this);
}

QString CallCompanyMark::letters(const CompanyBranding& company)
{
    QString label = company.shortLabel().trimmed();
    // A blank short name counts as none: the display name gives the letters.
    if (label.isEmpty())
        label = company.name().trimmed();
    if (label.isEmpty())
        label = u"Quorvel"_s;
    // "acme" gives "AC" and a single letter stays single; with both names blank the result is
    // "QU".
    return label.left(2).toUpper();
}

bool CallCompanyMark::showsLogo() const
{
    return _logo->hasImage();
}

CallSecuredFooter::CallSecuredFooter(const std::optional<CompanyBranding>& company, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"callSecuredFooter"_s);
    QString line = L10n::t(u"Secured by Quorvel"_s);
    // No company and a blank name both end as an empty string, so the separator is not added
    // without a name after it.
    const QString name = company ? company->name().trimmed() : QString();
    if (!name.isEmpty())
        line += u" · "_s + name;
    const auto soft = [] { return QColor(255, 255, 255, 170); };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::sm);
    row->addStretch(1);
    auto* lock = new AppIconView(AppIcon::lock, IconSize::tiny, soft, this);
    KitAccessibility::setDecorative(lock);
    row->addWidget(lock);
    _text = new KitText(line, TextStyle::caption, soft, this);
    _text->setObjectName(u"securedText"_s);
    _text->setMaxLines(1);
    row->addWidget(_text);
    row->addStretch(1);
}

QString CallSecuredFooter::text() const
{
    return _text->text();
}

} // namespace quorvel
