#pragma once

#include "core/widgets/app_glyph.h"
#include "core/widgets/kit_scroll_area.h"

#include <QAbstractButton>
#include <functional>

namespace quorvel {

// One tab of the meeting list: a pill with its label, and a count badge or an icon.
class MeetingTabPill : public QAbstractButton {
    Q_OBJECT
public:
    MeetingTabPill(QString key, QString label, AppGlyph icon, QWidget* parent = nullptr);

    QString key() const { return _key; }
    // -1: no badge. `warn` draws a count above zero in the warning colour.
    void setCount(int count, bool warn = false);
    int count() const { return _count; }
    bool isWarning() const { return _warn && _count > 0; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _key;
    AppGlyph _icon;
    int _count = -1;
    bool _warn = false;
    bool _selected = false;
};

// The meeting list's nine views as one scrolling row of pills.
class MeetingsTabBar : public KitScrollArea {
    Q_OBJECT
public:
    explicit MeetingsTabBar(std::function<void(const QString&)> onSelected, QWidget* parent = nullptr);

    void setSelected(const QString& key);
    // Per key of meetingTabKeys(); the calendar's count is not shown.
    void setCounts(const QList<int>& counts);
    MeetingTabPill* pill(const QString& key) const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // As tall as the pills, and the scroll bar under them while they do not all fit.
    void _fitHeight();

private:
    QList<MeetingTabPill*> _pills;
};

} // namespace quorvel
