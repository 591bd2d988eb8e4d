/*
 * Finds the enclosing navigator by walking up the parent widgets, and goes back through it when it
 * can.
 */
#include "core/widgets/page_navigator.h"

#include <QWidget>

namespace quorvel {

PageNavigator* PageNavigator::of(const QWidget* context)
{
    // Starts at the parent, so a navigator passed as `context` finds the one around it, not
    // itself.
    for (QWidget* widget = context ? context->parentWidget() : nullptr; widget;
         widget = widget->parentWidget()) {
        if (auto* navigator = dynamic_cast<PageNavigator*>(widget))
            return navigator;
    }
    return nullptr;
}

void PageNavigator::maybePop(const QWidget* context)
{
    PageNavigator* navigator = of(context);
    if (navigator && navigator->canPop())
        navigator->pop();
}

} // namespace quorvel
