#pragma once

#include <QAbstractButton>

namespace quorvel {

// A card (or a plain row, without the card look) that the whole surface taps: the layout given to it
// holds its content; hover and focus tint it. Its text is its accessible name.
class TapCard : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { card, row };

    explicit TapCard(Look look = Look::card, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look _look;
};

} // namespace quorvel
