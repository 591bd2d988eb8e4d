#include "core/widgets/app_filter_chip.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kFilterIconSize = 15;
constexpr double kArrowSize = 18;
constexpr int kFilterHeight = 32;
constexpr int kPaddingStart = 10;
constexpr int kPaddingEnd = 6;
constexpr int kFilterIconGap = 6;
constexpr int kArrowGap = 2;
constexpr double kActiveFill = 0.10;
constexpr int kMenuOffset = 4;
constexpr KitText::Style kFilterTextStyle{.pixelSize = 12.5, .weight = QFont::DemiBold};

} // namespace

AppFilterChip::AppFilterChip(AppIcon::Glyph icon, const QString& allLabel, const QString& value,
                             QStringList options, std::function<void(const QString&)> onSelected,
                             LabelOf labelOf, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _allLabel(allLabel)
    , _value(value)
    , _options(std::move(options))
    , _onSelected(std::move(onSelected))
    , _labelOfFn(std::move(labelOf))
{
    KitAccessibility::install();
    KitFocusRing::setRadius(this, kFilterHeight / 2.0);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // Checked while a filter is set, so that assistive tools tell an active chip from an idle one.
    setCheckable(true);
    setChecked(isActive());
    setText(shownText());
    connect(this, &QAbstractButton::clicked, this, &AppFilterChip::openMenu);
}

void AppFilterChip::setValue(const QString& value)
{
    _value = value;
    setChecked(isActive());
    setText(shownText());
    updateGeometry();
    update();
}

QString AppFilterChip::_labelOf(const QString& value) const
{
    return _labelOfFn ? _labelOfFn(value) : value;
}

QString AppFilterChip::shownText() const
{
    return _value.isEmpty() ? _allLabel : _labelOf(_value);
}

QMenu* AppFilterChip::openMenu()
{
    if (_menu)
        _menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(u"filterChipMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto addEntry = [&](const QString& label, const QString& entryValue) {
        QAction* action = menu->addAction(label);
        action->setData(entryValue);
        connect(action, &QAction::triggered, this, [this, entryValue] { _chosen(entryValue); });
    };
    addEntry(_allLabel, QString());
    menu->addSeparator();
    for (const QString& option : _options)
        addEntry(_labelOf(option), option);
    _menu = menu;
    // Anchored below the chip, aligned with its start edge.
    const QPoint below = isRightToLeft() ? rect().bottomRight() : rect().bottomLeft();
    QPoint at = mapToGlobal(below + QPoint(0, kMenuOffset));
    if (isRightToLeft())
        at.rx() -= menu->sizeHint().width() - 1;
    menu->popup(at);
    return menu;
}

void AppFilterChip::_chosen(const QString& value)
{
    if (_onSelected)
        _onSelected(value);
}

void AppFilterChip::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QSize AppFilterChip::sizeHint() const
{
    const QFontMetricsF metrics(KitText::fontFor(font(), kFilterTextStyle));
    const double w = kPaddingStart + kFilterIconSize + kFilterIconGap +
                     metrics.horizontalAdvance(shownText()) + kArrowGap + kArrowSize + kPaddingEnd;
    return {qCeil(w), kFilterHeight};
}

void AppFilterChip::paintEvent(QPaintEvent*)
{
    const KitPalette& palette = KitPalette::current();
    const bool active = isActive();
    const QColor content =
        active ? KitPalette::textTone(palette.primary, KitPalette::tint(palette.primary, kActiveFill))
               : KitPalette::mutedText();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QColor fill = active ? KitPalette::tint(palette.primary, kActiveFill) : QColor(Qt::transparent);
    if (underMouse() || isDown())
        fill = KitPalette::tint(palette.primary, active ? kActiveFill + 0.06 : 0.06);
    painter.setBrush(fill);
    painter.setPen(QPen(active || hasFocus() ? palette.primary : palette.outline, 1));
    painter.drawRoundedRect(box, radius, radius);

    // Laid out from the start edge; mirrored as a whole in right-to-left.
    const bool rtl = isRightToLeft();
    const auto place = [&](double start, double w, double h) {
        const double x = rtl ? width() - start - w : start;
        return QRectF(x, (height() - h) / 2, w, h);
    };
    double x = kPaddingStart;
    AppIcon::paint(painter, place(x, kFilterIconSize, kFilterIconSize), _icon, content, rtl);
    x += kFilterIconSize + kFilterIconGap;
    const QFont font = KitText::fontFor(this->font(), kFilterTextStyle);
    const QFontMetricsF metrics(font);
    const double textWidth = std::max(0.0, width() - x - kArrowGap - kArrowSize - kPaddingEnd);
    painter.setFont(font);
    painter.setPen(content);
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(place(x, textWidth, metrics.height()),
                     int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter |
                         Qt::TextSingleLine),
                     metrics.elidedText(shownText(), Qt::ElideRight, textWidth));
    x += textWidth + kArrowGap;
    AppIcon::paint(painter, place(x, kArrowSize, kArrowSize), AppIcon::arrowDropDown, content, rtl);
}

} // namespace quorvel
