#pragma once

#include "core/widgets/app_tab.h"

#include <QAbstractButton>
#include <QList>
#include <QMargins>
#include <QWidget>
#include <functional>

namespace quorvel {

class AppTabSegment;

// A row of equal-width segments, one per tab; the segment whose value equals `selected` is filled with
// the primary colour. Tapping a segment calls `onChanged` with its value, also when it is selected
// already. The caller keeps the selection and sets it back with setSelected(). To the keyboard and to
// assistive tools it is a tab list whose selected tab is checked.
class AppSegmentedTabs : public QWidget {
    Q_OBJECT
public:
    // Start, top, end, bottom spacing for the first tab row of a screen and for a second row.
    static constexpr QMargins kFirstRowInsets{12, 12, 12, 4};
    static constexpr QMargins kSecondRowInsets{12, 2, 12, 4};

    AppSegmentedTabs(QList<AppTab> tabs, const QString& selected,
                     std::function<void(const QString&)> onChanged, QMargins insets = kFirstRowInsets,
                     QWidget* parent = nullptr);

    const QList<AppTab>& tabs() const { return _tabs; }
    QString selected() const { return _selected; }
    void setSelected(const QString& value);
    // The segment of a tab value (its object name is "tab_" + value), or null.
    QAbstractButton* segment(const QString& value) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void _tapped(const QString& value);

    QList<AppTab> _tabs;
    QString _selected;
    std::function<void(const QString&)> _onChanged;
    QMargins _insets;
    QList<AppTabSegment*> _segments;
};

} // namespace quorvel
