#include "core/widgets/app_segmented_tabs.h"

#include "core/widgets/kit_insets.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kGap = 8;
constexpr double kRadius = 8;
constexpr int kHeight = 38;
constexpr int kPaddingH = 10;
constexpr KitText::Style kLabelStyle{.pixelSize = 14, .weight = QFont::DemiBold};

// One segment: a rounded box with its label centred; selected segments are filled.
class Segment : public QAbstractButton {
public:
    Segment(const AppTab& tab, QWidget* parent) : QAbstractButton(parent)
    {
        setText(tab.label);
        setObjectName(u"tab_"_s + tab.value);
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

    bool isSelected() const { return _selected; }
    void setSelected(bool selected)
    {
        _selected = selected;
        setAccessibleDescription(selected ? u"selected"_s : QString());
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(KitText::fontFor(font(), kLabelStyle));
        return {qCeil(metrics.horizontalAdvance(text())) + 2 * kPaddingH, kHeight};
    }
    QSize minimumSizeHint() const override { return {2 * kPaddingH, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const KitPalette& palette = KitPalette::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (_selected) {
            painter.setPen(QPen(palette.primary, 1));
            painter.setBrush(palette.primary);
        } else {
            painter.setPen(QPen(hasFocus() ? palette.primary : palette.outline, 1));
            painter.setBrush(underMouse() ? KitPalette::tint(palette.primary, 0.06)
                                          : QColor(Qt::transparent));
        }
        painter.drawRoundedRect(box, kRadius, kRadius);
        const QFont font = KitText::fontFor(this->font(), kLabelStyle);
        painter.setFont(font);
        painter.setPen(_selected ? palette.onPrimary : palette.muted);
        const QString label =
            QFontMetricsF(font).elidedText(text(), Qt::ElideRight, std::max(0, width() - 2 * kPaddingH));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label);
    }

private:
    bool _selected = false;
};

} // namespace

AppSegmentedTabs::AppSegmentedTabs(QList<AppTab> tabs, const QString& selected,
                                   std::function<void(const QString&)> onChanged, QMargins insets,
                                   QWidget* parent)
    : QWidget(parent)
    , _tabs(std::move(tabs))
    , _selected(selected)
    , _onChanged(std::move(onChanged))
    , _insets(insets)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(kGap);
    row->setContentsMargins(visualMargins(_insets, layoutDirection()));
    for (const AppTab& tab : _tabs) {
        auto* segment = new Segment(tab, this);
        connect(segment, &QAbstractButton::clicked, this, [this, value = tab.value] { _tapped(value); });
        row->addWidget(segment, 1);
        _segments.append(segment);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setSelected(selected);
}

void AppSegmentedTabs::setSelected(const QString& value)
{
    _selected = value;
    for (qsizetype i = 0; i < _segments.size(); ++i)
        static_cast<Segment*>(_segments[i])->setSelected(_tabs[i].value == value);
}

QAbstractButton* AppSegmentedTabs::segment(const QString& value) const
{
    for (qsizetype i = 0; i < _tabs.size(); ++i) {
        if (_tabs[i].value == value)
            return _segments[i];
    }
    return nullptr;
}

void AppSegmentedTabs::_tapped(const QString& value)
{
    if (_onChanged)
        _onChanged(value);
}

void AppSegmentedTabs::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        layout()->setContentsMargins(visualMargins(_insets, layoutDirection()));
}

} // namespace quorvel
