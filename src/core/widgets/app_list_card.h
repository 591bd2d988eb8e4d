#pragma once

#include <QMargins>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace quorvel {

// A card of a list: the child inside the inner spacing, a margin below. With `onTap` the whole card
// responds to a tap with an ink ripple and calls it; without, the card is inert. A card with a tap is a
// button to the keyboard (Enter and Space) and to assistive tools: its title is the name, the text
// after it the description.
class AppListCard : public QWidget {
    Q_OBJECT
public:
    static constexpr QMargins kInsets{14, 14, 14, 14};
    static constexpr QMargins kMargin{0, 0, 0, 12};

    // `insets` and `margin` are start, top, end, bottom.
    AppListCard(QWidget* child, std::function<void()> onTap = {}, QMargins insets = kInsets,
                QMargins margin = kMargin, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    bool isTappable() const { return bool(_onTap); }
    // The card's own rectangle, without its margin.
    QRect cardRect() const;
    // Presses the card as the keyboard and assistive tools do: the ripple from its centre and the tap.
    void press();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _applyMargins();
    void _tap();

    QWidget* _child;
    std::function<void()> _onTap;
    QMargins _insets;
    QMargins _margin;
    bool _hovered = false;
    bool _pressed = false;
    QPointF _rippleCentre;
    QVariantAnimation* _ripple;
};

} // namespace quorvel
