#pragma once

#include "core/guide/guide_step.h"
#include "core/widgets/kit_icon_button.h"

#include <QList>
#include <functional>

namespace quorvel {

// The help action of a page's app bar: a question mark in a circle with the tooltip "Help on this
// page". Each press asks `steps` for the steps anew, so a screen can build them from its current state.
class GuideButton : public KitIconButton {
    Q_OBJECT
public:
    explicit GuideButton(std::function<QList<GuideStep>()> steps, QWidget* parent = nullptr);

private:
    void _pressed();

    std::function<QList<GuideStep>()> _steps;
};

} // namespace quorvel
