#pragma once

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _size;
    QVariantAnimation* _turn;
};

} // namespace quorvel
