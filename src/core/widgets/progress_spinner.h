#pragma once

#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace quorvel {

// An indeterminate circular progress indicator in the primary colour; a busy "Loading…" indicator to
// assistive tools.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultSize = 36;

    explicit ProgressSpinner(int size = kDefaultSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The ring's colour, asked at every paint; the primary colour when not set.
    void setColor(std::function<QColor()> color) { _color = std::move(color); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _size;
    QVariantAnimation* _turn;
    std::function<QColor()> _color;
};

} // namespace quorvel
