/*
 * Shows the outcome of an attempt as an icon and text on a tinted, outlined box. One success flag
 * decides everything: the icon and the text ask _tone for their colour through callbacks, and the
 * box reads the flag when it paints its fill and edge.
 */
#include "core/widgets/result_box.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {

constexpr QMargins kPadding{14, 12, 14, 12};
constexpr int kResultIconGap = 10;
constexpr int kResultIconSize = 20;
constexpr double kResultRadius = 12;
// How strongly a success tints the fill (more on the dark page) and the outline.
constexpr double kSuccessFillLight = 0.09;
constexpr double kSuccessFillDark = 0.14;
constexpr double kSuccessOutline = 0.4;

} // namespace

ResultBox::ResultBox(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding);
    row->setSpacing(kResultIconGap);
    // The callback captures this box, which is safe to keep because the icon is its child and goes
    // with it.
    _icon = new AppIconView(
        AppIcon::checkCircle, kResultIconSize, [this] { return _tone(); }, this);
    row->addWidget(_icon, 0, Qt::AlignTop);
    _text = new KitText(
        {}, {.pixelSize = 14, .weight = QFont::Medium}, [this] { return _tone(); }, this);
    row->addWidget(_text, 1);
}

void ResultBox::present(bool success, const QString& text)
{
    // The flag is set first, since the colour callbacks read it whenever the children paint.
    _success = success;
    _icon->setGlyph(success ? AppIcon::checkCircle : AppIcon::warning);
    _text->setText(text);
    // The fill and the edge belong to this widget, so changing the children alone would not redraw
    // them.
    update();
}

void ResultBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = _success ? KitPalette::tint(KitPalette::success(),
                                                    AppTheme::isDark() ? kSuccessFillDark : kSuccessFillLight)
                                 : KitPalette::current().dangerContainer;
    const QColor edge = _success ? KitPalette::tint(KitPalette::success(), kSuccessOutline)
                                 : KitPalette::current().dangerOutline;
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    // Half a pixel inwards, the one-pixel edge lies on whole pixels inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kResultRadius, kResultRadius);
}

QColor ResultBox::_tone() const
{
    return _success ? KitPalette::success() : KitPalette::current().danger;
}

} // namespace quorvel
