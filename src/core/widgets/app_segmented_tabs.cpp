/*
 * Lays out one segment per tab and keeps their checked state in step with a single selected value.
 * The tab and segment lists run in parallel, so an index found in one is used in the other. A tap
 * only reports its value to the callback; the highlight moves when setSelected() is called.
 */
#include "core/widgets/app_segmented_tabs.h"

#include "core/widgets/app_tab_segment.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_insets.h"

#include <QEvent>
#include <QHBoxLayout>

namespace quorvel {

namespace {

constexpr int kTabsGap = 8;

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
    KitAccessibility::install();
    auto* row = new QHBoxLayout(this);
    row->setSpacing(kTabsGap);
    row->setContentsMargins(visualMargins(_insets, layoutDirection()));
    for (const AppTab& tab : _tabs) {
        auto* segment = new AppTabSegment(tab, this);
        // The value is captured by copy, because the loop's reference is gone by the time a click
        // arrives.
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
    // A value that no tab has leaves every segment unselected.
    for (qsizetype i = 0; i < _segments.size(); ++i)
        _segments[i]->setSelected(_tabs[i].value == value);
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
    // The insets are stored as start and end, so left and right are worked out again when the
    // direction flips.
    if (event->type() == QEvent::LayoutDirectionChange)
        layout()->setContentsMargins(visualMargins(_insets, layoutDirection()));
}

} // namespace quorvel
