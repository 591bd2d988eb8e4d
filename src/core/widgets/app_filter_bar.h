#pragma once

#include "core/widgets/kit_scroll_area.h"
#include <QList>

namespace quorvel {

// A horizontally scrolling strip of filter chips (or any elements), each centred vertically. Without
// chips it shows nothing and takes no space.
class AppFilterBar : public KitScrollArea {
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 44;

    explicit AppFilterBar(QList<QWidget*> chips, int height = kDefaultHeight, QWidget* parent = nullptr);

    const QList<QWidget*>& chips() const { return _chips; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QList<QWidget*> _chips;
};

} // namespace quorvel
