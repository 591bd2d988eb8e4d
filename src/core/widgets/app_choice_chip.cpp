#include "core/widgets/app_choice_chip.h"

#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

namespace quorvel {

namespace {

constexpr int kChoiceChipHeight = 32;
constexpr int kChoiceChipPaddingH = 12;
constexpr int kChoiceChipGap = 8;
constexpr double kChosenFill = 0.14;
constexpr KitText::Style kChoiceChipLabelStyle{.pixelSize = 13, .weight = QFont::DemiBold};

} // namespace

AppChoiceChip::AppChoiceChip(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    KitAccessibility::install();
    KitFocusRing::setRadius(this, kChoiceChipHeight / 2.0);
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

QSize AppChoiceChip::sizeHint() const
{
    const QFontMetricsF metrics(KitText::fontFor(font(), kChoiceChipLabelStyle));
    return {qCeil(metrics.horizontalAdvance(text())) + 2 * kChoiceChipPaddingH, kChoiceChipHeight};
}

void AppChoiceChip::paintEvent(QPaintEvent*)
{
    const KitPalette& palette = KitPalette::current();
    const bool chosen = isSelected();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = chosen ? KitPalette::tint(palette.primary, kChosenFill) : QColor(Qt::transparent);
    if (underMouse() || isDown())
        fill = KitPalette::tint(palette.primary, chosen ? kChosenFill + 0.06 : 0.06);
    painter.setBrush(fill);
    painter.setPen(QPen(chosen || hasFocus() ? palette.primary : palette.outline, 1));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(KitText::fontFor(font(), kChoiceChipLabelStyle));
    painter.setPen(chosen
                       ? KitPalette::textTone(palette.primary, KitPalette::tint(palette.primary, kChosenFill))
                       : KitPalette::mutedText());
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void AppChoiceChip::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

AppChoiceChips::AppChoiceChips(const QStringList& values, const QString& selected,
                               std::function<void(const QString&)> onChosen, const QString& objectNamePrefix,
                               QWidget* parent)
    : QWidget(parent)
    , _values(values)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kChoiceChipGap);
    for (const QString& value : values) {
        auto* chip = new AppChoiceChip(value, this);
        chip->setObjectName(objectNamePrefix + value);
        connect(chip, &QAbstractButton::clicked, this, [onChosen, value] {
            if (onChosen)
                onChosen(value);
        });
        row->addWidget(chip);
        _chips.append(chip);
    }
    row->addStretch(1);
    setSelected(selected);
}

void AppChoiceChips::setSelected(const QString& value)
{
    _selected = value;
    for (qsizetype i = 0; i < _chips.size(); ++i)
        _chips[i]->setSelected(_values[i] == value);
}

AppChoiceChip* AppChoiceChips::chip(const QString& value) const
{
    const qsizetype i = _values.indexOf(value);
    return i < 0 ? nullptr : _chips[i];
}

} // namespace quorvel
