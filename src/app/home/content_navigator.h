#pragma once

#include "core/widgets/page_stack.h"

namespace quorvel {

// The navigator of the wide home shell's content area: the section's page at the bottom and at most
// the pages opened over it. It reports its depth (the number of pages) after each change, from the
// event loop, never while a page is being built.
class ContentNavigator : public PageStack {
    Q_OBJECT
public:
    explicit ContentNavigator(QWidget* root, QWidget* parent = nullptr);

    // `page` becomes the only page.
    void replaceAll(QWidget* page);
    // Closes every page above the first one, then shows `page` over it.
    void pushAboveFirst(QWidget* page);

Q_SIGNALS:
    void depthChanged(int depth);

private:
    void _report();
};

} // namespace quorvel
