#pragma once

#include "core/widgets/app_glyph.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <functional>

#include <QMenu>

namespace quorvel {

// A rounded chip that shows a filter's current value and opens a menu of its options. Empty `value`
// means no filter: the chip then shows `allLabel` in muted colours; otherwise it shows the value's
// label in the primary colour. The menu offers `allLabel` (the empty value) and then every option;
// choosing one calls `onSelected` with it, closing the menu without a choice calls nothing. Enter, Space
// and the down arrow open the menu; to assistive tools the chip is a menu button, checked while a
// filter is set.
class AppFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    using LabelOf = std::function<QString(const QString&)>;

    AppFilterChip(AppGlyph icon, const QString& allLabel, const QString& value, QStringList options,
                  std::function<void(const QString&)> onSelected, LabelOf labelOf = {},
                  QWidget* parent = nullptr);

    QString value() const { return _value; }
    void setValue(const QString& value);
    bool isActive() const { return !_value.isEmpty(); }
    // The text the chip shows for its current value.
    QString shownText() const;
    // The open menu, or null. Its actions carry their values as data.
    QMenu* menu() const { return _menu; }
    // Opens the menu below the chip, as a tap does.
    QMenu* openMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The value, not a tap, decides whether the chip is checked.
    void nextCheckState() override {}

private:
    QString _labelOf(const QString& value) const;
    void _chosen(const QString& value);

    AppGlyph _icon;
    QString _allLabel;
    QString _value;
    QStringList _options;
    std::function<void(const QString&)> _onSelected;
    LabelOf _labelOfFn;
    QPointer<QMenu> _menu;
};

} // namespace quorvel
