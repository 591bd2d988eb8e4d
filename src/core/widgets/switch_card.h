#pragma once

#include <QWidget>

class QAbstractButton;

namespace quorvel {

// A card that carries a switch: a tap anywhere on the enabled card flips the switch. The caller lays out
// the card's content, the switch among it.
class SwitchCard : public QWidget {
    Q_OBJECT
public:
    SwitchCard(QAbstractButton* toggle, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QAbstractButton* _toggle;
};

} // namespace quorvel
