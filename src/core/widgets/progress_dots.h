#pragma once

#include <QWidget>

class QVariantAnimation;

namespace quorvel {

// One dot per step: the current one wide and in the primary colour, the others small and muted. A
// change of step animates the dots' sizes and colours.
class ProgressDots : public QWidget {
    Q_OBJECT
public:
    ProgressDots(int count, int current, QWidget* parent = nullptr);

    int count() const { return _count; }
    int current() const { return _current; }
    void setCurrent(int current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _count;
    int _current;
    int _previous;
    QVariantAnimation* _change;
};

} // namespace quorvel
