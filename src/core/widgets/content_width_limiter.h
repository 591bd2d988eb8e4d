#pragma once

#include <QWidget>

namespace quorvel {

// Keeps page content from growing wider than a maximum: when more width is available, the child gets
// the maximum and sits at the top start corner (left, or right in right-to-left layout); otherwise it
// fills the frame.
class ContentWidthLimiter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageMaxWidth = 1320;
    static constexpr int kFormMaxWidth = 560;

    ContentWidthLimiter(QWidget* child, int maxWidth, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    int maxWidth() const { return _maxWidth; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _place();

    QWidget* _child;
    int _maxWidth;
};

} // namespace quorvel
