#pragma once

#include "core/guide/guide_step.h"

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace quorvel {

// The card that explains one guide step: icon, title and close button; the body; progress dots with
// Back (from the second step) and Next, which reads "Got it" on the last step.
class GuideCard : public QWidget {
    Q_OBJECT
public:
    // Room around the card's surface for its shadow (elevation 12); the widget is this much larger.
    static constexpr int kShadowMargin = 14;

    // `onBack` is empty on the first step.
    GuideCard(const GuideStep& step, int index, int count, bool isLast, std::function<void()> onBack,
              std::function<void()> onNext, std::function<void()> onClose, QWidget* parent = nullptr);

    QAbstractButton* backButton() const { return _back; }
    QAbstractButton* nextButton() const { return _next; }
    QAbstractButton* closeButton() const { return _close; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QAbstractButton* _back = nullptr;
    QAbstractButton* _next = nullptr;
    QAbstractButton* _close = nullptr;
};

} // namespace quorvel
