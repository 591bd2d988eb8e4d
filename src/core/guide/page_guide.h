#pragma once

#include "core/guide/guide_card_placement.h"
#include "core/guide/guide_step.h"

#include <QFuture>
#include <QList>

class QWidget;

namespace quorvel {

class GuideOverlay;

// Runs page guides: short walkthroughs of the screen the user looks at. Only one guide shows at a time
// in the whole application, and nothing about guides is remembered. The card is placed by the rules
// of GuideCardPlacement.
class PageGuide : public GuideCardPlacement {
public:
    // Shows the steps whose title is not blank over the window of `context`. The future completes when
    // the guide has ended, or at once when a guide is already showing or no step is left.
    static QFuture<void> start(QWidget* context, const QList<GuideStep>& steps);

    // Whether a guide is showing, and its layer.
    static bool isShowing();
    static GuideOverlay* current();
};

} // namespace quorvel
