#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace quorvel {

// An on/off switch in the theme's colours; the knob slides to the end side when on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* _slide;
    double _position = 0;
};

} // namespace quorvel
