/*
 * Paints and describes the rows of the picker sheets, and builds the text that stands in for them
 * in an empty list. A row is a button without child widgets: paintEvent draws the tint, the lead
 * and one or two lines of text, and mirrors them by hand for right-to-left layouts. Clicks, hover
 * and focus come from QAbstractButton.
 */
#include "features/actions/ui/picker_row.h"

#include "core/l10n/composed_text.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kPickerRowHeight = 58;
constexpr int kLeadSize = 36;

} // namespace

PickerRow::PickerRow(AppIcon::Glyph icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _title(title)
    , _subtitle(subtitle)
{
    KitAccessibility::install();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Nothing paints the button's own text; paintEvent draws _title and _subtitle instead.
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
}

// Hands over no icon and sets the letter afterwards. With an empty letter, paintEvent takes the
// icon branch with AppIcon::none.
PickerRow::PickerRow(const QString& avatarLetter, const QString& title, const QString& subtitle,
                     QWidget* parent)
    : PickerRow(AppIcon::none, title, subtitle, parent)
{
    _letter = avatarLetter;
}

QSize PickerRow::sizeHint() const
{
    return {240, kPickerRowHeight};
}

void PickerRow::paintEvent(QPaintEvent*)
{
    const KitPalette& palette = KitPalette::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover and keyboard focus share the light tint; a pressed row gets twice that, 0.14 against
    // 0.07.
    if (underMouse() || isDown() || hasFocus())
        p.fillRect(rect(), KitPalette::tint(palette.primary, isDown() ? 0.14 : 0.07));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The lead keeps the same margin from the leading edge on either side. At the hinted height of
    // 58 its top is (58 - 36) / 2 = 11.
    const int leadX = rtl ? width() - Space::xl - kLeadSize : Space::xl;
    const QRect lead(leadX, (height() - kLeadSize) / 2, kLeadSize, kLeadSize);
    if (!_letter.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(KitPalette::tint(palette.primary, 0.16));
        p.drawEllipse(lead);
        QFont f = font();
        f.setPixelSize(FontSize::bodyLarge);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(palette.primary);
        p.drawText(lead, Qt::AlignCenter, _letter);
    } else {
        // The inset of 6 on each side leaves a 24 pixel icon in the 36 pixel lead, so titles line
        // up with those of avatar rows.
        AppIcon::paint(p, QRectF(lead).adjusted(6, 6, -6, -6), _icon, palette.primary, rtl);
    }
    // Measured from the leading edge. Both layouts get the same text width; right to left, the
    // area simply starts at the far margin.
    const int textStart = Space::xl + kLeadSize + Space::lgPlus;
    const QRect textArea = rtl ? QRect(Space::xl, 0, width() - textStart - Space::xl, height())
                               : QRect(textStart, 0, width() - textStart - Space::xl, height());
    // Absolute: the painter reads right to left too and would otherwise swap the side back.
    const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    QFont titleFont = font();
    titleFont.setPixelSize(FontSize::bodyLarge);
    QFont subFont = font();
    subFont.setPixelSize(FontSize::caption);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    // Title and subtitle are centred as one block with a gap of 2. Without a subtitle the title is
    // centred alone.
    const int total = tm.height() + (_subtitle.isEmpty() ? 0 : sm.height() + 2);
    int y = (height() - total) / 2;
    p.setFont(titleFont);
    p.setPen(palette.title);
    // Each line takes its reading direction from its own text, while the side it is aligned to
    // follows the row's layout.
    p.setLayoutDirection(ComposedText::directionOf(_title, layoutDirection()));
    p.drawText(QRect(textArea.x(), y, textArea.width(), tm.height()), side | Qt::AlignVCenter,
               tm.elidedText(_title, Qt::ElideRight, textArea.width()));
    if (!_subtitle.isEmpty()) {
        y += tm.height() + 2;
        p.setFont(subFont);
        p.setPen(palette.muted);
        p.setLayoutDirection(ComposedText::directionOf(_subtitle, layoutDirection()));
        p.drawText(QRect(textArea.x(), y, textArea.width(), sm.height()), side | Qt::AlignVCenter,
                   sm.elidedText(_subtitle, Qt::ElideRight, textArea.width()));
    }
}

// The caller gets the holder, not the label. As it is no PickerRow, SearchPicker::rows() does not
// count it.
QWidget* pickerEmptyText(const QString& text)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(Space::xxxl, Space::section, Space::xxxl, Space::section);
    auto* label = new KitText(text, TextStyle::body, [] { return KitPalette::current().muted; });
    label->setAlignment(Qt::AlignHCenter);
    label->setObjectName(QStringLiteral("pickerEmpty"));
    column->addWidget(label);
    return holder;
}

} // namespace quorvel
