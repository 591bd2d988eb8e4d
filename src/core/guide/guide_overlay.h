#pragma once

#include "core/guide/guide_card.h"
#include "core/guide/guide_step.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace quorvel {

// The layer of a running guide over the whole window: it dims the window, leaves the current step's
// control clear and outlined, and shows the step's card next to it. A tap on the dim layer counts as
// Next.
class GuideOverlay : public QWidget {
    Q_OBJECT
public:
    // How long the scroll that brings a step's control into view takes.
    static constexpr int kScrollMs = 250;
    // Black at 72% opacity.
    static constexpr QRgb kDimColor = 0xB8000000;

    GuideOverlay(QWidget* window, QList<GuideStep> steps, std::function<void()> onEnd);

    int index() const { return _index; }
    int stepCount() const { return int(_steps.size()); }
    // The current step's control in this layer's coordinates, once measured; none while measuring,
    // without a target, or when the target cannot be measured.
    std::optional<QRectF> targetRect() const { return _rect; }
    // Whether the current step has been measured and drawn.
    bool isStepShown() const { return _shownIndex == _index; }
    GuideCard* card() const { return _card; }
    // The card's visible surface in this layer's coordinates.
    QRect cardRect() const;

    void next();
    void back();
    void close();

signals:
    // The current step has been measured and drawn.
    void stepShown(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _prepare();
    void _measured(int index);
    std::optional<QRectF> _measure() const;
    void _showCard();
    void _placeCard();

    QList<GuideStep> _steps;
    std::function<void()> _onEnd;
    int _index = 0;
    // Which preparation is current, so that a late measurement of an earlier step is dropped.
    int _preparation = 0;
    int _shownIndex = -1;
    std::optional<QRectF> _rect;
    QPointer<GuideCard> _card;
};

} // namespace quorvel
