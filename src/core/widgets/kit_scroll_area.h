#pragma once

#include <QScrollArea>

namespace quorvel {

// A frameless scrolling area that shows whatever it sits on (a page, a card): neither it nor its
// content paints a background of its own. Its content takes the area's width.
class KitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit KitScrollArea(QWidget* parent = nullptr);

    // Puts `content` in the area (QScrollArea::setWidget would give it a background).
    void setContent(QWidget* content);
};

} // namespace quorvel
