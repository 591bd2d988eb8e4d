/*
 * Lays out an icon view and a text label side by side, and gives both the same colour callback, so
 * a change of palette reaches them without either being told.
 */
#include "core/widgets/app_info_row.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>

namespace quorvel {

namespace {

constexpr double kInfoIconSize = 15;
constexpr int kInfoGap = 6;
constexpr double kTextSize = 12.5;

} // namespace

AppInfoRow::AppInfoRow(AppIcon::Glyph icon, const QString& text, std::optional<QColor> color, bool emphasis,
                       QWidget* parent)
    : QWidget(parent)
    , _color(color)
{
    // The callback captures this row, whose children are the two widgets that hold it.
    const auto currentColor = [this] { return _currentColor(); };
    _icon = new AppIconView(icon, kInfoIconSize, currentColor, this);
    _text = new KitText(text, {.pixelSize = kTextSize, .weight = emphasis ? QFont::Bold : QFont::Normal},
                        currentColor, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kInfoGap);
    row->addWidget(_icon, 0, Qt::AlignTop);
    row->addWidget(_text, 1);
    _alignIcon();
}

QString AppInfoRow::text() const
{
    return _text->text();
}

QColor AppInfoRow::_currentColor() const
{
    return KitPalette::textTone(_color.value_or(KitPalette::current().muted));
}

// The icon sits centred on the first line of the text, however the text wraps.
void AppInfoRow::_alignIcon()
{
    // The icon view centres its glyph in its own height, so making it as high as one text line
    // lines the two up. A line of 17.6 gives 18; one below 15 keeps 15.
    const QFontMetricsF metrics(_text->textFont());
    _icon->setFixedSize(int(kInfoIconSize), std::max(int(kInfoIconSize), int(metrics.height() + 0.5)));
}

} // namespace quorvel
